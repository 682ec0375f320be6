/*
 * Checks the shape of a hanging wire as plain points, then the component that turns such points
 * into a line or a mesh. The shape tests call the static functions directly and compare the sag
 * with a * (cosh(d / 2a) - 1), where d is the distance between the ends. The component tests place
 * two end objects, set fields on the wire, step the runtime and read what the renderer on the same
 * object received. A field therefore has to be set before the step that should show it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "kit/rope/Catenary.h"

using namespace engine;
using kit::Catenary;

namespace {

// How far point i of a wire with this spacing hangs below its place on the straight line from a to b, in
// world y; the other two coordinates must be the line's.
float SagBelowChord(Vec3 a, Vec3 b, float spacing, size_t i, Vec3 p) {
    // Point i is taken to lie i spacings from a. That holds for the computed points, but the end
    // point may be up to two spacings past the one before it. The checks are EXPECT because ASSERT
    // can't be used in a function that returns a value.
    Vec3 onLine = a + glm::normalize(b - a) * (spacing * static_cast<float>(i));
    EXPECT_NEAR(p.x, onLine.x, 1e-4f);
    EXPECT_NEAR(p.z, onLine.z, 1e-4f);
    return onLine.y - p.y;
}

TEST(CatenaryShape, SagsByTheClosedFormAndKeepsItsEnds) {
    struct Case {
        Vec3 from, to;
        float a, resolution;
        size_t points;
    };
    // Each distance is an even number of spacings, so a point falls exactly on the middle and
    // mirrored indices match. In the second case 4 / 0.5 = 8 intervals give 9 points; point 4 lies
    // at 2 m and sags 2 * (cosh 1 - 1), about 1.086.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 10.0f, 0.1f, 11},  // 9 computed, sag 10 (cosh 0.05 - 1) ~ 0.0125
        {{-2, 5, 0}, {2, 5, 0}, 2.0f, 0.5f, 9},
        {{0, 0, 0}, {0, 3, 4}, 3.0f, 0.25f, 21},  // sloping: sags symmetrically along the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<Vec3> pts;
        ASSERT_TRUE(Catenary::ComputePoints(c.from, c.to, c.a, c.resolution, pts));
        ASSERT_EQ(pts.size(), c.points);
        // Compared exactly: rounding along the curve must not shift the wire off its ends.
        EXPECT_EQ(pts.front(), c.from);
        EXPECT_EQ(pts.back(), c.to);
        float d = glm::length(c.to - c.from);
        float expectedMid = c.a * (std::cosh(d / (2 * c.a)) - 1);
        // The computed points are evenly spaced, so the middle one sits at d / 2 and sags the most.
        size_t mid = (c.points - 1) / 2;
        EXPECT_NEAR(SagBelowChord(c.from, c.to, c.resolution, mid, pts[mid]), expectedMid, 1e-4f);
        // The two ends are left out because their sag is 0, which the strict check below would
        // reject.
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            float sag = SagBelowChord(c.from, c.to, c.resolution, i, pts[i]);
            EXPECT_GT(sag, 0.0f) << i;
            EXPECT_LE(sag, expectedMid + 1e-5f) << i;
            // Mirror points sag alike.
            size_t j = pts.size() - 1 - i;
            EXPECT_NEAR(sag, SagBelowChord(c.from, c.to, c.resolution, j, pts[j]), 1e-4f) << i;
        }
    }
    EXPECT_NEAR(10.0f * (std::cosh(0.05f) - 1.0f), 0.0125f, 1e-4f);
}

TEST(CatenaryShape, TheLastIntervalIsBetweenOneAndTwoSpacings) {
    // A computed point is kept only if at least one spacing remains after it. For 1.19 the last
    // one is at 1.0, leaving 0.19, since a point at 1.1 would leave just 0.09. For 0.35 it is at
    // 0.2, leaving 0.15.
    for (float span : {1.0f, 1.05f, 1.19f, 0.35f}) {
        std::vector<Vec3> pts;
        ASSERT_TRUE(Catenary::ComputePoints({0, 0, 0}, {span, 0, 0}, 10, 0.1f, pts));
        float last = glm::length(pts.back() - pts[pts.size() - 2]);
        EXPECT_GE(last, 0.1f - 1e-4f) << span;
        EXPECT_LT(last, 0.2f) << span;
    }
}

TEST(CatenaryShape, EndsTogetherGiveOnePoint) {
    std::vector<Vec3> pts;
    // A chord of length zero has no direction to step along, yet this counts as success with the
    // shared point as the whole wire.
    ASSERT_TRUE(Catenary::ComputePoints({1, 2, 3}, {1, 2, 3}, 10, 0.1f, pts));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], Vec3(1, 2, 3));
}

TEST(CatenaryShape, ASpacingThatIsNotPositiveIsRefusedWithALogLine) {
    // NaN is in the list because every ordered comparison with it is false, so a check written as
    // "resolution <= 0" would let it through.
    for (float resolution : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        LogCapture log;
        // Starts with a point in it to show that a refused call also empties the output.
        std::vector<Vec3> pts{Vec3(9)};
        EXPECT_FALSE(Catenary::ComputePoints({0, 0, 0}, {1, 0, 0}, 10, resolution, pts));
        EXPECT_TRUE(pts.empty());
        EXPECT_TRUE(log.Contains("wire resolution must be positive")) << resolution;
    }
}

TEST(CatenaryShape, HelperFunctions) {
    EXPECT_FLOAT_EQ(Catenary::CosH(0), 1.0f);
    EXPECT_NEAR(Catenary::CosH(1), 1.5430806f, 1e-6f);
    // The first argument is the curve's a and the second the distance x from its lowest point: a *
    // cosh(x / a).
    EXPECT_NEAR(Catenary::CalculateCatenary(10, 5), 10 * std::cosh(0.5f), 1e-5f);
    // These are the heights of the unscaled shapes. To span a 1 m gap a capsule has to be scaled
    // by 0.5 and a cube by 1.
    EXPECT_EQ(Catenary::GetHeightByPrimitive(kit::CatenaryPrimitive::Capsule), 2.0f);
    EXPECT_EQ(Catenary::GetHeightByPrimitive(kit::CatenaryPrimitive::Cylinder), 2.0f);
    EXPECT_EQ(Catenary::GetHeightByPrimitive(kit::CatenaryPrimitive::Cube), 1.0f);
    EXPECT_EQ(Catenary::GetHeightByPrimitive(kit::CatenaryPrimitive::Sphere), 1.0f);
}

class CatenaryComponent : public ::testing::Test {
  protected:
    CatenaryComponent() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) { runtime.Step(); }
    // Adds no renderer, so each test picks a line or a mesh. The spacing stays at its default,
    // which the line tests rely on: 1 m gives 11 points and 2 m gives 21, so 0.1 m.
    Catenary& Wire(Vec3 a, Vec3 b) {
        GameObject& e1 = GameObject::Create("P1");
        e1.GetTransform().SetPosition(a);
        GameObject& e2 = GameObject::Create("P2");
        e2.GetTransform().SetPosition(b);
        GameObject& w = GameObject::Create("Wire");
        auto& c = w.AddComponent<Catenary>();
        c.p1 = &e1;
        c.p2 = &e2;
        return c;
    }
    Runtime runtime;
};

TEST_F(CatenaryComponent, LineFollowsTheEndsEveryFrame) {
    Catenary& c = Wire({0, 5, 0}, {1, 5, 0});
    auto& line = c.GetGameObject().AddComponent<LineRenderer>();
    c.useLineRenderer = true;
    runtime.Step();
    ASSERT_EQ(line.PositionCount(), 11);
    EXPECT_EQ(line.GetPosition(10), Vec3(1, 5, 0));
    // Only the end object moves and nothing is called on the wire, so the new count shows that the
    // step itself rebuilds it.
    c.p2->GetTransform().SetPosition({2, 5, 0});
    runtime.Step();
    EXPECT_EQ(line.PositionCount(), 21);
    EXPECT_EQ(line.GetPosition(20), Vec3(2, 5, 0));
}

TEST_F(CatenaryComponent, BadSpacingKeepsTheLastWireAndLogs) {
    Catenary& c = Wire({0, 5, 0}, {1, 5, 0});
    auto& line = c.GetGameObject().AddComponent<LineRenderer>();
    c.useLineRenderer = true;
    runtime.Step();
    ASSERT_EQ(line.PositionCount(), 11);
    LogCapture log;
    // A refused computation returns an empty list, so the component must leave the line alone
    // instead of passing that list on.
    c.wireResolution = 0;
    runtime.Step();
    EXPECT_EQ(line.PositionCount(), 11);
    EXPECT_GE(log.Count("wire resolution must be positive"), 1);
}

TEST_F(CatenaryComponent, EachPrimitiveStandsOnOnePointAndReachesTheNext) {
    // Two points 1 m apart along x (spacing 0.6): one stretched copy whose extent along the wire is 1 m
    // whatever the primitive's own height, and whose thickness is the wire's diameter.
    for (auto shape : {kit::CatenaryPrimitive::Cube, kit::CatenaryPrimitive::Capsule,
                       kit::CatenaryPrimitive::Cylinder, kit::CatenaryPrimitive::Quad}) {
        Catenary& c = Wire({0, 5, 0}, {1, 5, 0});
        auto& renderer = c.GetGameObject().AddComponent<MeshRenderer>();
        c.primitive = shape;
        // A point at 0.6 would leave 0.4, less than one spacing, so only the two ends remain and a
        // single copy joins them.
        c.wireResolution = 0.6f;
        c.wireRadius = 0.05f;
        runtime.Step();
        ASSERT_TRUE(renderer.GetMesh());
        EXPECT_EQ(renderer.GetMesh()->name, "RopeMeshGenerated");
        Bounds b = renderer.GetMesh()->GetBounds();
        Vec3 size = b.Max() - b.Min();
        EXPECT_NEAR(b.Min().x, 0.0f, 1e-4f) << static_cast<int>(shape);
        EXPECT_NEAR(size.x, 1.0f, 1e-4f) << static_cast<int>(shape);
        EXPECT_NEAR(size.y, 0.1f, 1e-4f) << static_cast<int>(shape);
        EXPECT_NEAR(size.z, 0.1f, 1e-4f) << static_cast<int>(shape);
        // Only the wire object is destroyed. Its two ends stay in the scene, and the next round
        // makes its own pair.
        Destroy(c.GetGameObject());
        runtime.Step();
    }
}

TEST_F(CatenaryComponent, WithoutBothEndsNothingIsBuilt) {
    Catenary& c = Wire({0, 5, 0}, {1, 5, 0});
    auto& renderer = c.GetGameObject().AddComponent<MeshRenderer>();
    // With an end missing there is no mesh at all, unlike the case of two ends in one place, which
    // gives a mesh without vertices.
    c.p2 = nullptr;
    runtime.Step();
    EXPECT_FALSE(renderer.GetMesh());
    EXPECT_TRUE(c.Points().empty());
}

TEST_F(CatenaryComponent, EndsTogetherGiveAnEmptyMesh) {
    Catenary& c = Wire({0, 5, 0}, {0, 5, 0});
    auto& renderer = c.GetGameObject().AddComponent<MeshRenderer>();
    // One point has no next point to reach, so no copy is placed.
    runtime.Step();
    ASSERT_TRUE(renderer.GetMesh());
    EXPECT_EQ(renderer.GetMesh()->VertexCount(), 0u);
}

}  // namespace

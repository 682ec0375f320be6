#include "engine/mesh/Slicer.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/core/Log.h"
#include "engine/mesh/MeshChecks.h"
#include "engine/mesh/Primitives.h"

using namespace engine;

namespace {

/// Appends `part` to `into` as extra triangles of sub-mesh 0; `inward` turns it inside out (a cavity).
void Append(Mesh& into, const Mesh& part, bool inward) {
    if (into.subMeshes.empty()) into.subMeshes.resize(1);
    uint32_t base = uint32_t(into.positions.size());
    into.positions.insert(into.positions.end(), part.positions.begin(), part.positions.end());
    for (Vec3 n : part.normals) into.normals.push_back(inward ? -n : n);
    into.uvs.insert(into.uvs.end(), part.uvs.begin(), part.uvs.end());
    into.colors.insert(into.colors.end(), part.colors.begin(), part.colors.end());
    auto& idx = part.subMeshes[0].indices;
    for (size_t i = 0; i < idx.size(); i += 3) {
        uint32_t a = base + idx[i], b = base + idx[i + 1], c = base + idx[i + 2];
        into.subMeshes[0].indices.insert(into.subMeshes[0].indices.end(),
                                         {a, inward ? c : b, inward ? b : c});
    }
    into.MarkChanged();
}

/// A hollow ball with a solid ball inside its cavity: a cut through the middle gives an outline, a hole and
/// an island in the hole.
Mesh NestedBalls() {
    Mesh m;
    m.name = "Nested";
    Append(m, CreateSphereMesh(1.0f, 32, 16), false);
    Append(m, CreateSphereMesh(0.7f, 32, 16), true);
    Append(m, CreateSphereMesh(0.4f, 32, 16), false);
    return m;
}

/// Extrudes an outline in the XZ plane (counter-clockwise from +X towards +Z) along Y over [-1, 1].
/// `capTris` triangulates the outline (same turning sense); index outline.size() means the origin.
Mesh Prism(const char* name, const std::vector<Vec2>& outline, const std::vector<uint32_t>& capTris) {
    Mesh m;
    m.name = name;
    m.subMeshes.resize(1);
    auto& idx = m.subMeshes[0].indices;
    uint32_t n = uint32_t(outline.size());
    for (float y : {1.0f, -1.0f}) {
        for (Vec2 p : outline) m.positions.push_back(Vec3(p.x, y, p.y));
        m.positions.push_back(Vec3(0, y, 0));
    }
    uint32_t lower = n + 1;
    for (size_t i = 0; i < capTris.size(); i += 3) {
        uint32_t a = capTris[i], b = capTris[i + 1], c = capTris[i + 2];
        idx.insert(idx.end(), {a, c, b, lower + a, lower + b, lower + c});
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        idx.insert(idx.end(), {i, j, lower + j, i, lower + j, lower + i});
    }
    m.RecalculateNormals();
    m.MarkChanged();
    return m;
}

/// A five-pointed star: a concave outline for horizontal cuts.
Mesh StarPrism() {
    std::vector<Vec2> outline;
    std::vector<uint32_t> fan;
    const uint32_t points = 10;
    for (uint32_t i = 0; i < points; ++i) {
        float a = 2 * kPi * float(i) / points, r = i % 2 ? 0.35f : 1.0f;
        outline.push_back(Vec2(r * std::cos(a), r * std::sin(a)));
        fan.insert(fan.end(), {points, i, (i + 1) % points});
    }
    return Prism("Star", outline, fan);
}

/// An L whose inner step is a wall at z = 0.5: a cut along that wall has faces lying in the plane.
Mesh LPrism() {
    return Prism("L", {{-1, -1}, {1, -1}, {1, 0.5f}, {0, 0.5f}, {0, 2}, {-1, 2}},
                 {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
}

struct Shape {
    const char* name;
    Mesh mesh;
};

std::vector<Shape> Shapes() {
    return {{"box", CreateCubeMesh(Vec3(1, 2, 3))},
            {"sphere 1280", CreateSphereMesh(0.5f, 32, 21)},
            {"sphere with equator ring", CreateSphereMesh(0.5f, 24, 16)},
            {"torus", CreateTorusMesh(0.5f, 0.2f, 32, 16)},
            {"capsule", CreateCapsuleMesh(0.5f, 2.0f, 16, 6)},
            {"star prism", StarPrism()},
            {"L prism", LPrism()},
            {"nested balls", NestedBalls()}};
}

std::vector<Plane> Planes() {
    return {Plane(Vec3(0, 1, 0), Vec3(0)),            // through the middle (torus: through its hole)
            Plane(Vec3(0, 1, 0), Vec3(0, 0.13f, 0)),  // off centre
            Plane(Vec3(1, 0, 0), Vec3(0)),            // vertical (torus: two separate rings)
            Plane(Vec3(0.3f, 1, -0.45f), Vec3(0.05f, 0.02f, 0.1f)),  // tilted
            Plane(Vec3(-1, -2, 0.5f), Vec3(0.1f, -0.1f, 0))};
}

}  // namespace

TEST(Slicer, HalvesOfClosedShapesAreClosedAndKeepTheVolume) {
    Slicer slicer;
    for (auto& shape : Shapes()) {
        double whole = meshtest::SignedVolume(shape.mesh);
        ASSERT_EQ(meshtest::UnmatchedEdges(shape.mesh), 0) << shape.name;
        for (size_t p = 0; p < Planes().size(); ++p) {
            Plane plane = Planes()[p];
            SCOPED_TRACE(std::string(shape.name) + ", plane " + std::to_string(p));
            auto cut = slicer.Slice(shape.mesh, plane);
            ASSERT_TRUE(cut.has_value());
            std::string err;
            ASSERT_TRUE(cut->upper.Validate(&err)) << err;
            ASSERT_TRUE(cut->lower.Validate(&err)) << err;
            double up = meshtest::SignedVolume(cut->upper), lo = meshtest::SignedVolume(cut->lower);
            EXPECT_GT(up, 0);
            EXPECT_GT(lo, 0);
            EXPECT_NEAR(up + lo, whole, std::abs(whole) * 1e-4);
            EXPECT_EQ(meshtest::UnmatchedEdges(cut->upper), 0);
            EXPECT_EQ(meshtest::UnmatchedEdges(cut->lower), 0);
            EXPECT_LT(meshtest::FlippedCapShare(cut->lower, plane.normal), 1e-6);
            for (Vec3 v : cut->upper.positions) EXPECT_GE(plane.SignedDistance(v), -1e-5f);
            for (Vec3 v : cut->lower.positions) EXPECT_LE(plane.SignedDistance(v), 1e-5f);
        }
    }
}

TEST(Slicer, HalvesCanBeCutAgain) {
    auto first = SliceMesh(CreateTorusMesh(), Plane(Vec3(1, 0.2f, 0), Vec3(0.1f, 0, 0)));
    ASSERT_TRUE(first);
    auto second = SliceMesh(first->upper, Plane(Vec3(0, 1, 0.3f), Vec3(0, 0.02f, 0)));
    ASSERT_TRUE(second);
    EXPECT_NEAR(meshtest::SignedVolume(second->upper) + meshtest::SignedVolume(second->lower),
                meshtest::SignedVolume(first->upper), meshtest::SignedVolume(first->upper) * 1e-4);
    EXPECT_EQ(meshtest::UnmatchedEdges(second->upper), 0);
    EXPECT_EQ(meshtest::UnmatchedEdges(second->lower), 0);
    // Cut faces of both cuts are in the last sub-mesh of each hull, earlier caps became ordinary sides.
    EXPECT_EQ(second->lower.subMeshes.size(), 3u);
}

TEST(Slicer, PlaneThatMissesOrOnlyTouchesGivesNone) {
    Mesh cube = CreateCubeMesh();
    Mesh sphere = CreateSphereMesh(0.5f, 24, 16);
    struct Case {
        const char* name;
        const Mesh* mesh;
        Plane plane;
    } cases[] = {
        {"above", &cube, Plane(Vec3(0, 1, 0), Vec3(0, 2, 0))},
        {"below, facing down", &cube, Plane(Vec3(0, -1, 0), Vec3(0, -0.7f, 0))},
        {"on the top face", &cube, Plane(Vec3(0, 1, 0), Vec3(0, 0.5f, 0))},
        {"along a side face", &cube, Plane(Vec3(-1, 0, 0), Vec3(-0.5f, 0, 0))},
        {"touching the pole", &sphere, Plane(Vec3(0, 1, 0), Vec3(0, 0.5f, 0))},
    };
    for (auto& c : cases) EXPECT_FALSE(SliceMesh(*c.mesh, c.plane).has_value()) << c.name;
}

TEST(Slicer, CapFacesAwayFromEachHalfWithItsUVRect) {
    Vec3 n = glm::normalize(Vec3(0.1f, 1, 0.2f));  // leaves the box through its four sides
    SliceOptions options;
    options.crossSectionUV = Rect{0.5f, 0.25f, 0.5f, 0.5f};
    auto cut = SliceMesh(CreateCubeMesh(Vec3(1, 1, 2)), Plane(n, Vec3(0, 0.1f, 0)), options);
    ASSERT_TRUE(cut);
    struct Side {
        const Mesh* hull;
        Vec3 expected;
    } sides[] = {{&cut->lower, n}, {&cut->upper, -n}};
    for (auto& s : sides) {
        const Mesh& m = *s.hull;
        ASSERT_EQ(m.subMeshes.size(), 2u);
        auto& cap = m.subMeshes[1].indices;
        ASSERT_FALSE(cap.empty());
        Vec2 uvMin(1e9f), uvMax(-1e9f);
        double area = 0;
        for (size_t i = 0; i < cap.size(); i += 3) {
            Vec3 a = m.positions[cap[i]], b = m.positions[cap[i + 1]], c = m.positions[cap[i + 2]];
            Vec3 face = glm::cross(b - a, c - a);
            EXPECT_GE(glm::dot(face, s.expected), 0.0f);
            area += glm::length(face) * 0.5;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(glm::distance(m.normals[cap[i + k]], s.expected), 0.0f, 1e-6f);
                uvMin = glm::min(uvMin, m.uvs[cap[i + k]]);
                uvMax = glm::max(uvMax, m.uvs[cap[i + k]]);
            }
        }
        // The slanted section of a 1 x 1 x 2 box: 2 / cos of the tilt.
        EXPECT_NEAR(area, 2.0 / glm::dot(n, Vec3(0, 1, 0)), 1e-4);
        EXPECT_GE(uvMin.x, 0.5f - 1e-6f);
        EXPECT_GE(uvMin.y, 0.25f - 1e-6f);
        EXPECT_LE(uvMax.x, 1.0f + 1e-6f);
        EXPECT_LE(uvMax.y, 0.75f + 1e-6f);
        EXPECT_NEAR(std::max(uvMax.x - uvMin.x, uvMax.y - uvMin.y), 0.5f, 1e-5f);  // long side fills the rect
    }
}

TEST(Slicer, AttributesAreInterpolatedAlongCutEdges) {
    // A quad whose left edge is black with normals leaning left, right edge white leaning right.
    Mesh quad = CreateQuadMesh();
    for (size_t i = 0; i < quad.VertexCount(); ++i) {
        bool right = quad.positions[i].x > 0;
        quad.colors[i] = right ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0);
        quad.normals[i] = glm::normalize(Vec3(right ? 1.0f : -1.0f, 0, -1));
    }
    quad.MarkChanged();
    auto cut = SliceMesh(quad, Plane(Vec3(1, 0, 0), Vec3(-0.25f, 0, 0)));
    ASSERT_TRUE(cut);
    int onCut = 0;
    for (size_t i = 0; i < cut->lower.VertexCount(); ++i) {
        if (std::abs(cut->lower.positions[i].x + 0.25f) > 1e-6f) continue;
        ++onCut;
        EXPECT_NEAR(cut->lower.uvs[i].x, 0.25f, 1e-6f);
        EXPECT_NEAR(cut->lower.colors[i].r, 0.25f, 1e-6f);
        EXPECT_NEAR(cut->lower.colors[i].a, 0.25f, 1e-6f);
        // Halfway between the two normals in direction (a quarter of the way in the lerp, then normalised).
        Vec3 expected =
            glm::normalize(glm::mix(glm::normalize(Vec3(-1, 0, -1)), glm::normalize(Vec3(1, 0, -1)), 0.25f));
        EXPECT_NEAR(glm::distance(cut->lower.normals[i], expected), 0.0f, 1e-6f);
    }
    EXPECT_EQ(onCut, 3);  // bottom edge, diagonal, top edge
    // An open surface has no outline to fill.
    EXPECT_TRUE(cut->lower.subMeshes.back().indices.empty());
    EXPECT_NEAR(meshtest::SignedVolume(cut->lower), 0.0, 1e-9);
}

TEST(Slicer, SubMeshesKeepTheirOrderAndTheCapComesLast) {
    Mesh cube = CreateCubeMesh();
    // Faces +X, -X, +Y into sub-mesh 0, the rest into sub-mesh 1.
    auto all = cube.subMeshes[0].indices;
    cube.subMeshes.resize(2);
    cube.subMeshes[0].indices.assign(all.begin(), all.begin() + 18);
    cube.subMeshes[1].indices.assign(all.begin() + 18, all.end());
    cube.MarkChanged();

    auto cut = SliceMesh(cube, Plane(Vec3(0, 1, 0), Vec3(0, 0.2f, 0)));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->upper.subMeshes.size(), 3u);
    ASSERT_EQ(cut->lower.subMeshes.size(), 3u);
    for (uint32_t i : cut->upper.subMeshes[0].indices)  // sides of +/-X and the top
        EXPECT_GT(std::abs(cut->upper.normals[i].x) + cut->upper.normals[i].y, 0.99f);
    EXPECT_FALSE(cut->lower.subMeshes[2].indices.empty());

    SliceOptions noCap;
    noCap.addCap = false;
    auto open = SliceMesh(cube, Plane(Vec3(0, 1, 0), Vec3(0, 0.2f, 0)), noCap);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->lower.subMeshes.size(), 2u);
    EXPECT_GT(meshtest::UnmatchedEdges(open->lower), 0);
}

TEST(Slicer, PosedMeshIsCutInItsPose) {
    Mesh sphere = CreateSphereMesh(0.5f, 24, 16);
    // A pose that lifts the mesh by 10 and flattens it: the cut happens on these positions, not the bind
    // pose.
    std::vector<Vec3> posed, normals;
    for (size_t i = 0; i < sphere.VertexCount(); ++i) {
        posed.push_back(sphere.positions[i] * Vec3(1, 0.5f, 1) + Vec3(0, 10, 0));
        normals.push_back(sphere.normals[i]);
    }
    auto cut = SlicePosedMesh(sphere, posed, normals, Plane(Vec3(0, 1, 0), Vec3(0, 10.1f, 0)));
    ASSERT_TRUE(cut);
    for (Vec3 p : cut->upper.positions) EXPECT_GE(p.y, 10.1f - 1e-4f);
    for (Vec3 p : cut->lower.positions) EXPECT_GE(p.y, 9.75f - 1e-4f);
    Mesh posedMesh = sphere;
    posedMesh.positions = posed;
    EXPECT_NEAR(meshtest::SignedVolume(cut->upper) + meshtest::SignedVolume(cut->lower),
                meshtest::SignedVolume(posedMesh), 1e-4 * meshtest::SignedVolume(posedMesh));
    EXPECT_EQ(meshtest::UnmatchedEdges(cut->upper), 0);

    // The bind pose is not cut by this plane at all.
    EXPECT_FALSE(SliceMesh(sphere, Plane(Vec3(0, 1, 0), Vec3(0, 10.1f, 0))));
}

TEST(Slicer, InvalidInputIsReportedAndGivesNone) {
    Mesh cube = CreateCubeMesh();
    Mesh badIndex = cube;
    badIndex.subMeshes[0].indices[4] = 999;
    Mesh badUVs = cube;
    badUVs.uvs.pop_back();
    std::vector<Vec3> shortPose(3, Vec3(0));
    Plane good(Vec3(0, 1, 0), Vec3(0));

    LogCapture log;
    EXPECT_FALSE(SliceMesh(badIndex, good));
    EXPECT_FALSE(SliceMesh(badUVs, good));
    EXPECT_FALSE(SlicePosedMesh(cube, shortPose, {}, good));
    EXPECT_FALSE(SliceMesh(cube, Plane(Vec3(0), Vec3(0))));  // no normal
    Slicer slicer;
    Mesh into = cube, other;
    EXPECT_FALSE(slicer.SliceInto(into, into.positions, {}, good, {}, into, other));  // would cut itself
    EXPECT_EQ(into.TriangleCount(), cube.TriangleCount());
    EXPECT_EQ(log.Count("Cannot slice mesh 'Cube'"), 5);
}

TEST(Slicer, RandomPlanesThroughShapesKeepHalvesClosed) {
    // Fixed seed: planes of every direction through points near the middle, including near-tangent ones.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1 << 24) * 2.0f - 1.0f;
    };
    Slicer slicer;
    for (auto& shape : Shapes()) {
        double whole = meshtest::SignedVolume(shape.mesh);
        for (int i = 0; i < 30; ++i) {
            Vec3 n(next(), next(), next());
            Vec3 p = Vec3(next(), next(), next()) * 0.45f;
            if (glm::length(n) < 0.1f) continue;
            Plane plane(n, p);
            auto cut = slicer.Slice(shape.mesh, plane);
            if (!cut) continue;
            SCOPED_TRACE(std::string(shape.name) + ", random plane " + std::to_string(i));
            EXPECT_NEAR(meshtest::SignedVolume(cut->upper) + meshtest::SignedVolume(cut->lower), whole,
                        std::abs(whole) * 1e-4);
            EXPECT_EQ(meshtest::UnmatchedEdges(cut->upper), 0);
            EXPECT_EQ(meshtest::UnmatchedEdges(cut->lower), 0);
            EXPECT_LT(meshtest::FlippedCapShare(cut->lower, plane.normal), 1e-6);
        }
    }
}

TEST(Slicer, PlanesThroughSaddleVerticesGiveTouchingLoopsThatStaySeparate) {
    // The tangent plane at a vertex on the inner side of a torus crosses the surface in an X at that vertex:
    // the cut outline touches itself there and the border has two ways out of one point.
    Mesh torus = CreateTorusMesh(0.5f, 0.2f, 32, 16);
    int cuts = 0;
    for (size_t v = 0; v < torus.VertexCount(); ++v) {
        Vec3 p = torus.positions[v];
        if (glm::length(Vec2(p.x, p.z)) > 0.45f || std::abs(p.y + 0.185f) > 0.01f)
            continue;  // one inner ring
        Plane plane(torus.normals[v], p);
        auto cut = SliceMesh(torus, plane);
        if (!cut) continue;
        ++cuts;
        SCOPED_TRACE("tangent at vertex " + std::to_string(v));
        EXPECT_EQ(meshtest::UnmatchedEdges(cut->upper), 0);
        EXPECT_EQ(meshtest::UnmatchedEdges(cut->lower), 0);
        EXPECT_LT(meshtest::FlippedCapShare(cut->lower, plane.normal), 1e-6);
    }
    EXPECT_GE(cuts, 32);
}

TEST(Slicer, FacesLyingInThePlaneGoToTheHalfTheyBound) {
    // The L's step wall faces +Z at z = 0.5: it closes the part below the plane, the arm above gets a cap.
    Mesh l = LPrism();
    ASSERT_NEAR(meshtest::SignedVolume(l), 2.0 * (2 * 1.5 + 1 * 1.5), 1e-5);
    auto cut = SliceMesh(l, Plane(Vec3(0, 0, 1), Vec3(0, 0, 0.5f)));
    ASSERT_TRUE(cut);
    EXPECT_NEAR(meshtest::SignedVolume(cut->lower), 2.0 * 2 * 1.5, 1e-5);
    EXPECT_NEAR(meshtest::SignedVolume(cut->upper), 2.0 * 1 * 1.5, 1e-5);
    EXPECT_EQ(meshtest::UnmatchedEdges(cut->lower), 0);
    EXPECT_EQ(meshtest::UnmatchedEdges(cut->upper), 0);
}

TEST(Slicer, TriangleIntersectionCheckSeesCrossingTouchingAndApart) {
    using Tri = std::array<glm::dvec3, 3>;
    Tri flat{glm::dvec3(0, 0, 0), glm::dvec3(2, 0, 0), glm::dvec3(0, 2, 0)};
    struct Case {
        const char* name;
        Tri other;
        bool meet;
    } cases[] = {
        {"pierces it", {glm::dvec3(0.5, 0.5, -1), glm::dvec3(0.5, 0.5, 1), glm::dvec3(1, 3, 0.5)}, true},
        {"above it", {glm::dvec3(0, 0, 1), glm::dvec3(2, 0, 1), glm::dvec3(0, 2, 2)}, false},
        {"crosses its plane beside it",
         {glm::dvec3(3, 3, -1), glm::dvec3(3, 3, 1), glm::dvec3(4, 2, 0)},
         false},
        {"corner on its face", {glm::dvec3(0.5, 0.5, 0), glm::dvec3(1, 1, 1), glm::dvec3(0, 1, 1)}, true},
        {"coplanar, overlapping",
         {glm::dvec3(0.5, 0.5, 0), glm::dvec3(3, 0.5, 0), glm::dvec3(0.5, 3, 0)},
         true},
        {"coplanar, inside it",
         {glm::dvec3(0.2, 0.2, 0), glm::dvec3(0.5, 0.2, 0), glm::dvec3(0.2, 0.5, 0)},
         true},
        {"coplanar, apart", {glm::dvec3(2, 2, 0), glm::dvec3(3, 2, 0), glm::dvec3(2, 3, 0)}, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(meshtest::TrianglesIntersect(flat, c.other), c.meet) << c.name;
        EXPECT_EQ(meshtest::TrianglesIntersect(c.other, flat), c.meet) << c.name << ", swapped";
    }
}

TEST(Slicer, HalvesDoNotPassThroughThemselvesNorHoldFlatTriangles) {
    // Planes that cross flat faces across their diagonals, run along edges or pass through corners, and
    // a second cut of each half, where earlier caps have become flat faces.
    struct Case {
        const char* name;
        Mesh mesh;
    } shapes[] = {{"box", CreateCubeMesh(Vec3(1, 2, 3))},
                  {"prism", StarPrism()},
                  {"torus", CreateTorusMesh(0.5f, 0.2f, 32, 16)}};
    Plane planes[] = {Plane(Vec3(0.3f, 1, -0.45f), Vec3(0.05f, 0.02f, 0.1f)),
                      Plane(Vec3(1, 1, 0), Vec3(0)),
                      Plane(Vec3(1, 1, 1), Vec3(0.01f, 0, 0)),
                      Plane(Vec3(0.2f, 1, 0.1f), Vec3(0, 0.3f, 0)),
                      Plane(Vec3(-1, -2, 0.5f), Vec3(0.1f, -0.1f, 0)),
                      Plane(Vec3(1, 0, 0.001f), Vec3(0.12f, 0, 0))};
    Plane again(Vec3(-0.4f, 0.3f, 1), Vec3(0.03f, 0.01f, 0.05f));
    auto check = [](const Mesh& half, const std::string& what) {
        std::string pair;
        EXPECT_EQ(meshtest::IntersectingPairs(half, &pair), 0) << what << ": " << pair;
        EXPECT_EQ(meshtest::ZeroAreaCount(half), 0) << what;
        EXPECT_EQ(meshtest::UnmatchedEdges(half), 0) << what;
    };
    Slicer slicer;
    for (auto& shape : shapes) {
        ASSERT_EQ(meshtest::IntersectingPairs(shape.mesh), 0) << shape.name;
        // And one a hair inside a vertex, just beyond the distance at which it would count as on the plane.
        Vec3 corner = shape.mesh.positions[0], out = glm::normalize(corner);
        std::vector<Plane> all(std::begin(planes), std::end(planes));
        all.push_back(Plane(out, corner - out * 1e-4f));
        for (size_t p = 0; p < all.size(); ++p) {
            std::string name = std::string(shape.name) + ", plane " + std::to_string(p);
            auto cut = slicer.Slice(shape.mesh, all[p]);
            ASSERT_TRUE(cut) << name;
            for (const Mesh* half : {&cut->upper, &cut->lower}) {
                std::string what = name + (half == &cut->upper ? ", upper" : ", lower");
                check(*half, what);
                if (auto second = slicer.Slice(*half, again)) {
                    check(second->upper, what + ", cut again, upper");
                    check(second->lower, what + ", cut again, lower");
                }
            }
        }
    }
}

/*
 * Draws a small scene's colliders into a recorder, then checks from the recorded lines where they
 * were drawn and in which colour. The recorder keeps the lines in memory and turns those of one
 * colour into a bounding box. Colour is the one thing that tells recorded lines apart, so the wall
 * and the capsule, which share a colour, are measured as one box.
 */
#include <gtest/gtest.h>

#include "engine/mesh/Primitives.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

struct LineRecorder : PhysicsDebugDraw {
    struct Line {
        Vec3 from, to;
        Color color;
    };
    std::vector<Line> lines;
    void DrawLine(const Vec3& from, const Vec3& to, const Color& color) override {
        lines.push_back({from, to, color});
    }
    Bounds Extent(Color color) const {
        Bounds b{};
        bool first = true;
        for (auto& l : lines) {
            if (!(l.color == color)) continue;
            for (Vec3 p : {l.from, l.to}) {
                // Seeds the box at the first matching point with no size; growing it from the
                // default box would pull that box's centre into the result.
                if (first) b = {p, Vec3(0)};
                b.Encapsulate(p);
                first = false;
            }
        }
        return b;
    }
};

class DebugDrawTest : public test::PhysicsTest {};

TEST_F(DebugDrawTest, EveryColliderIsDrawnWhereItIsInItsColour) {
    StaticBox("Wall", {10, 0, 0}, {1, 2, 3});
    GameObject& zone = StaticBox("Zone", {-10, 0, 0}, Vec3(2));
    zone.GetComponent<BoxCollider>()->m_isTrigger = true;
    GameObject& hull = GameObject::Create("Hull");
    hull.GetTransform().SetPosition({0, 20, 0});
    auto& mesh = hull.AddComponent<MeshCollider>();
    mesh.m_convex = true;
    mesh.SetMesh(std::make_shared<Mesh>(CreateCubeMesh(Vec3(1))));
    hull.AddComponent<Rigidbody>().m_useGravity = false;
    GameObject& capsule = GameObject::Create("Capsule");
    capsule.AddComponent<CapsuleCollider>();

    EXPECT_FALSE(Physics::DebugDrawEnabled());
    Physics::SetDebugDrawEnabled(true);
    EXPECT_TRUE(Physics::DebugDrawEnabled());
    // Switched off again before drawing: the direct call below draws whatever this switch says.
    Physics::SetDebugDrawEnabled(false);

    LineRecorder draw;
    Physics::DrawColliders(scene(), draw);
    const Color kinematic(0.2f, 1.0f, 0.2f), trigger(1.0f, 0.9f, 0.2f), dynamic(1, 1, 1);
    Bounds t = draw.Extent(trigger);
    EXPECT_NEAR(t.center.x, -10.0f, 0.05f);
    EXPECT_NEAR(t.Size().x, 2.0f, 0.1f);
    Bounds d = draw.Extent(dynamic);
    EXPECT_NEAR(d.center.y, 20.0f, 0.05f);
    EXPECT_NEAR(d.Size().y, 1.0f, 0.05f);
    Bounds k = draw.Extent(kinematic);  // the wall and the capsule
    // The wall's centre at 10 plus half its width of 1.
    EXPECT_NEAR(k.Max().x, 10.5f, 0.05f);
    EXPECT_NEAR(k.Max().y, 1.0f, 0.05f);  // the capsule's top
}

}  // namespace

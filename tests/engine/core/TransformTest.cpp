// World poses through a hierarchy: every shortcut must land where the full matrix product does.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

using TransformTest = test::RuntimeTest;

// Builds small hierarchies and compares what the transforms report with poses and matrix products
// worked out separately. A Pose is applied as a local transform and defaults to no offset, no
// rotation and unit scale. Both tests go through two parents, one left at those defaults and one
// moved, turned and stretched unevenly, so a shortcut that holds just for simple parents is caught
// by the second.
struct Pose {
    Vec3 position{0};
    Vec3 euler{0};
    Vec3 scale{1};
};

void Apply(Transform& t, const Pose& p) {
    t.SetLocalPositionAndRotation(p.position, Euler(p.euler));
    t.SetLocalScale(p.scale);
}

// Measures the distance between the points with a tolerance of 1e-4, because a world position that
// was converted to a local one and back picks up rounding.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0, 1e-4f) << what;
}

const Pose kParents[] = {
    {},                                         // the level root at the origin
    {{3, -1, 2}, {10, 70, -20}, {2, 0.5f, 1}},  // moved, turned and stretched
};

TEST_F(TransformTest, ChildWorldIsTheParentTimesTheLocalPose) {
    const Pose children[] = {
        {{0, 0, -0.4f}},  // a trail's offset
        {{0, 0, -0.42f}, {0, 0, 0}, {0.2f, 0.012f, 0.18f}},
        {{0, 0, 0.53f}, {0, 45, 0}, {0.12f, 0.06f, 0.12f}},
    };
    for (const Pose& parentPose : kParents)
        for (const Pose& childPose : children) {
            auto& parent = GameObject::Create("Parent");
            auto& child = GameObject::Create("Child", parent.GetTransform());
            Apply(parent.GetTransform(), parentPose);
            Apply(child.GetTransform(), childPose);
            // Takes the rotation back from the child instead of computing it from the angles
            // again, so that the product uses the very quaternion the transform holds and the
            // matrices can be compared exactly.
            Mat4 expected = parent.GetTransform().LocalToWorldMatrix() *
                            TRS(childPose.position, child.GetTransform().LocalRotation(), childPose.scale);
            EXPECT_EQ(child.GetTransform().LocalToWorldMatrix(), expected);
            Quat rotation = child.GetTransform().Rotation();
            // A quaternion and its negative describe the same rotation, so the absolute value of
            // the dot product is compared with 1.
            EXPECT_NEAR(
                std::abs(glm::dot(rotation, parent.GetTransform().Rotation() * Euler(childPose.euler))), 1,
                1e-5f);
            // Moving the parent again moves the child with it.
            parent.GetTransform().SetPositionAndRotation({1, 2, 3}, Euler(0, 90, 0));
            // The child's matrix was already read before the parent moved, so a stale stored
            // result would show up here.
            expected = parent.GetTransform().LocalToWorldMatrix() *
                       TRS(childPose.position, child.GetTransform().LocalRotation(), childPose.scale);
            EXPECT_EQ(child.GetTransform().LocalToWorldMatrix(), expected);
        }
}

TEST_F(TransformTest, WorldWritesLandWhereAsked) {
    const Vec3 position(4, 1, -2);
    const Quat rotation = Euler(15, -60, 5);
    for (const Pose& parentPose : kParents) {
        auto& parent = GameObject::Create("Parent");
        Apply(parent.GetTransform(), parentPose);
        auto& a = GameObject::Create("Both", parent.GetTransform());
        auto& b = GameObject::Create("Apart", parent.GetTransform());
        auto& grandChild = GameObject::Create("Tip", a.GetTransform());
        grandChild.GetTransform().SetLocalPosition({0, 0, 1});
        // Read before the write, so that the check below can tell whether the tip really moved
        // along with its parent.
        Vec3 tipBefore = grandChild.GetTransform().Position();
        a.GetTransform().SetPositionAndRotation(position, rotation);
        // Position and rotation are set in two calls here and in one for a; the local poses that
        // result have to be exactly equal.
        b.GetTransform().SetPosition(position);
        b.GetTransform().SetRotation(rotation);
        for (GameObject* go : {&a, &b}) {
            ExpectNear(go->GetTransform().Position(), position, go->Name().c_str());
            EXPECT_NEAR(std::abs(glm::dot(go->GetTransform().Rotation(), rotation)), 1, 1e-5f) << go->Name();
        }
        EXPECT_EQ(a.GetTransform().LocalPosition(), b.GetTransform().LocalPosition());
        EXPECT_EQ(a.GetTransform().LocalRotation(), b.GetTransform().LocalRotation());
        EXPECT_NE(grandChild.GetTransform().Position(), tipBefore) << "children follow the write";
        // The tip lies at (0, 0, 1) in the space of a, so sending that point through a's own
        // transform gives the place where it has to be.
        ExpectNear(grandChild.GetTransform().Position(), a.GetTransform().TransformPoint({0, 0, 1}), "tip");
    }
}

}  // namespace

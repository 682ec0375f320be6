/*
 * Tests the mesh cut on its own, without swords or health. SlicedHull::Slice takes a plane in
 * world space and returns a hull, from which the upper and lower halves are made as new objects
 * placed like the original. FindSliceRenderer is tested separately for which renderer of a
 * hierarchy supplies the mesh.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/slicing/SlicedHull.h"

using namespace engine;
using namespace game;

namespace {

class SlicedHullTest : public ::testing::Test {
  protected:
    SlicedHullTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) {}
    Runtime runtime;
};

TEST_F(SlicedHullTest, AWorldPlaneCutsAScaledRotatedObjectWhereItIsInTheWorld) {
    GameObject& go = GameObject::Create("Plank");
    Transform& t = go.GetTransform();
    t.SetPosition(Vec3(1, 2, 3));
    t.SetRotation(Euler(0, 0, 45));
    // Uneven scale together with a turn of 45 degrees exposes a plane that is converted to local
    // space wrongly, which an unscaled, upright cube would hide.
    t.SetLocalScale(Vec3(3, 1, 1));
    go.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));

    // The plane stands at x = 1.5, half a unit off the plank's centre at x = 1, so the halves are
    // unequal and swapping them or cutting through the centre would fail.
    const Vec3 point(1.5f, 2, 3), normal(1, 0, 0);
    auto hull = SlicedHull::Slice(go, point, normal, nullptr);
    ASSERT_TRUE(hull);
    auto material = Material::Create();
    GameObject* upper = hull->CreateUpperHull(go, material);
    GameObject* lower = hull->CreateLowerHull(go, material);
    ASSERT_TRUE(upper && lower);
    // Each half sits where the original was, and every vertex of it lies on its side of the world plane.
    for (auto [half, sign] : {std::pair{upper, 1.0f}, std::pair{lower, -1.0f}}) {
        const Transform& ht = half->GetTransform();
        EXPECT_NEAR(glm::distance(ht.Position(), t.Position()), 0, 1e-5f);
        auto* r = half->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_GT(r->GetMesh()->positions.size(), 0u);
        // The sign turns both halves into one check: a lower vertex at x = 1.2 lies -0.3 along the
        // normal, and times -1 gives 0.3, which passes. The small negative limit allows for
        // rounding of vertices on the cut itself.
        for (Vec3 p : r->GetMesh()->positions)
            EXPECT_GE(sign * glm::dot(ht.TransformPoint(p) - point, normal), -1e-4f);
        EXPECT_EQ(r->m_materials.back(), material) << "the cut faces take the given material";
        EXPECT_EQ(half->GetComponent<Collider>(), nullptr);
    }
}

TEST_F(SlicedHullTest, APlaneThatMissesGivesNoHull) {
    GameObject& go = GameObject::Create("Box");
    go.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
    // The unit cube reaches only to y = 0.5, so a plane at y = 5 leaves nothing to split.
    EXPECT_FALSE(SlicedHull::Slice(go, Vec3(0, 5, 0), Vec3(0, 1, 0), nullptr));
    GameObject& empty = GameObject::Create("No renderer");
    EXPECT_FALSE(SlicedHull::Slice(empty, Vec3(0), Vec3(0, 1, 0), nullptr));
}

TEST_F(SlicedHullTest, TheCutPrefersAnEnabledSkinnedRendererAmongActiveObjects) {
    GameObject& root = GameObject::Create("Enemy");
    auto& plain = GameObject::Create("Body", root.GetTransform()).AddComponent<MeshRenderer>();
    plain.SetMesh(SharedPrimitive(PrimitiveType::Cube));
    GameObject& skinObject = GameObject::Create("Skin", root.GetTransform());
    auto& skinned = skinObject.AddComponent<SkinnedMeshRenderer>();
    skinned.SetMesh(SharedPrimitive(PrimitiveType::Capsule));
    EXPECT_EQ(FindSliceRenderer(root), &skinned);
    // Each step takes away one reason to choose the skin: first its renderer is disabled, then its
    // object is inactive while the renderer is enabled again. Both fall back to the plain body.
    skinned.SetEnabled(false);
    EXPECT_EQ(FindSliceRenderer(root), &plain);
    skinned.SetEnabled(true);
    skinObject.SetActive(false);
    EXPECT_EQ(FindSliceRenderer(root), &plain);
    // A renderer without a mesh does not count, and with the skin still inactive no candidate
    // remains.
    plain.SetMesh(nullptr);
    EXPECT_EQ(FindSliceRenderer(root), nullptr);
}

}  // namespace

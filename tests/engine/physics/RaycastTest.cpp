/*
 * Casts rays through a fixed row of boxes and checks which objects are hit, in what order and at
 * what distance. Every test starts from the row built in the fixture's set-up, and most compare
 * the names of the hits with an expected list. The later tests move a box between queries to pin
 * down when a query picks up changed transforms, both alone and inside a batch. The last one
 * builds a body of several parts and filters them by layer.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class RaycastTest : public test::PhysicsTest {
  protected:
    void SetUp() override {
        // Three unit boxes along +Z at 5, 10 and 15, the middle one on "Enemy" and dynamic; a trigger at 7.
        for (float z : {15.0f, 5.0f, 10.0f}) {
            // Created in the order 15, 5, 10, so hits returned in creation order would fail the
            // sorting test. The cast to int gives names such as "Box5", where the float itself
            // would print as "5.000000".
            GameObject& box = StaticBox("Box" + std::to_string(static_cast<int>(z)), {0, 0, z}, Vec3(1));
            if (z == 10.0f) {
                box.SetLayer(Layers::NameToLayer("Enemy"));
                auto& body = box.AddComponent<Rigidbody>();
                // Keeps the box on the ray in tests that step the world.
                body.m_useGravity = false;
            }
        }
        GameObject& zone = StaticBox("Zone", {0, 0, 7}, Vec3(1));
        zone.GetComponent<BoxCollider>()->m_isTrigger = true;
    }
    std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.GetGameObject()->Name());
        return out;
    }
    // Distances are still in world units: the first box is hit at 4.5, not at 2.25 multiples of
    // this direction.
    const Ray ray{{0, 0, 0}, {0, 0, 2}};  // the direction need not be unit length
};

using Names_ = std::vector<std::string>;

TEST_F(RaycastTest, AllHitsComeBackSortedByDistance) {
    auto hits = Physics::RaycastAll(ray);
    // Asserted rather than expected, because the lines below index up to the fourth hit.
    ASSERT_EQ(Names(hits), (Names_{"Box5", "Zone", "Box10", "Box15"}));
    // Distance runs to the near face: a unit box centred at 5 begins at 4.5.
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[3].distance, 14.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-3f);
    // The normal points out of the face that was hit, back towards the ray's origin.
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hits[2].rigidbody.Get(), scene().Find("Box10")->GetComponent<Rigidbody>());
    // Box5 has a collider but no Rigidbody, so its hit carries no body.
    EXPECT_FALSE(hits[0].rigidbody);
}

TEST_F(RaycastTest, MaskDistanceAndTriggersFilterHits) {
    struct Case {
        const char* what;
        float maxDistance;
        LayerMask mask;
        QueryTriggers triggers;
        Names_ expected;
    };
    // The limit applies to the near face: 12 reaches Box10 at 9.5 but not Box15 at 14.5, and 4
    // stops short of Box5 at 4.5.
    const Case cases[] = {
        {"no Enemy",
         Physics::kInfinity,
         LayerMask::FromNames({"Default"}),
         QueryTriggers::Collide,
         {"Box5", "Zone", "Box15"}},
        {"Enemy only",
         Physics::kInfinity,
         LayerMask::FromNames({"Enemy"}),
         QueryTriggers::Collide,
         {"Box10"}},
        {"short", 12.0f, LayerMask::All(), QueryTriggers::Collide, {"Box5", "Zone", "Box10"}},
        {"too short", 4.0f, LayerMask::All(), QueryTriggers::Collide, {}},
        {"no triggers",
         Physics::kInfinity,
         LayerMask::All(),
         QueryTriggers::Ignore,
         {"Box5", "Box10", "Box15"}},
        {"empty mask", Physics::kInfinity, LayerMask(0), QueryTriggers::Collide, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(Physics::RaycastAll(ray, c.maxDistance, c.mask, c.triggers)), c.expected) << c.what;
}

TEST_F(RaycastTest, RaycastGivesTheNearestHitAndSeesMovedObjectsAtOnce) {
    RaycastHit hit;
    // The mask lets the ray pass through Box5 and the zone, both nearer than Box10.
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, LayerMask::FromNames({"Enemy"})));
    EXPECT_EQ(hit.GetGameObject()->Name(), "Box10");

    // Moved in code, not yet stepped: queries already see it there.
    scene().Find("Box5")->GetTransform().SetPosition({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    // The near face of the moved box is at 2 - 0.5.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // Nothing stands behind the origin, and a hit there would mean that the ray is treated as a
    // full line.
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, -1}}, hit));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit));  // no direction
    EXPECT_FALSE(Physics::Raycast(ray, hit, -1.0f));
}

// A batch brings the world up to date at its first query only: a move made inside it is seen once it ends,
// and a move made before it, or before a nested batch's outer one, is seen inside.
TEST_F(RaycastTest, QueriesInABatchSeeTheWorldAsItsFirstQueryFoundIt) {
    Transform& near = scene().Find("Box5")->GetTransform();
    RaycastHit hit;
    near.SetPosition({0, 0, 2});
    {
        // The inner batch must not trigger a sync of its own; both end at the closing brace.
        Physics::QueryBatch outer;
        Physics::QueryBatch inner;
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        EXPECT_NEAR(hit.distance, 1.5f, 1e-3f) << "moved before the batch";
        near.SetPosition({0, 0, 3});
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        EXPECT_NEAR(hit.distance, 1.5f, 1e-3f) << "moved inside the batch: not synced again";
    }
    // Box5 was moved to z = 3 inside the batch, so its near face is now at 2.5.
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f) << "the batch is over";
    {
        Physics::QueryBatch batch;
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        // The step makes the batch's earlier sync out of date, so the move to z = 4 is seen while
        // the batch is still open.
        Steps(1);
        near.SetPosition({0, 0, 4});
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        EXPECT_NEAR(hit.distance, 3.5f, 1e-3f) << "after a step inside a batch the next query syncs again";
    }
}

TEST_F(RaycastTest, HitsEachPartOfACompoundBodyByItsLayer) {
    GameObject& body = GameObject::Create("Body");
    body.GetTransform().SetPosition({0, 5, 0});
    body.AddComponent<Rigidbody>().m_useGravity = false;
    for (int i = 0; i < 2; ++i) {
        // The parts are children with colliders but no Rigidbody of their own; the one on the
        // parent serves both. Each keeps its own layer, and that is what the mask is tested
        // against.
        GameObject& part = GameObject::Create(i == 0 ? "Near" : "Far", body.GetTransform());
        part.GetTransform().SetLocalPosition({0, 0, i == 0 ? 3.0f : 6.0f});
        part.SetLayer(Layers::NameToLayer(i == 0 ? "Default" : "Ragdoll"));
        part.AddComponent<BoxCollider>();
    }
    // Cast at y = 5, well above the row of boxes from the set-up, so that only the two parts can
    // be hit.
    Ray up{{0, 5, 0}, {0, 0, 1}};
    EXPECT_EQ(Names(Physics::RaycastAll(up)), (Names_{"Near", "Far"}));
    EXPECT_EQ(Names(Physics::RaycastAll(up, Physics::kInfinity, LayerMask::FromNames({"Ragdoll"}))),
              (Names_{"Far"}));
}

}  // namespace

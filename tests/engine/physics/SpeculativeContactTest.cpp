// Speculative bodies: a fast body stops where it meets the ground, whichever end comes first, and reports
// its contact only once it touches.
#include <algorithm>

#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class SpeculativeContactTest : public test::PhysicsTest {
  protected:
    /// Lowest world height an upright collider of half height `half` reaches over `steps` steps.
    float DeepestOver(Collider& c, float half, int steps) {
        float deepest = 1e9f;
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            deepest = std::min(deepest, c.GetTransform().Position().y - half);
        }
        return deepest;
    }
};

TEST_F(SpeculativeContactTest, AFastBodyLandingEndFirstStopsAtTheGround) {
    Ground();
    struct Case {
        const char* name;
        CollisionDetectionMode mode;
        bool box;
        float worstDepth;  // below y = 0
    };
    // An upright capsule and a box falling at 7 m/s travel 14 cm a step: without speculation the first
    // step in contact carries them most of that into the ground.
    for (Case c : {Case{"capsule speculative", CollisionDetectionMode::ContinuousSpeculative, false, 0.01f},
                   Case{"box speculative", CollisionDetectionMode::ContinuousSpeculative, true, 0.01f},
                   Case{"capsule discrete", CollisionDetectionMode::Discrete, false, 1.0f}}) {
        SCOPED_TRACE(c.name);
        GameObject& go = GameObject::Create("Faller");
        Collider* collider;
        float half;
        if (c.box) {
            auto& box = go.AddComponent<BoxCollider>();
            box.m_size = {0.3f, 0.6f, 0.2f};
            collider = &box;
            half = 0.3f;
        } else {
            auto& capsule = go.AddComponent<CapsuleCollider>();
            capsule.m_radius = 0.08f;
            capsule.m_height = 0.5f;
            collider = &capsule;
            half = 0.25f;
        }
        // Its lower end starts 0.5 m up: four steps later it is 10 cm below the top of the ground.
        go.GetTransform().SetPosition({0, half + 0.5f, 0});
        auto& body = go.AddComponent<Rigidbody>();
        body.m_collisionDetectionMode = c.mode;
        body.SetVelocity({0, -7, 0});
        float deepest = DeepestOver(*collider, half, 10);
        EXPECT_GT(deepest, -c.worstDepth);
        if (c.mode == CollisionDetectionMode::Discrete) {
            EXPECT_LT(deepest, -0.03f) << "the case the mode is for";
        } else {
            EXPECT_NEAR(go.GetTransform().Position().y, half, 0.02f) << "resting on the ground";
        }
        Destroy(go);
        Steps(1);
    }
}

TEST_F(SpeculativeContactTest, ContactEntersOnlyOnceTheBodyTouches) {
    Ground();
    GameObject& go = DynamicBox("Faller", {0, 0.6f, 0}, Vec3(0.2f));
    auto& recorder = go.AddComponent<test::HookRecorder>();
    auto& body = *go.GetComponent<Rigidbody>();
    body.m_collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    body.SetVelocity({0, -4, 0});
    // 0.5 m to go at 4 m/s and more: the gap is inside the speculative range for a few steps first.
    for (int i = 0; i < 12 && recorder.Count("contact enter") == 0; ++i) {
        float gap = go.GetTransform().Position().y - 0.1f;
        Steps(1);
        if (recorder.Count("contact enter") == 0) continue;
        EXPECT_LT(go.GetTransform().Position().y - 0.1f, 0.03f) << "entered with a gap of " << gap;
    }
    EXPECT_EQ(recorder.Count("contact enter"), 1);
}

}  // namespace

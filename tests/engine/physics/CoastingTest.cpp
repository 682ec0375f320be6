// Bodies that fly without spin are moved outside Bullet's integration: their flight, their turning once
// something spins them, and their contacts must be what Bullet's own integration gives.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class CoastingTest : public test::PhysicsTest {
  protected:
    /// A 0.2 m box flying without gravity.
    Rigidbody& Dart(Vec3 position, Quat rotation, Vec3 velocity) {
        GameObject& go = DynamicBox("Dart", position, Vec3(0.2f), 0.15f);
        go.GetTransform().SetRotation(rotation);
        auto* body = go.GetComponent<Rigidbody>();
        body->m_useGravity = false;
        body->m_angularDrag = 0;
        body->SetVelocity(velocity);
        return *body;
    }
};

TEST_F(CoastingTest, StraightFlightMovesByVelocityAndKeepsItsRotation) {
    const Quat turned = Euler(0, 30, 10);
    const Vec3 velocity(1, 0.5f, 3);
    Rigidbody& body = Dart({0, 2, 0}, turned, velocity);
    Steps(25);  // 0.5 s
    const Transform& t = body.GetTransform();
    Vec3 expected = Vec3(0, 2, 0) + velocity * (25 * kStep);
    EXPECT_NEAR(glm::length(t.Position() - expected), 0.0f, 1e-4f);
    EXPECT_GT(std::fabs(glm::dot(t.Rotation(), turned)), 1.0f - 1e-6f);
    EXPECT_EQ(body.Velocity(), velocity);
    EXPECT_EQ(body.AngularVelocity(), Vec3(0));
}

TEST_F(CoastingTest, SpinGivenInFlightTurnsTheBody) {
    Rigidbody& body = Dart({0, 2, 0}, Quat(1, 0, 0, 0), {0, 0, 2});
    Steps(3);
    body.SetAngularVelocity({0, kPi, 0});  // half a turn a second
    Steps(25);
    EXPECT_NEAR(body.GetTransform().Position().z, 2 * 28 * kStep, 1e-3f);
    EXPECT_NEAR(Angle(body.GetTransform().Rotation(), Euler(0, 90, 0)), 0.0f, 1.0f);
}

// Hit off its centre, a coasting body is stopped, reported and set turning by the same contact.
TEST_F(CoastingTest, GlancingHitIsReportedAndSetsTheBodyTurning) {
    StaticBox("Wall", {0.2f, 2, 1}, {0.4f, 1, 0.2f});
    Rigidbody& body = Dart({0, 2, 0}, Quat(1, 0, 0, 0), {0, 0, 4});
    auto& hooks = body.GetGameObject().AddComponent<test::HookRecorder>();
    Steps(15);
    ASSERT_EQ(hooks.Count("contact enter"), 1);
    EXPECT_EQ(hooks.First("contact enter")->other, "Wall");
    EXPECT_LT(body.GetTransform().Position().z, 1.0f);
    EXPECT_GT(glm::length(body.AngularVelocity()), 0.1f);
    EXPECT_GT(Angle(body.GetTransform().Rotation(), Quat(1, 0, 0, 0)), 2.0f);
}

}  // namespace

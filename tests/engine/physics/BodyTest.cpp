#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class BodyTest : public test::PhysicsTest {};

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first use of the module: a ground, a box dropped on it, and the box at rest on top.
TEST_F(BodyTest, BoxDroppedOnPlaneComesToRestOnIt) {
    Ground();
    GameObject& box = DynamicBox("Box", {0, 2, 0});
    box.GetTransform().SetRotation(Euler(0, 30, 0));
    auto* body = box.GetComponent<Rigidbody>();

    Steps(150);  // 3 s
    Vec3 p = box.GetTransform().Position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_LT(glm::length(body->Velocity()), 0.05f);
    EXPECT_NEAR(Angle(box.GetTransform().Rotation(), Euler(0, 30, 0)), 0.0f, 1.0f);
    Steps(100);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
    Physics::SetGravity(Vec3(0));
    struct Case {
        ForceMode mode;
        float expected;  // x velocity after one step, for 10 units on a 2 kg body
    };
    const Case cases[] = {{ForceMode::Force, 10.0f / 2 * kStep},
                          {ForceMode::Acceleration, 10.0f * kStep},
                          {ForceMode::Impulse, 10.0f / 2},
                          {ForceMode::VelocityChange, 10.0f}};
    for (const Case& c : cases) {
        GameObject& go = DynamicBox("Box", {0, 0, 0}, Vec3(1), 2.0f);
        auto* body = go.GetComponent<Rigidbody>();
        body->AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(body->Velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        Destroy(go);
        Steps(1);
    }
}

TEST_F(BodyTest, TorqueModesAndRelativeTorqueSpinAboutTheRightAxis) {
    Physics::SetGravity(Vec3(0));
    GameObject& go = DynamicBox("Box", {0, 0, 0});
    auto* body = go.GetComponent<Rigidbody>();
    body->m_angularDrag = 0;
    body->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(body->AngularVelocity().y, 2.0f, 1e-4f);
    body->SetAngularVelocity(Vec3(0));
    // The box is turned 90 degrees about Z: its local X is world Y.
    body->Teleport({0, 0, 0}, Euler(0, 0, 90));
    body->AddRelativeTorque({3, 0, 0}, ForceMode::VelocityChange);
    Vec3 w = body->AngularVelocity();
    EXPECT_NEAR(std::fabs(w.y), 3.0f, 1e-3f);
    EXPECT_NEAR(w.x, 0.0f, 1e-3f);
    // A unit cube of 1 kg has inertia 1/6 about each axis: an impulse of 1/6 gives 1 rad/s.
    body->SetAngularVelocity(Vec3(0));
    body->AddTorque({0, 0, 1.0f / 6.0f}, ForceMode::Impulse);
    EXPECT_NEAR(body->AngularVelocity().z, 1.0f, 0.02f);
}

TEST_F(BodyTest, KinematicSwitchAtRunTimeStopsAndResumesSimulation) {
    GameObject& go = DynamicBox("Box", {0, 10, 0});
    auto* body = go.GetComponent<Rigidbody>();
    Steps(10);
    float falling = go.GetTransform().Position().y;
    EXPECT_LT(falling, 10.0f);

    body->SetKinematic(true);
    Steps(10);
    EXPECT_FLOAT_EQ(go.GetTransform().Position().y, falling);

    // Kinematic bodies go where they are moved.
    body->MovePosition({1, falling, 0});
    Steps(1);
    EXPECT_NEAR(go.GetTransform().Position().x, 1.0f, 1e-5f);

    body->m_isKinematic = false;  // the field alone applies at the next step
    Steps(10);
    EXPECT_LT(go.GetTransform().Position().y, falling - 0.05f);
}

TEST_F(BodyTest, GravityCanBeSwitchedOffPerBody) {
    GameObject& a = DynamicBox("A", {0, 10, 0});
    GameObject& b = DynamicBox("B", {5, 10, 0});
    b.GetComponent<Rigidbody>()->m_useGravity = false;
    Steps(25);
    EXPECT_LT(a.GetTransform().Position().y, 9.0f);
    EXPECT_FLOAT_EQ(b.GetTransform().Position().y, 10.0f);
}

TEST_F(BodyTest, DragSlowsABody) {
    Physics::SetGravity(Vec3(0));
    GameObject& go = DynamicBox("Box", {0, 0, 0});
    auto* body = go.GetComponent<Rigidbody>();
    body->m_drag = 1.0f;
    body->SetVelocity({10, 0, 0});
    Steps(50);
    // v = 10 / (1 + 0.02)^50
    EXPECT_NEAR(body->Velocity().x, 10.0f / std::pow(1.02f, 50.0f), 0.01f);
}

TEST_F(BodyTest, MovingTheTransformOfADynamicBodyTeleportsIt) {
    Physics::SetGravity(Vec3(0));
    GameObject& go = DynamicBox("Box", {0, 0, 0});
    auto* body = go.GetComponent<Rigidbody>();
    body->SetVelocity({1, 0, 0});
    Steps(1);
    go.GetTransform().SetPosition({10, 5, 0});
    Steps(1);
    Vec3 p = go.GetTransform().Position();
    EXPECT_NEAR(p.x, 10.0f + 1.0f * kStep, 1e-4f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-5f);  // a teleport keeps the velocity
    EXPECT_NEAR(body->Position().x, p.x, 1e-5f);
}

TEST_F(BodyTest, TimeScaleZeroStopsPhysicsAndHalfScaleHalvesTheStep) {
    GameObject& go = DynamicBox("Box", {0, 100, 0});
    auto* body = go.GetComponent<Rigidbody>();
    Steps(10);
    float v = body->Velocity().y;
    Vec3 p = go.GetTransform().Position();

    Time::SetTimeScale(0);
    Steps(20);
    EXPECT_EQ(go.GetTransform().Position(), p);
    EXPECT_FLOAT_EQ(body->Velocity().y, v);

    // Slow motion as the game sets it: half the time scale, half the physics interval. Each frame of
    // 0.02 s is still one step, of 0.01 s, so gravity adds half as much velocity per frame.
    Time::SetTimeScale(0.5f);
    Time::SetFixedDeltaTime(0.01f);
    Steps(10);
    EXPECT_NEAR(body->Velocity().y - v, -9.81f * 0.01f * 10, 1e-3f);
    float slow = body->Velocity().y;
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.02f);
    Steps(10);
    EXPECT_NEAR(body->Velocity().y - slow, -9.81f * 0.02f * 10, 1e-3f);
}

TEST_F(BodyTest, ZeroIntervalDoesNotAdvance) {
    GameObject& go = DynamicBox("Box", {0, 10, 0});
    Time::SetFixedDeltaTime(0);
    Steps(10);
    EXPECT_FLOAT_EQ(go.GetTransform().Position().y, 10.0f);
    EXPECT_EQ(world().Stats().steps, 0);
}

TEST_F(BodyTest, CollidersOnTheObjectAndItsChildrenFormOneBody) {
    Physics::SetGravity(Vec3(0));
    GameObject& root = GameObject::Create("Root");
    root.AddComponent<Rigidbody>().m_mass = 4;
    // Two equal boxes at x = 1 and x = 3 in children: the centre of mass sits between them.
    for (float x : {1.0f, 3.0f}) {
        GameObject& part = GameObject::Create("Part", root.GetTransform());
        part.GetTransform().SetLocalPosition({x, 0, 0});
        part.AddComponent<BoxCollider>();
    }
    // A grandchild with a body of its own is a separate body.
    GameObject& loose = GameObject::Create("Loose", root.GetTransform());
    loose.GetTransform().SetLocalPosition({-5, 0, 0});
    loose.AddComponent<BoxCollider>();
    loose.AddComponent<Rigidbody>();

    auto* body = root.GetComponent<Rigidbody>();
    EXPECT_NEAR(body->CenterOfMass().x, 2.0f, 1e-4f);
    for (auto* c : root.GetComponentsInChildren<BoxCollider>())
        EXPECT_EQ(c->AttachedRigidbody(),
                  &c->GetGameObject() == &loose ? loose.GetComponent<Rigidbody>() : body);

    // Spinning about the centre of mass leaves it in place.
    body->m_angularDrag = 0;
    body->SetAngularVelocity({0, 1, 0});
    Steps(25);
    EXPECT_NEAR(body->WorldCenterOfMass().x, 2.0f, 1e-3f);
    EXPECT_NEAR(root.GetTransform().Position().x, 2.0f - 2.0f * std::cos(0.5f), 2e-3f);

    // Removing the body leaves its colliders as body-less ones that stay where they are.
    Destroy(*body);
    Steps(2);
    EXPECT_EQ(root.GetComponentInChildren<BoxCollider>()->AttachedRigidbody(), nullptr);
}

TEST_F(BodyTest, ScaleChangesApplyDownToNearZero) {
    Ground();
    GameObject& go = DynamicBox("Box", {0, 0.5f, 0});
    auto* box = go.GetComponent<BoxCollider>();
    Steps(5);
    EXPECT_NEAR(box->GetBounds().Size().x, 1.0f, 0.05f);

    go.GetTransform().SetLocalScale(Vec3(0.5f));
    Steps(30);
    EXPECT_NEAR(box->GetBounds().Size().x, 0.5f, 0.05f);
    EXPECT_NEAR(go.GetTransform().Position().y, 0.25f, 0.03f);  // settled on its smaller self

    for (float s : {0.01f, 1e-4f, 0.0f}) {
        go.GetTransform().SetLocalScale(Vec3(s));
        Steps(5);
        EXPECT_TRUE(Finite(go.GetTransform().Position())) << s;
        EXPECT_LE(box->GetBounds().Size().x, std::max(s, 1e-3f) + 0.05f) << s;
    }
}

TEST_F(BodyTest, CapsuleAndSphereCollidersRestAtTheirSize) {
    Ground();
    GameObject& capsule = GameObject::Create("Capsule");
    capsule.GetTransform().SetPosition({0, 3, 0});
    auto& cap = capsule.AddComponent<CapsuleCollider>();
    cap.m_direction = 0;  // lying along X, so it cannot topple
    capsule.AddComponent<Rigidbody>();
    GameObject& ball = GameObject::Create("Ball");
    ball.GetTransform().SetPosition({5, 3, 0});
    ball.GetTransform().SetLocalScale(Vec3(2));
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    Steps(150);
    EXPECT_NEAR(capsule.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.02f);
}

TEST_F(BodyTest, SecondRigidbodyOnAnObjectIsRejected) {
    GameObject& go = DynamicBox("Box", {0, 0, 0});
    LogCapture log;
    auto& extra = go.AddComponent<Rigidbody>();
    EXPECT_FALSE(extra.Id());
    EXPECT_TRUE(log.Contains("already has a Rigidbody"));
    Steps(2);
    EXPECT_EQ(world().Stats().bodies, 1);
}

}  // namespace

/*
 * Takes a rope through hanging, cutting, resetting and winching, and checks the spring joint, the
 * load's body and the drawn line that the controller steers. Each test builds an anchor with the
 * joint, a load with a body, and a rope object that refers to both. It then sets a field or calls
 * a method, steps frames, and reads the result from those objects. Frame counts stand for time
 * here, 50 to the second, so they are chosen against fall distances and the reconnection delay.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/LineRenderer.h"
#include "kit/rope/RopeController.h"

using namespace engine;
using kit::RopeController;
using kit::RopeControllerState;

namespace {

// Frames of 0.02 s, each one physics step: the game's step.
class RopeControllerTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 0.02f;
    static constexpr float kAnchorY = 10.0f;

    RopeControllerTest() : runtime(RuntimeOptions{kStep, nullptr}) {
        Physics::SetGravity({0, -9.81f, 0});
        runtime.Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    /// A rope of `length` with its load hanging at rest length below a fixed anchor.
    RopeController& Rope(float length) {
        GameObject& anchor = GameObject::Create("Anchor");
        anchor.GetTransform().SetPosition({0, kAnchorY, 0});
        anchor.AddComponent<SpringJoint>();
        GameObject& load = GameObject::Create("Load");
        // The load starts exactly one rope length down, so the spring begins unstretched and any
        // later drop is stretch. This must be placed before the first frame, whose pose is the one
        // a reset returns to.
        load.GetTransform().SetPosition({0, kAnchorY - length, 0});
        load.AddComponent<BoxCollider>().m_size = Vec3(0.5f);
        load.AddComponent<Rigidbody>();
        GameObject& ropeObject = GameObject::Create("Rope");
        // Overwritten by each call, so it refers to the newest rope only.
        line = &ropeObject.AddComponent<LineRenderer>();
        auto& rope = ropeObject.AddComponent<RopeController>();
        rope.whatTheRopeIsConnectedTo = &anchor;
        rope.whatIsHangingFromTheRope = &load;
        rope.m_ropeLength = length;
        anchor.GetComponent<SpringJoint>()->m_connectedBody = load.GetComponent<Rigidbody>();
        return rope;
    }
    Vec3 LoadPos(RopeController& rope) { return rope.whatIsHangingFromTheRope->GetTransform().Position(); }
    Rigidbody& Body(RopeController& rope) {
        return *rope.whatIsHangingFromTheRope->GetComponent<Rigidbody>();
    }

    Runtime runtime;
    LineRenderer* line = nullptr;
};

TEST_F(RopeControllerTest, HoldsTheLoadAtRestJustBelowItsLength) {
    for (float length : {1.0f, 5.0f}) {
        SCOPED_TRACE(length);
        RopeController& rope = Rope(length);
        // Five seconds, enough for the bounce to die down below 1 mm/s.
        Frames(250);
        EXPECT_EQ(rope.State(), RopeControllerState::Connected);
        // Nothing in the fixture sets a mass, so the 100 comes from the controller.
        EXPECT_FLOAT_EQ(Body(rope).m_mass, 100.0f);
        // The spring gives 1 cm under load and rope together; the load alone stretches it a little less.
        float stretch = (kAnchorY - length) - LoadPos(rope).y;
        // The spring is tuned for 100 plus about 9.74 per metre of rope, but only the load pulls
        // on it. At 1 m that gives 100 / 109.74 of 1 cm, about 0.91 cm; at 5 m, 100 / 148.69,
        // about 0.67 cm.
        EXPECT_GT(stretch, 0.0f);
        EXPECT_LT(stretch, 0.011f);
        EXPECT_LT(glm::length(Body(rope).Velocity()), 1e-3f);
        auto* joint = rope.whatTheRopeIsConnectedTo->GetComponent<SpringJoint>();
        EXPECT_FLOAT_EQ(joint->m_maxDistance, length);
        EXPECT_FLOAT_EQ(joint->m_damper, 0.8f * joint->m_spring);
        // Drawn from the anchor to the load in 11 points.
        ASSERT_EQ(rope.RopeSections().size(), 11u);
        EXPECT_EQ(rope.RopeSections().front(), Vec3(0, kAnchorY, 0));
        EXPECT_EQ(line->PositionCount(), 11);
        EXPECT_FLOAT_EQ(line->m_startWidth, 0.2f);
        // The next round hangs its rope from the same point, so all three objects of this one have
        // to go first.
        Destroy(*rope.whatTheRopeIsConnectedTo);
        Destroy(*rope.whatIsHangingFromTheRope);
        Destroy(rope.GetGameObject());
        Frames(1);
    }
}

TEST_F(RopeControllerTest, CuttingDropsTheLoadAndResettingHangsItBack) {
    RopeController& rope = Rope(2.0f);
    Frames(100);
    Vec3 hanging = LoadPos(rope);

    rope.CutRope();
    Frames(25);  // half a second of free fall
    EXPECT_EQ(rope.State(), RopeControllerState::Cut);
    EXPECT_FALSE(line->Enabled());
    // Free fall for 0.5 s covers about 1.23 m, so a load that is still held can't pass.
    EXPECT_LT(LoadPos(rope).y, hanging.y - 1.0f);

    rope.ResetToStart();
    EXPECT_EQ(rope.State(), RopeControllerState::Resetting);
    EXPECT_EQ(LoadPos(rope), Vec3(0, kAnchorY - 2.0f, 0));  // the first-frame pose, not where it fell
    // Without this the load would bring its falling speed, about 4.9 m/s, into the new connection.
    EXPECT_EQ(Body(rope).Velocity(), Vec3(0));
    Frames(4);  // 0.08 s: past the reconnection delay
    EXPECT_EQ(rope.State(), RopeControllerState::Connected);
    EXPECT_TRUE(line->Enabled());
    Frames(150);
    EXPECT_NEAR(LoadPos(rope).y, hanging.y, 2e-3f);
}

TEST_F(RopeControllerTest, ACutDuringTheResetDelayCancelsTheReconnection) {
    RopeController& rope = Rope(2.0f);
    Frames(10);
    rope.ResetToStart();
    // One frame, 0.02 s, is still inside the delay. The 25 frames after the cut are far past it,
    // so a reconnection left waiting would have caught the load by then.
    Frames(1);
    rope.CutRope();
    Frames(25);
    EXPECT_EQ(rope.State(), RopeControllerState::Cut);
    EXPECT_LT(LoadPos(rope).y, kAnchorY - 3.0f);
}

TEST_F(RopeControllerTest, TheWinchIsClampedAndRetunesTheSpring) {
    struct Case {
        float set, expected;
    };
    RopeController& rope = Rope(2.0f);
    rope.m_maxRopeLength = 6.0f;
    Frames(1);
    auto* joint = rope.whatTheRopeIsConnectedTo->GetComponent<SpringJoint>();
    // The limits are the 6 set above and a default minimum of 1, and the clamped value is written
    // back to m_ropeLength.
    for (Case c : {Case{4.0f, 4.0f}, Case{50.0f, 6.0f}, Case{0.2f, 1.0f}}) {
        rope.m_ropeLength = c.set;
        Frames(1);
        EXPECT_FLOAT_EQ(rope.m_ropeLength, c.expected);
        EXPECT_FLOAT_EQ(joint->m_maxDistance, c.expected);
        // A longer rope needs a stiffer spring to keep the same 1 cm: at 6 m, (100 + 58.43) * 9.81
        // / 0.01 is about 155,400.
        EXPECT_FLOAT_EQ(joint->m_spring, (100.0f + c.expected * 0.001256637f * 7750.0f) * 9.81f / 0.01f);
    }
}

}  // namespace

/*
 * Drives the movement components for a counted number of frames or physics steps and compares the
 * transform with values worked out by hand. Components that move per frame are advanced with
 * Frames, those that move per physics step with PhysicsSteps, which runs one ordinary frame first
 * and then exactly the steps asked for. The tests change the time scale, destroy a pivot or move a
 * parent between those calls to see how the component reacts.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "kit/behaviours/BasicRotator.h"
#include "kit/behaviours/BasicTranslator.h"
#include "kit/behaviours/FakeChild.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/behaviours/ObjectToNormalPlacer.h"
#include "kit/behaviours/OnlyActiveInDebug.h"
#include "kit/behaviours/OrbitMovement.h"

using namespace engine;
using kittest::ExpectNear;

namespace {

using MotionTest = kittest::FrameTest;

TEST_F(MotionTest, BasicRotatorTurnsByRateTimesTimeInItsTimeBase) {
    struct Case {
        bool unscaled, physics;
        float timeScale, expectedYaw;
    };
    // The rate is left at its default, which the expected values put at 90 degrees per second
    // about y. Sixty frames of 1/60 s at time scale 0.5 make half a second of scaled time, hence
    // 45 degrees.
    Case cases[] = {
        {false, false, 1.0f, 90.0f},
        {false, false, 0.5f, 45.0f},
        {true, false, 0.0f, 90.0f},  // unscaled keeps turning at pause
        {false, true, 1.0f, 90.0f},  // physics step
    };
    for (const Case& c : cases) {
        Time::SetTimeScale(c.timeScale);
        GameObject& go = GameObject::Create("spin");
        auto& r = go.AddComponent<kit::BasicRotator>();
        r.m_useUnscaledTime = c.unscaled;
        r.m_usePhysicsStep = c.physics;
        if (c.physics)
            PhysicsSteps(60);
        else
            Frames(60);  // one second
        float yaw = DeltaAngle(0.0f, go.GetTransform().EulerAngles().y);
        // One frame more or less is 90 / 60 = 1.5 degrees, so the tolerance of 2 absorbs it.
        EXPECT_NEAR(yaw, c.expectedYaw, 2.0f) << c.unscaled << c.physics << c.timeScale;
        Destroy(go);
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(MotionTest, BasicRotatorWorldSpaceTurnsAboutTheWorldAxis) {
    GameObject& go = GameObject::Create("spin");
    go.GetTransform().SetRotation(Euler(0, 0, 90));  // own y now points along world -x
    auto& r = go.AddComponent<kit::BasicRotator>();
    r.m_anglesPerSecond = Vec3(0, 90, 0);
    r.m_space = Space::World;
    Frames(61);
    // The object's up starts along world -x and a quarter turn about world y takes it to +z.
    // Turning about its own y would leave up where it was, so this tells the two spaces apart. One
    // extra frame shifts a unit vector by about 0.026, inside the tolerance.
    ExpectNear(go.GetTransform().Up(), AngleAxis(90, kUp) * (Euler(0, 0, 90) * kUp), 0.05f);
}

TEST_F(MotionTest, OrbitMovementCirclesThePivotAboutTheWorldAxis) {
    GameObject& pivot = GameObject::Create("pivot");
    pivot.GetTransform().SetPosition(Vec3(1, 0, 1));
    GameObject& go = GameObject::Create("moon");
    go.GetTransform().SetPosition(Vec3(3, 0, 1));
    auto& orbit = go.AddComponent<kit::OrbitMovement>();
    orbit.m_pivot.Reset(&pivot);
    orbit.m_speed = 90.0f;
    // One second at 90 degrees per second is a quarter turn: the offset from the pivot goes from
    // (2, 0, 0) to (0, 0, -2), which added to (1, 0, 1) gives (1, 0, -1).
    Frames(60);
    // 90 degrees about +Y (left-handed): +X turns to -Z.
    ExpectNear(go.GetTransform().Position(), Vec3(1, 0, -1), 0.05f);
    Destroy(pivot);
    Frames(1);  // the pivot goes at the end of this frame
    // Measured only once the pivot is gone, since the orbit may still move during the frame in
    // which it is destroyed.
    Vec3 stopped = go.GetTransform().Position();
    Frames(2);
    ExpectNear(go.GetTransform().Position(), stopped, 1e-6f);
}

TEST_F(MotionTest, FakeChildFollowsItsParentsMovesAndTurns) {
    GameObject& parent = GameObject::Create("parent");
    parent.GetTransform().SetPosition(Vec3(1, 0, 0));
    GameObject& child = GameObject::Create("child");
    child.GetTransform().SetPositionAndRotation(Vec3(1, 0, 2), Euler(0, 30, 0));
    child.GetTransform().SetLocalScale(Vec3(3));  // scale plays no part in the offset
    auto& fake = child.AddComponent<kit::FakeChild>();
    // The offset is taken from both poses at this call, so parent and child must already be
    // placed. The parent moves afterwards without a frame in between, and the child still has to
    // find its old offset.
    fake.SetFakeParent(&parent);

    parent.GetTransform().SetPositionAndRotation(Vec3(5, 1, 0), Euler(0, 90, 0));
    Frames(1);
    // As a real child would: the offset (0, 0, 2) turned by 90 degrees about +Y is (2, 0, 0).
    ExpectNear(child.GetTransform().Position(), Vec3(7, 1, 0));
    // The child's own 30 degrees are kept and the parent's 90 added, giving 120.
    EXPECT_LT(Angle(child.GetTransform().Rotation(), Euler(0, 120, 0)), 0.05f);
}

TEST_F(MotionTest, BasicTranslatorShuttlesThroughItsTargetsAndWraps) {
    GameObject& go = GameObject::Create("mover");
    go.GetTransform().SetLocalPosition(Vec3(10, 0, 0));
    auto& t = go.AddComponent<kit::BasicTranslator>();
    // Targets count from the starting local position here, so (1, 0, 0) means x = 11 and (0, 0, 0)
    // means back to x = 10.
    t.m_targetPositions = {Vec3(1, 0, 0), Vec3(0, 0, 0)};
    t.m_speed = 6.0f;     // 0.1 per step: the first target takes ten steps
    t.m_epsilon = 1e-4f;  // snaps within 0.01 units (epsilon is a squared distance)
    PhysicsSteps(5);
    ExpectNear(go.GetTransform().LocalPosition(), Vec3(10.5f, 0, 0), 1e-3f);
    EXPECT_EQ(t.TargetIndex(), 0);
    PhysicsSteps(5);
    ExpectNear(go.GetTransform().LocalPosition(), Vec3(11, 0, 0), 1e-4f);  // snapped on the target
    EXPECT_EQ(t.TargetIndex(), 1);
    PhysicsSteps(10);
    ExpectNear(go.GetTransform().LocalPosition(), Vec3(10, 0, 0), 1e-4f);
    EXPECT_EQ(t.TargetIndex(), 0);  // back to the first after the last
}

TEST_F(MotionTest, BasicTranslatorSnapsOnOvershootAndStaysOnASingleTarget) {
    GameObject& go = GameObject::Create("mover");
    auto& t = go.AddComponent<kit::BasicTranslator>();
    t.m_targetPositions = {Vec3(0, 0, 1)};
    t.m_localSpace = false;
    t.m_relative = false;
    // Without the clamp the second step would end at z = 1.5. With a single target the index wraps
    // from 0 to 0, and ten further steps must not move the object.
    t.m_speed = 45.0f;  // 0.75 per step: the second step would pass the target
    PhysicsSteps(1);
    ExpectNear(go.GetTransform().Position(), Vec3(0, 0, 0.75f), 1e-5f);
    PhysicsSteps(1);
    ExpectNear(go.GetTransform().Position(), Vec3(0, 0, 1), 1e-5f);
    PhysicsSteps(10);
    ExpectNear(go.GetTransform().Position(), Vec3(0, 0, 1), 1e-5f);
    EXPECT_EQ(t.TargetIndex(), 0);
}

TEST_F(MotionTest, BasicTranslatorWrapsAStartIndexOutsideItsTargets) {
    GameObject& go = GameObject::Create("mover");
    auto& t = go.AddComponent<kit::BasicTranslator>();
    t.m_targetPositions = {Vec3(1, 0, 0), Vec3(0, 1, 0)};
    // With two targets, 3 wraps to 3 % 2 = 1, the target along +y, which is why a positive y
    // proves the choice.
    t.m_startIndex = 3;
    // Capturing must begin before the steps, because the message appears while they run.
    LogCapture log;
    PhysicsSteps(1);
    EXPECT_TRUE(log.Contains("start index 3 is outside its 2 targets"));
    EXPECT_GT(go.GetTransform().LocalPosition().y, 0.0f);  // heading for target 1
}

TEST_F(MotionTest, AuthoringOnlyObjectsAreGoneAtOnce) {
    GameObject& a = GameObject::Create("debug");
    GameObject& b = GameObject::Create("editor");
    GameObject& keep = GameObject::Create("keep");
    a.AddComponent<kit::OnlyActiveInDebug>();
    b.AddComponent<kit::OnlyActiveInEditor>();
    keep.AddComponent<kit::ObjectToNormalPlacer>();
    EXPECT_FALSE(a.ActiveInHierarchy());
    EXPECT_FALSE(b.ActiveInHierarchy());
    // A Ref turns false once its object is destroyed, so it can be tested after the frame, when
    // the plain references may no longer be used. Deactivation shows at once, destruction only
    // after a frame.
    Ref<GameObject> ra(a), rb(b), rk(keep);
    Frames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_TRUE(rk);
}

}  // namespace

/*
 * Drives a Sword component one frame at a time with injected pointer events and checks the state
 * it leaves: targets, smoothed points, transform, trails and colliders. The fixture holds the
 * runtime, a camera, a LevelManager and an editable configuration installed as the global
 * override, so a test tunes `data` and the sword works from those values. An event goes into
 * Input, one runtime step follows, and the expectations then read the components' public members.
 * Most tests start play through MakeSword before sending input, and the expected numbers are
 * worked out from pixels, factors and a fixed 1/60 s frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/sword/Sword.h"
#include "game/sword/SwordColliderScaler.h"
#include "game/sword/SwordInputEnabler.h"

using namespace engine;
using namespace game;

namespace {

// Serves both as the runtime's step and as dt in the smoothing formula below; the worked
// expectations hold only while the two agree.
constexpr float kDt = 1.0f / 60.0f;

// Gives each test its own runtime, scene and configuration. Input and the configuration override
// are global, so the constructor sets them up and the destructor puts them back.
class SwordTest : public ::testing::Test {
  protected:
    SwordTest() : runtime(RuntimeOptions{kDt, nullptr}) {
        data.m_swordDataArray = {SwordData{}};
        data.m_weaponDataArray = {WeaponData{"Sword", "", true, 0, 1, false}};
        // Hands over a pointer to the member, so what a test later writes into `data` takes effect
        // without installing it again.
        SetSlicingDataOverride(&data);
        Input::Reset();
        // The centre is therefore (640, 360), the origin from which the pointer positions in the
        // tests are chosen.
        Input::SetScreenSize({1280, 720});
        GameObject& cam = GameObject::Create("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        GameObject& levelObject = GameObject::Create("Level");
        level = &levelObject.AddComponent<LevelManager>();
    }
    ~SwordTest() override {
        // This body runs before the members are destroyed, and `data` goes before `runtime`
        // because it is declared later. The override has to be dropped here, or it would point at
        // a dead object while the runtime is torn down.
        SetSlicingDataOverride(nullptr);
        Input::Reset();
    }
    /// The level in play and the sword on its first frame.
    Sword& MakeSword() {
        GameObject& go = GameObject::Create("Sword");
        Sword& s = go.AddComponent<Sword>();
        GameObject& mesh = GameObject::Create("Mesh", go.GetTransform());
        s.m_mesh.Reset(&mesh);
        // Runs while the level still waits, so the sword's first frame is over before play starts
        // and the test's first pointer event meets a sword already in play.
        Frame();
        level->StartGameplay();
        return s;
    }
    void Frame() {
        Input::NewFrame();
        runtime.Step();
    }
    void Pointer(Vec2 p, PointerPhase phase) {
        // The event goes in ahead of Frame, so the step inside Frame is the one that sees it. One
        // call is exactly one frame, which the timing tests count on.
        Input::InjectPointer(p, phase);
        Frame();
    }

    Runtime runtime;
    GameManagerData data;
    LevelManager* level = nullptr;
};

// One step of critically damped smoothing from rest, written out: omega = 2 / T, x = omega dt,
// e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3), temp = omega (current - target) dt,
// result = target + ((current - target) + temp) e.
float DampedStepFromRest(float target, float smoothTime) {
    float omega = 2.0f / smoothTime, x = omega * kDt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Starting from 0 with no velocity, the difference is just -target. The result is proportional
    // to the target, so the far point, with twice the target, is expected to move twice as far:
    // 8.8918 against 4.4459.
    float change = -target;
    float temp = omega * change * kDt;
    return target + (change + temp) * e;
}

TEST_F(SwordTest, ASwipeMovesEachTargetByItsFactorAndThePointsFollowWithSmoothing) {
    struct Case {
        bool useLerp;
        float expectedNear, expectedFar;  // after the frame of a 100 px swipe to the right
    };
    // Lerp: 100 px x clamp01(10 / 60) and 200 px x the same. Damped: the formula above, T = 0.1 s.
    const Case cases[] = {{true, 100.0f / 6.0f, 200.0f / 6.0f}, {false, 4.4459f, 8.8918f}};
    // Ties the literal in the table to the formula: omega = 20, x = 1/3, e = 0.7167, so 100 -
    // 133.33 x 0.7167 = 4.446.
    EXPECT_NEAR(DampedStepFromRest(100, 0.1f), 4.4459f, 1e-3f);
    for (const Case& c : cases) {
        data.m_swordDataArray[0].m_useLerp = c.useLerp;
        Sword& sword = MakeSword();
        Pointer({640, 360}, PointerPhase::Down);
        EXPECT_EQ(sword.m_mouseDelta, Vec2(0)) << "the first frame of a touch moves nothing";
        Pointer({740, 360}, PointerPhase::Move);
        EXPECT_EQ(sword.m_pos2D_near_target, Vec2(100, 0));
        EXPECT_EQ(sword.m_pos2D_far_target, Vec2(200, 0));
        EXPECT_NEAR(sword.m_pos2D_near.x, c.expectedNear, 1e-3f) << "lerp=" << c.useLerp;
        EXPECT_NEAR(sword.m_pos2D_far.x, c.expectedFar, 1e-3f) << "lerp=" << c.useLerp;
        EXPECT_FLOAT_EQ(sword.m_pos2D_near.y, 0);
        // The hilt sits at its depth in front of the camera and the blade points at the tip.
        Vec3 hilt = sword.GetTransform().Position();
        EXPECT_NEAR(hilt.z, data.m_swordDataArray[0].m_posZNear, 1e-4f);
        EXPECT_GT(sword.GetTransform().Forward().z, 0.5f);
        Pointer({740, 360}, PointerPhase::Up);
        // Each case builds its own sword, whose points start from zero. The frame after Destroy
        // lets the old one go before the next is made.
        Destroy(sword.GetGameObject());
        Frame();
    }
}

TEST_F(SwordTest, TargetsAndPointsStayInsideTheirCircles) {
    Sword& sword = MakeSword();
    // Strokes to the right, each restarting at the left edge: without the clamp the targets would run off.
    for (int stroke = 0; stroke < 4; ++stroke) {
        // The new touch only sets a reference, so the jump back from x = 1250 to x = 50 does not
        // undo the stroke before it.
        Pointer({50, 360}, PointerPhase::Down);
        for (float x = 250; x <= 1250; x += 200) Pointer({x, 700}, PointerPhase::Move);
        Pointer({1250, 700}, PointerPhase::Up);
    }
    const SwordData& d = data.m_swordDataArray[0];
    float nearRadius = d.m_maxDistance2D * d.m_factorNear, farRadius = d.m_maxDistance2D * d.m_factorFar;
    // Equality for the targets shows that the strokes really reached the limit. The points lag
    // behind through smoothing, so they only have to stay within it.
    EXPECT_NEAR(glm::length(sword.m_pos2D_near_target), nearRadius, 1e-2f);
    EXPECT_NEAR(glm::length(sword.m_pos2D_far_target), farRadius, 1e-2f);
    EXPECT_LE(glm::length(sword.m_pos2D_near), nearRadius + 1e-2f);
    EXPECT_LE(glm::length(sword.m_pos2D_far), farRadius + 1e-2f);
}

TEST_F(SwordTest, LeavingTheScreenBreaksTrackingSoReenteringDoesNotJump) {
    Sword& sword = MakeSword();
    Pointer({600, 300}, PointerPhase::Down);
    Pointer({650, 300}, PointerPhase::Move);
    EXPECT_EQ(sword.m_mouseDelta, Vec2(50, 0));
    // x = -20 is off the screen. Neither this frame nor the one that comes back in may yield a
    // delta; otherwise the blade would leap from 650 to 900. The return acts like a new touch, and
    // the next move counts again, giving 10 px.
    Pointer({-20, 300}, PointerPhase::Move);
    EXPECT_EQ(sword.m_mouseDelta, Vec2(0));
    Pointer({900, 500}, PointerPhase::Move);
    EXPECT_EQ(sword.m_mouseDelta, Vec2(0));
    Pointer({910, 500}, PointerPhase::Move);
    EXPECT_EQ(sword.m_mouseDelta, Vec2(10, 0));
}

TEST_F(SwordTest, RepositionOnInputDownJumpsThePointsToTheFinger) {
    data.m_swordDataArray[0].m_repositionOnInputDown = true;
    Sword& sword = MakeSword();
    Pointer({900, 500}, PointerPhase::Down);
    // Offset from the screen centre: 900 - 640 = 260 and 500 - 360 = 140. Both targets get it
    // unscaled, without the near and far factors that apply to a swipe.
    EXPECT_EQ(sword.m_pos2D_near_target, Vec2(260, 140));
    EXPECT_EQ(sword.m_pos2D_far_target, Vec2(260, 140));
    EXPECT_EQ(sword.m_pos2D_near, Vec2(260, 140)) << "the point jumps with no smoothing";
}

TEST_F(SwordTest, NothingMovesBeforeTheLevelIsInPlay) {
    // Built by hand because MakeSword would start play.
    GameObject& go = GameObject::Create("Sword");
    Sword& sword = go.AddComponent<Sword>();
    Frame();  // the level waits to start
    Pointer({640, 360}, PointerPhase::Down);
    Pointer({740, 360}, PointerPhase::Move);
    EXPECT_TRUE(sword.m_waitForFirstInput);
    EXPECT_EQ(sword.m_pos2D_near_target, Vec2(0));
    level->StartGameplay();
    Pointer({840, 360}, PointerPhase::Move);
    EXPECT_FALSE(sword.m_waitForFirstInput);
    // The 100 px moved while waiting are dropped rather than saved up, so the target is 100 and
    // not 200. The move from 740 to 840 already counts, with no new press needed.
    EXPECT_EQ(sword.m_pos2D_near_target, Vec2(100, 0));
}

TEST_F(SwordTest, InputReturnsAfterTheEnablersDelay) {
    Sword& sword = MakeSword();
    auto& enabler = sword.GetGameObject().AddComponent<SwordInputEnabler>();
    GameObject& bladeCollider = GameObject::Create("BladeCollider", sword.GetTransform());
    auto& handler = bladeCollider.AddComponent<SwordCollisionHandler>();
    enabler.m_swordCollisionHandler.Reset(&handler);
    // Both are switched off by hand, so only the enabler can bring them back. The delay of 0.25 s
    // is 15 frames: 12 frames fall short of it and 18 are past it.
    sword.m_inputEnabled = false;
    handler.SetEnabled(false);
    enabler.EnableInput(0.25f);
    for (int i = 0; i < 12; ++i) Frame();  // 0.2 s
    EXPECT_FALSE(sword.m_inputEnabled);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_TRUE(sword.m_inputEnabled);
    EXPECT_TRUE(handler.Enabled());
}

TEST_F(SwordTest, ColliderScaleLengthensOnlyTheZAxis) {
    data.m_weaponDataArray[0].colliderScale = 1.5f;
    GameObject& go = GameObject::Create("Blade");
    go.GetTransform().SetLocalScale(Vec3(0.2f, 0.3f, 2.0f));
    auto& collider = go.AddComponent<BoxCollider>();
    auto& scaler = GameObject::Create("Scaler").AddComponent<SwordColliderScaler>();
    scaler.m_colliders.emplace_back(&collider);
    Frame();
    Frame();
    // 2.0 x 1.5 = 3.0. Multiplying the current scale again on a later frame would give 4.5, which
    // the check after the extra frame rules out.
    EXPECT_EQ(go.GetTransform().LocalScale(), Vec3(0.2f, 0.3f, 3.0f));
    Frame();
    EXPECT_EQ(go.GetTransform().LocalScale(), Vec3(0.2f, 0.3f, 3.0f))
        << "scaled from the recorded scale, not again";
}

}  // namespace

namespace {

TEST_F(SwordTest, TheBladeFollowsTheFingerDuringPause) {
    Sword& sword = MakeSword();
    // With a scale of 0 the scaled frame time is zero, so smoothing based on it would leave the
    // point at 0.
    Time::SetTimeScale(0);
    Pointer({640, 360}, PointerPhase::Down);
    Pointer({700, 360}, PointerPhase::Move);
    // A second frame on the same pixel adds no delta, but gives the point another step towards its
    // target.
    Pointer({700, 360}, PointerPhase::Move);
    Time::SetTimeScale(1);
    EXPECT_GT(sword.m_pos2D_near.x, 5.0f) << "smoothing runs on unscaled time";
}

TEST_F(SwordTest, TrailsAndCollidersSwitchOffAfterTheirIdleDelays) {
    SwordData& d = data.m_swordDataArray[0];
    d.m_disableTrailRenderersOnIdle = d.m_disableCollidersOnIdle = true;
    // The two delays differ so that one idle stretch can show the trail already off while the
    // collider is still on.
    d.m_disableTrailDelay = 0.1f;
    d.m_disableDelay = 0.3f;
    Sword& sword = MakeSword();
    GameObject& colliderObject = GameObject::Create("BladeCollider", sword.GetTransform());
    sword.m_colliders.emplace_back(&colliderObject.AddComponent<BoxCollider>());
    auto& trail = GameObject::Create("Tip", sword.GetTransform()).AddComponent<TrailRenderer>();
    sword.m_trailRenderers.emplace_back(&trail);

    Pointer({640, 360}, PointerPhase::Down);
    Pointer({660, 360}, PointerPhase::Move);
    EXPECT_TRUE(trail.Enabled());
    EXPECT_TRUE(colliderObject.ActiveSelf());
    Pointer({660, 360}, PointerPhase::Up);
    // The frame that lifts the finger counts too: 1 + 9 frames are 0.167 s, past 0.1 s but short
    // of 0.3 s.
    for (int i = 0; i < 9; ++i) Frame();  // 0.17 s idle
    EXPECT_FALSE(trail.Enabled());
    EXPECT_TRUE(colliderObject.ActiveSelf());
    for (int i = 0; i < 12; ++i) Frame();  // 0.37 s idle
    EXPECT_FALSE(colliderObject.ActiveSelf());
    // A new touch has to bring both back within its own frame, before any movement.
    Pointer({660, 360}, PointerPhase::Down);
    EXPECT_TRUE(trail.Enabled());
    EXPECT_TRUE(colliderObject.ActiveSelf());
}

}  // namespace

namespace {

TEST_F(SwordTest, AnIndexOutsideTheSwordTableIsReportedAndTheSwordStaysPut) {
    Sword& sword = MakeSword();
    // The table has a single entry, so index 3 has no data. The sword must then leave its
    // transform and targets alone even though a valid swipe arrives.
    sword.m_swordDataIndex = 3;
    sword.GetTransform().SetPosition(Vec3(1, 2, 3));
    Pointer({640, 360}, PointerPhase::Down);
    Pointer({740, 360}, PointerPhase::Move);
    EXPECT_EQ(sword.GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(sword.m_pos2D_near_target, Vec2(0));
}

}  // namespace

namespace {

TEST_F(SwordTest, AScreenShareBoundsEachPointToItsEllipseOnTheCurrentScreen) {
    // Half-axes: fraction x factor x half the screen. Far point (factor 2) on 1000 x 500: 250 by 125 px.
    data.m_swordDataArray[0].m_maxDistance2DFraction = 0.25f;
    Input::SetScreenSize({1000, 500});
    Sword& sword = MakeSword();
    struct Case {
        Vec2 swipe;  // far beyond the bounds
        Vec2 nearTarget, farTarget;
    };
    // The near point's half-axes are half the far point's: 125 by 62.5 px. For the diagonal, (d /
    // 125)^2 + (d / 62.5)^2 = 1 gives d = 55.9017.
    const Case cases[] = {
        {{400, 0}, {125, 0}, {250, 0}},
        {{0, -400}, {0, -62.5f}, {0, -125}},
        // A diagonal keeps its direction: scaled back to where it meets the ellipse.
        {{-400, 400}, {-55.9017f, 55.9017f}, {-111.8034f, 111.8034f}},
    };
    for (const Case& c : cases) {
        // Targets carry over from one swipe to the next, so each case starts again from the
        // centre.
        sword.m_pos2D_near_target = sword.m_pos2D_far_target = Vec2(0);
        Pointer({500, 250}, PointerPhase::Down);
        // The vertical and diagonal swipes run off the 500 px high screen, where movement stops
        // counting. The 200 px per axis covered before that already exceed the bounds.
        for (int i = 1; i <= 4; ++i)
            Pointer(Vec2(500, 250) + c.swipe * (0.25f * static_cast<float>(i)), PointerPhase::Move);
        Pointer(Vec2(500, 250) + c.swipe, PointerPhase::Up);
        EXPECT_NEAR(sword.m_pos2D_near_target.x, c.nearTarget.x, 1e-2f);
        EXPECT_NEAR(sword.m_pos2D_near_target.y, c.nearTarget.y, 1e-2f);
        EXPECT_NEAR(sword.m_pos2D_far_target.x, c.farTarget.x, 1e-2f);
        EXPECT_NEAR(sword.m_pos2D_far_target.y, c.farTarget.y, 1e-2f);
    }
}

}  // namespace

namespace {

TEST_F(SwordTest, AnIndexOutsideTheSwordTableIsLoggedOnceNotEveryFrame) {
    Sword& sword = MakeSword();
    LogCapture log;
    sword.m_swordDataIndex = 3;  // the table holds one entry
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(log.Count("Sword Data Index out of Range!"), 1);
    // One frame with a valid index re-arms the report, so the following bad index, this time a
    // negative one, is logged a second time.
    sword.m_swordDataIndex = 0;
    Frame();
    sword.m_swordDataIndex = -1;
    Frame();
    EXPECT_EQ(log.Count("Sword Data Index out of Range!"), 2) << "a fault that comes back is reported again";
}

}  // namespace

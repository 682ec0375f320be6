/*
 * Runs EgoCamera inside a small real level and checks where it looks, when it zooms and how its
 * rig flies. Build assembles level, rider and camera while inactive, wakes them and puts the level
 * into play; the tests then step simulated seconds and compare direction and field of view with
 * expected values. Targets, slow motion and level state are the inputs that vary. Time scale,
 * slicing data and the initial-scene flag are global, so the fixture restores them around each
 * test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/render/Camera.h"
#include "game/camera/EgoCamera.h"
#include "game/config/GameManagerData.h"
#include "game/level/CameraTarget.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"
#include "kit/camera/CameraTransition.h"
#include "kit/camera/SmoothLookAt.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/time/TimeScaleManager.h"

using namespace engine;
using namespace game;

namespace {

// Compares by angle alone, so callers can pass plain differences between two points without
// normalising them.
void ExpectDir(Vec3 a, Vec3 b, float degrees = 1.0f) {
    EXPECT_LT(Angle(a, b), degrees) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << ","
                                    << b.z;
}

/// A level in play on a 0.02 s clock with the gameplay camera at (0, 2, 0), below a rider that faces +X (a
/// path bending right), looking along the rider at first.
class EgoCameraTest : public test::PhysicsTest {
  protected:
    EgoCameraTest() {
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
        // The override points at this fixture's own member, so the destructor has to clear it
        // before data goes away.
        SetSlicingDataOverride(&data);
        kit::CameraTransition::SetInitialScene(true);
    }
    ~EgoCameraTest() override {
        Time::SetTimeScale(1);
        SetSlicingDataOverride(nullptr);
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
        kit::CameraTransition::SetInitialScene(true);
    }

    // The root stays inactive until extra has run, so targets and components added there are
    // configured before anything wakes. The rider and camera already exist by then, which lets
    // extra attach to them. After two steps the level is switched to UserInput, the state these
    // tests treat as play.
    void Build(const std::function<void(GameObject& root)>& extra = nullptr, bool useUnscaled = true) {
        GameObject& root = GameObject::Create("Level");
        root.SetActive(false);
        level = &root.AddComponent<LevelManager>();
        rider = &GameObject::Create("Rider", root.GetTransform());
        // The camera is a child of the rider and has no rotation of its own, so this quarter turn
        // makes it start out looking along +X.
        rider->GetTransform().SetRotation(Euler(0, 90, 0));
        GameObject& cam = GameObject::Create("Camera", rider->GetTransform());
        cam.GetTransform().SetPosition({0, 2, 0});
        camera = &cam.AddComponent<Camera>();
        camera->m_fieldOfView = 80;
        look = &cam.AddComponent<kit::SmoothLookAt>();
        look->m_lerpSpeed = 3;
        ego = &cam.AddComponent<EgoCamera>();
        ego->m_useUnscaledTime = useUnscaled;
        if (extra) extra(root);
        root.SetActive(true);
        Steps(2);
        level->ChangeState(LevelState::UserInput);
    }
    CameraTarget& Target(GameObject& root, Vec3 position) {
        GameObject& o = GameObject::Create("Target", root.GetTransform());
        o.GetTransform().SetPosition(position);
        return o.AddComponent<CameraTarget>();
    }
    // Adding a half rounds to the nearest step. Truncation could lose one when the division lands
    // just below a whole number, such as 149.99 for 3 s at 0.02 s.
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }
    Vec3 Forward() const { return camera->GetTransform().Forward(); }

    GameManagerData data;
    LevelManager* level = nullptr;
    GameObject* rider = nullptr;
    Camera* camera = nullptr;
    kit::SmoothLookAt* look = nullptr;
    EgoCamera* ego = nullptr;
};

TEST_F(EgoCameraTest, WithoutATargetAheadItFacesWorldForwardWhateverTheRiderFaces) {
    Build([&](GameObject& root) {
        // This target is straight in front of the rider, who faces +X, and is still ignored: ahead
        // is measured along world +Z, where its offset from the camera is 0.
        Target(root, {5, 2, 0});   // exactly beside
        Target(root, {1, 1, -4});  // behind
    });
    ExpectDir(Forward(), kRight);
    Seconds(3);
    ExpectDir(Forward(), kForward);
    EXPECT_TRUE(look->m_useUnscaledTime) << "copied from the camera";
}

TEST_F(EgoCameraTest, TurnsToTheNearestTargetAheadAimingAboveItsOrigin) {
    CameraTarget* far = nullptr;
    CameraTarget* near = nullptr;
    Build([&](GameObject& root) {
        far = &Target(root, {-3, 0, 20});
        near = &Target(root, {2, 0, 10});
    });
    Seconds(4);
    // The target's origin is at height 0 but the expected aim point is at 0.5. Seen from the
    // camera at (0, 2, 0) that gives the direction (2, -1.5, 10).
    ExpectDir(Forward(), Vec3(2, 0.5f, 10) - Vec3(0, 2, 0));
    // A disabled target drops out of the choice, so the camera turns on to the farther one.
    near->SetEnabled(false);
    Seconds(4);
    ExpectDir(Forward(), Vec3(-3, 0.5f, 20) - Vec3(0, 2, 0));
    (void)far;
}

TEST_F(EgoCameraTest, ZoomsOnlyDuringSlowMotionWithTheLevelsZoomSwitchOn) {
    struct Case {
        bool slowMotion;
        bool zoomSwitch;
        float fov;
    } cases[] = {{true, true, 60}, {true, false, 80}, {false, true, 80}};
    for (const Case& c : cases) {
        Build();
        // A kill asks for slow motion for its duration, with the enemy's zoom switch.
        if (c.slowMotion) level->OnEnemyDied(100, 0, c.zoomSwitch);
        Seconds(4);
        EXPECT_EQ(kit::TimeScaleManager::IsSlowMotionEnabled(), c.slowMotion);
        EXPECT_NEAR(camera->m_fieldOfView, c.fov, 0.05f) << c.slowMotion << " " << c.zoomSwitch;
        // Removes this level and lets a frame pass, so the next case builds its own without the
        // old one around.
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(EgoCameraTest, UnscaledTimeKeepsTurningAndZoomingAtFullSpeedInSlowMotion) {
    struct Case {
        bool unscaled;
        bool settled;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        Build(nullptr, c.unscaled);
        level->OnEnemyDied(100, 0, true);
        // At this scale 3 s of frames advance scaled time by only 0.15 s. A camera on scaled time
        // has barely begun to turn and zoom, while one on unscaled time has finished both.
        Time::SetTimeScale(0.05f);
        Seconds(3);
        EXPECT_EQ(Angle(Forward(), kForward) < 1.0f, c.settled) << c.unscaled;
        EXPECT_EQ(std::abs(camera->m_fieldOfView - 60) < 0.5f, c.settled) << c.unscaled;
        // The scale is global and would otherwise slow the next case's level too.
        Time::SetTimeScale(1);
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(EgoCameraTest, OutsideOfPlayDirectionAndFieldOfViewStayAsTheyAre) {
    Build([&](GameObject& root) { Target(root, {2, 0, 10}); });
    // A target ahead and a kill with its zoom switch on would both move the camera during play, so
    // staying still here is due to the level state.
    level->ChangeState(LevelState::Win);
    level->OnEnemyDied(100, 0, true);
    Seconds(2);
    ExpectDir(Forward(), kRight);
    EXPECT_EQ(camera->m_fieldOfView, 80);
    EXPECT_EQ(look->m_targetDir, Vec3(0)) << "never given a direction";
}

TEST_F(EgoCameraTest, OwnsTheRigsTransitionAndHandsItTheLevelsWin) {
    // Set before Build because the fly-in is wanted here: the fixture's default of true marks the
    // scene as the initial one.
    kit::CameraTransition::SetInitialScene(false);
    kit::CameraTransition* transition = nullptr;
    // The rig's transition sits on the camera's parent, so the blade beside the camera flies with it.
    Build([&](GameObject&) {
        transition = &rider->AddComponent<kit::CameraTransition>();
        transition->m_transitionDelay = 0.2f;
    });
    Transform& rig = rider->GetTransform();
    // Only Build's two steps have run, so the rig is still near the start of its approach.
    EXPECT_LT(rig.LocalPosition().z, -25.0f) << "set back for the fly-in";
    Seconds(3);
    EXPECT_NEAR(rig.LocalPosition().z, 0.0f, 1e-2f) << "the fly-in arrived";
    kit::Event_LevelCompleted won;
    // The win arrives only as an event; the test never calls the transition itself. The rig then
    // moves on from 0 to 30 along its local z.
    kit::EventManager::ProcessEventNow(won);
    Seconds(3);
    EXPECT_NEAR(rig.LocalPosition().z, 30.0f, 0.1f) << "glided on after the win";
}

}  // namespace

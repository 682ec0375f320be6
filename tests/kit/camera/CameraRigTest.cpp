/*
 * Tests the camera components: turning towards a direction, gliding between poses, shaking, level
 * transitions, staying inside a volume and taking pictures. Several of them do nothing by
 * themselves in a frame and are moved by UpdateManually, so the tests first run a frame to advance
 * the clock and then call it, as an owner would. Transitions report through the global event
 * manager, whose queue has to be processed before a listener hears anything. That manager, the
 * time scale and the initial-scene flag are static, and the base fixture restores them after each
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/camera/CameraBounding.h"
#include "kit/camera/CameraBoundingVolume.h"
#include "kit/camera/CameraScreenShake.h"
#include "kit/camera/CameraScreenshotMaker.h"
#include "kit/camera/CameraTransition.h"
#include "kit/camera/CameraTransitionSmooth.h"
#include "kit/camera/CaptureCamera.h"
#include "kit/camera/QuaternionUtil.h"
#include "kit/camera/SmoothLookAt.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

using namespace engine;
using kittest::ExpectNear;

namespace {

// Keeps the flag of every finished transition in order of arrival, so the vector shows both how
// many reports came and whether each was for a level's start or its end.
class DoneEvents : public kit::IEventListener {
  public:
    std::vector<bool> levelStart;
    void OnEvent(const kit::BaseEvent& e) override {
        if (auto* done = e.As<kit::CameraTransitionDoneEvent>())
            levelStart.push_back(done->isLevelStartTransition);
    }
};

class CameraRigTest : public kittest::FrameTest {
  protected:
    CameraRigTest() {
        kit::EventManager::Reset();
        // A fixed seed makes the random shake offsets the same in every run.
        Random::Seed(7);
    }
    ~CameraRigTest() override {
        Time::SetTimeScale(1);
        kit::EventManager::Reset();
        kit::CameraTransition::SetInitialScene(true);
    }
};

TEST_F(CameraRigTest, SmoothLookAtTurnsByItsFractionOnItsOwnClockAndOnlyWithADirection) {
    // The fraction turned per frame is speed * delta time: 30 / 60 = 0.5, which leaves 45 of 90
    // degrees. At time scale 0.1 the scaled clock gives 0.05 and leaves 85.5, while the unscaled
    // clock still gives 45.
    struct Case {
        bool unscaled;
        float timeScale;
        float expectedAngle;  // left of a 90 degree turn after one frame at m_lerpSpeed 30
    } cases[] = {{false, 1, 45}, {true, 0.1f, 45}, {false, 0.1f, 85.5f}};
    for (const Case& c : cases) {
        GameObject& o = GameObject::Create("Look");
        auto& look = o.AddComponent<kit::SmoothLookAt>();
        look.m_lerpSpeed = 30;
        look.m_useUnscaledTime = c.unscaled;
        Frames(1);
        EXPECT_EQ(o.GetTransform().Rotation(), Quat(1, 0, 0, 0)) << "no direction yet: untouched";
        // Three units long on purpose: only the direction counts, not the length.
        look.m_targetDir = {3, 0, 0};
        Time::SetTimeScale(c.timeScale);
        Frames(1);
        EXPECT_NEAR(Angle(o.GetTransform().Forward(), kRight), c.expectedAngle, 0.05f) << c.unscaled;
        Time::SetTimeScale(1);
        Destroy(o);
        Frames(1);
    }
}

TEST_F(CameraRigTest, SmoothLookAtOverridesWhatTheParentTurned) {
    GameObject& parent = GameObject::Create("Parent");
    GameObject& child = GameObject::Create("Child", parent.GetTransform());
    auto& look = child.AddComponent<kit::SmoothLookAt>();
    look.m_lerpSpeed = 60;  // the whole way in one frame
    look.m_targetDir = kForward;
    Frames(1);
    // Would carry the child round by 70 degrees. The component sets the world rotation, so the
    // child faces forward again after the next frame.
    parent.GetTransform().SetRotation(Euler(0, 70, 0));
    Frames(1);
    ExpectNear(child.GetTransform().Forward(), kForward);
}

TEST_F(CameraRigTest, QuaternionSmoothDampRunsOnScaledTime) {
    // The fixture's first frame has zero length, so one more is needed for a delta time above
    // zero.
    Frames(1);
    Quat q = AngleAxis(30, kUp), deriv(0, 0, 0, 0);
    // The negated rotation is the same one: back comes the current rotation (renormalised).
    Quat same = kit::QuaternionUtil::SmoothDamp(q, -q, deriv, 0.2f);
    // A quaternion and its negation describe the same rotation. The damping has to notice this, or
    // it would set off on a full turn and leave a derivative other than zero.
    EXPECT_NEAR(glm::dot(same, q), 1.0f, 1e-6f);
    EXPECT_EQ(deriv, Quat(0, 0, 0, 0));
    Time::SetTimeScale(0);
    // A changed time scale reaches the delta time only with the next frame.
    Frames(1);
    EXPECT_EQ(kit::QuaternionUtil::SmoothDamp(q, Quat(1, 0, 0, 0), deriv, 0.2f), q) << "paused";
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_LT(Angle(kit::QuaternionUtil::SmoothDamp(q, Quat(1, 0, 0, 0), deriv, 0.2f), Quat(1, 0, 0, 0)), 30);
}

TEST_F(CameraRigTest, TransitionSmoothTakesItsFirstPoseAtOnceAndGlidesToTheNext) {
    GameObject& a = GameObject::Create("PoseA");
    a.GetTransform().SetPositionAndRotation({0, 2, 0}, Euler(10, 0, 0));
    GameObject& b = GameObject::Create("PoseB");
    b.GetTransform().SetPositionAndRotation({4, 3, 8}, Euler(0, 60, 0));
    // The second pose carries a camera of its own, and the moving camera takes over its field of
    // view along with its position and rotation.
    b.AddComponent<Camera>().m_fieldOfView = 40;
    GameObject& cam = GameObject::Create("Cam");
    Camera& camera = cam.AddComponent<Camera>();
    auto& smooth = cam.AddComponent<kit::CameraTransitionSmooth>();
    smooth.m_targets = {Ref<GameObject>(a), Ref<GameObject>(b)};
    smooth.m_smoothTime = 0.2f;
    Frames(1);
    // One frame is enough to stand at pose 0, so the camera does not glide in from the origin.
    ExpectNear(cam.GetTransform().Position(), {0, 2, 0});
    EXPECT_TRUE(smooth.HasReachedTarget);

    smooth.StartTransition(0);
    EXPECT_TRUE(smooth.HasReachedTarget) << "the current pose changes nothing";
    smooth.StartTransition(1);
    EXPECT_FALSE(smooth.HasReachedTarget);
    // Three frames are 0.05 s, a quarter of the smoothing time, so the glide must still be under
    // way. The 300 frames below are 5 s, or 25 smoothing times.
    Frames(3);
    EXPECT_FALSE(smooth.HasReachedTarget);
    Frames(300);
    EXPECT_TRUE(smooth.HasReachedTarget);
    ExpectNear(cam.GetTransform().Position(), {4, 3, 8});
    EXPECT_LT(Angle(cam.GetTransform().Rotation(), Euler(0, 60, 0)), 0.01f);
    EXPECT_NEAR(camera.m_fieldOfView, 40, 0.01f);

    LogCapture log;
    smooth.StartTransition(2);
    EXPECT_TRUE(log.Contains("Camera pose 2 does not exist"));
    // An index past the end is logged and otherwise ignored: the target and the reached state stay
    // as they were.
    EXPECT_EQ(smooth.TargetIndex(), 1);
    EXPECT_TRUE(smooth.HasReachedTarget);
}

TEST_F(CameraRigTest, ShakeNeverStartedIsNotRunningAndBadOrSecondShakesAreIgnored) {
    GameObject& o = GameObject::Create("Shaken");
    auto& shake = o.AddComponent<kit::CameraScreenShake>();
    o.GetTransform().SetPosition({1, 2, 3});
    Frames(1);
    EXPECT_FALSE(shake.IsShaking());
    shake.UpdateManually();
    EXPECT_EQ(o.GetTransform().Position(), Vec3(1, 2, 3));

    // A second shake replaces the running one only when overwriting is allowed and its own
    // duration is above zero. In the other cases the 0.3 s of the first remain.
    struct Case {
        bool overwrite;
        float secondDuration;
        float durationAfter;
    } cases[] = {{false, 0.5f, 0.3f}, {true, 0.5f, 0.5f}, {true, 0.0f, 0.3f}, {true, -1.0f, 0.3f}};
    for (const Case& c : cases) {
        kit::CameraScreenShake& s = GameObject::Create("Shaken").AddComponent<kit::CameraScreenShake>();
        s.m_allowCurrentShakeOverwrite = c.overwrite;
        s.StartShake({0.0f, 0.25f, 0.1f});
        EXPECT_FALSE(s.IsShaking()) << "duration 0 never shakes";
        s.StartShake({0.3f, 0.25f, 0.1f});
        EXPECT_TRUE(s.IsShaking());
        s.StartShake({c.secondDuration, 1.0f, 0.1f});
        EXPECT_EQ(s.Params().duration, c.durationAfter) << c.overwrite << " " << c.secondDuration;
    }
}

TEST_F(CameraRigTest, ShakeMovesInXAndYWithShrinkingDrawsForItsDuration) {
    GameObject& o = GameObject::Create("Shaken");
    auto& shake = o.AddComponent<kit::CameraScreenShake>();
    o.GetTransform().SetPosition({0, 1, 5});
    Frames(1);
    shake.StartShake({0.5f, 0.4f, 0.1f});
    int frames = 0;
    int draws = 0;
    Vec2 lastOffset(0);
    while (shake.IsShaking() && frames < 100) {
        // The frame advances the clock and UpdateManually then applies the shake; neither alone
        // would move the object.
        Frames(1);
        shake.UpdateManually();
        ++frames;
        // A new draw is recognised by a change of the offset, since the same offset can last for
        // more than one frame.
        if (shake.Offset() != lastOffset) {
            ++draws;
            lastOffset = shake.Offset();
            // The limit shrinks with each draw: 0.4 for the first, 0.2 for the second, about 0.13
            // for the third. The small addition allows for rounding.
            EXPECT_LE(std::abs(lastOffset.x), 0.4f / draws + 1e-6f) << "draw " << draws;
            EXPECT_LE(std::abs(lastOffset.y), 0.4f / draws + 1e-6f) << "draw " << draws;
        }
        EXPECT_EQ(o.GetTransform().Position().z, 5.0f);
    }
    EXPECT_NEAR(frames, 30, 1) << "0.5 s of 1/60 s frames";
    EXPECT_GE(draws, 4);
    // The object is not put back when the shake ends, so whoever owns it has to set its base
    // position.
    EXPECT_NE(o.GetTransform().Position(), Vec3(0, 1, 5));
    Vec3 after = o.GetTransform().Position();
    Frames(1);
    shake.UpdateManually();
    EXPECT_EQ(o.GetTransform().Position(), after) << "over";
}

// Sets up a transition on a camera that rides on a parent, so the tests can tell local movement
// from the parent's position. The member pointers refer to components owned by the scene and are
// valid only after Build.
class CameraTransitionTest : public CameraRigTest {
  protected:
    /// A camera under a moving parent, at local (0, 2, 0), stepped by hand as its owner would.
    kit::CameraTransition& Build(bool initialScene) {
        // Must be set before the first frame, in which the transition chooses between flying in
        // and starting in place.
        kit::CameraTransition::SetInitialScene(initialScene);
        kit::EventManager::AddListener(&events, kit::EventId<kit::CameraTransitionDoneEvent>());
        GameObject& rider = GameObject::Create("Rider");
        rider.GetTransform().SetPosition({5, 0, 100});
        GameObject& cam = GameObject::Create("Cam", rider.GetTransform());
        // This local position is the gameplay position: a fly-in ends here and a win glides away
        // from it.
        cam.GetTransform().SetLocalPosition({0, 2, 0});
        shake = &cam.AddComponent<kit::CameraScreenShake>();
        auto& t = cam.AddComponent<kit::CameraTransition>();
        t.m_screenShakeReachedFinish = {0.2f, 0.3f, 0.05f};
        camera = &cam.GetTransform();
        return t;
    }
    // Keeps the owner's order: a frame for the clock, the manual update that may queue an event,
    // then Process to deliver it. Without the last call the listener would stay empty.
    void Step(kit::CameraTransition& t, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            t.UpdateManually();
            kit::EventManager::Process(1.0f);
        }
    }
    DoneEvents events;
    kit::CameraScreenShake* shake = nullptr;
    Transform* camera = nullptr;
};

TEST_F(CameraTransitionTest, FlyInReachesTheGameplayPositionAndReportsOnce) {
    kit::CameraTransition& t = Build(false);
    Frames(1);  // first frame: set back by the offset
    // The fly-in starts 30 units behind the gameplay position along local z.
    ExpectNear(camera->LocalPosition(), {0, 2, -30});
    // The flag was passed in as false and has to stay that way after the first frame.
    EXPECT_FALSE(kit::CameraTransition::InitialScene());
    Step(t, 20);
    EXPECT_GT(camera->LocalPosition().z, -30.0f);
    EXPECT_TRUE(events.levelStart.empty()) << "not before the smoothing time";
    // After 20 steps (0.33 s) nothing is reported, after 40 (0.67 s) it is. The report follows the
    // smoothing time, not the exact arrival, so the position is checked only 200 steps later.
    Step(t, 20);
    EXPECT_EQ(events.levelStart, std::vector<bool>{true});
    Step(t, 200);
    ExpectNear(camera->LocalPosition(), {0, 2, 0});
    // The parent's (5, 0, 100) plus the local (0, 2, 0).
    ExpectNear(camera->Position(), {5, 2, 100});
    EXPECT_EQ(events.levelStart, std::vector<bool>{true}) << "once";
}

TEST_F(CameraTransitionTest, FirstLevelOfTheRunStartsInPlaceAndReportsOnTheNextUpdate) {
    kit::CameraTransition& t = Build(true);
    Frames(1);
    ExpectNear(camera->LocalPosition(), {0, 2, 0});
    // There is nothing to fly in, yet the event is still sent, so listeners waiting for the
    // level's start hear it. It comes with the first manual update, not with the frame before.
    Step(t);
    EXPECT_EQ(events.levelStart, std::vector<bool>{true});
    Step(t, 60);
    EXPECT_EQ(events.levelStart.size(), 1u);
    ExpectNear(camera->LocalPosition(), {0, 2, 0});
}

TEST_F(CameraTransitionTest, WinWaitsShakesThenGlidesOnByTheOffset) {
    kit::CameraTransition& t = Build(true);
    Frames(1);
    Step(t, 10);
    // Drops the report of the level's start, so that only the one for the win is counted below.
    events.levelStart.clear();
    t.OnLevelCompleted();
    EXPECT_TRUE(shake->IsShaking());
    Step(t, 50);  // inside the 1 s delay: only the shake moves it
    // The shake works in x and y alone, so an unchanged z proves that the glide has not begun.
    // Fifty steps are 0.83 s, short of the 1 s delay but well past the shake's 0.2 s.
    EXPECT_NEAR(camera->LocalPosition().z, 0.0f, 1e-5f);
    EXPECT_FALSE(shake->IsShaking());
    // Makes 70 steps since the win, or 1.17 s, just past the delay.
    Step(t, 20);
    EXPECT_GT(camera->LocalPosition().z, 1.0f) << "gliding on after the delay";
    EXPECT_TRUE(events.levelStart.empty());
    Step(t, 300);
    // The flag is false because this transition ends a level.
    EXPECT_EQ(events.levelStart, std::vector<bool>{false});
    ExpectNear(camera->LocalPosition(), {0, 2, 30}, 1e-2f);
}

class CameraBoundingTest : public CameraRigTest {
  protected:
    /// An orthographic camera looking down at 45 degrees over a 20 x 2 x 20 volume around the origin.
    kit::CameraBounding& Build(bool freezeX, Quat rotation = Euler(45, 0, 0)) {
        // The box is centred on the origin, so its sides lie at x = -10 and 10 and z = -10 and 10,
        // which the tests below rely on.
        GameObject& vol = GameObject::Create("Volume");
        vol.AddComponent<BoxCollider>().m_size = {20, 2, 20};
        auto& v = vol.AddComponent<kit::CameraBoundingVolume>();
        v.FreezeCameraPosX = freezeX;
        GameObject& cam = GameObject::Create("Cam");
        cam.GetTransform().SetRotation(rotation);
        camera = &cam.AddComponent<Camera>();
        camera->m_orthographic = true;
        camera->m_orthographicSize = 3;
        camera->m_referenceAspect = 0;
        return cam.AddComponent<kit::CameraBounding>();
    }
    Camera* camera = nullptr;
};

TEST_F(CameraBoundingTest, LeftEdgeInViewIsPushedToTheScreensBorder) {
    kit::CameraBounding& b = Build(false);
    // One frame runs before Init, so the first-frame hooks of the volume and the bounding are done
    // by then.
    Frames(1);
    b.Init({0, 10, -10});
    ASSERT_TRUE(b.Initialised());
    b.UpdateManually({-8, 10, -10}, true);  // the volume's left edge (x = -10) would show
    Vec3 pos = camera->GetTransform().Position();
    EXPECT_EQ(pos.y, 10.0f) << "the height is kept";
    // The side of the volume has to land exactly on the left border of the view, viewport x = 0.
    // That means the camera was pushed to the right by no more than needed.
    EXPECT_NEAR(camera->WorldToViewportPoint({-10, 0, 0}).x, 0.0f, 1e-3f);
    EXPECT_GT(pos.x, -8.0f);
}

TEST_F(CameraBoundingTest, FrozenAxisKeepsTheStartPosition) {
    kit::CameraBounding& b = Build(true);
    Frames(1);
    b.Init({0, 10, -10});
    float startX = b.StartPos().x;
    b.UpdateManually({-8, 10, -10}, true);
    // Even a wanted x of -8 is ignored. The comparison is with the stored start position, not with
    // the value given to Init.
    EXPECT_EQ(camera->GetTransform().Position().x, startX);
}

TEST_F(CameraBoundingTest, HorizontalForwardKeepsTheWantedPositionAndLogsOnce) {
    // With no rotation the camera looks along +z and its view does not slope down to the ground,
    // so there is no footprint to keep inside the volume.
    kit::CameraBounding& b = Build(false, Quat(1, 0, 0, 0));
    Frames(1);
    LogCapture log;
    b.Init({-8, 1, -30});
    // The last wanted x is -8 + 2 = -6, which must come through unchanged. Three updates show that
    // the message is not repeated in each frame.
    for (int i = 0; i < 3; ++i) b.UpdateManually({-8 + i, 1, -30}, true);
    Vec3 pos = camera->GetTransform().Position();
    EXPECT_EQ(pos, Vec3(-6, 1, -30));
    EXPECT_EQ(log.Count("The camera looks horizontally"), 1);
}

TEST_F(CameraRigTest, BoundingWithoutAVolumeLogsAndLeavesTheCamera) {
    GameObject& cam = GameObject::Create("Cam");
    cam.AddComponent<Camera>();
    cam.GetTransform().SetPosition({1, 2, 3});
    auto& b = cam.AddComponent<kit::CameraBounding>();
    Frames(1);
    LogCapture log;
    b.Init({9, 9, 9});
    EXPECT_TRUE(log.Contains("Failed to find camera bounding volume by type!"));
    // After the failed Init the update has to do nothing, so the camera keeps its own position and
    // not the one asked for.
    b.UpdateManually({9, 9, 9}, true);
    EXPECT_EQ(cam.GetTransform().Position(), Vec3(1, 2, 3));
}

TEST_F(CameraRigTest, ScreenshotMakerRendersFiveFramesIntoTheTextureThenSwitchesOff) {
    GameObject& o = GameObject::Create("ShotCam");
    Camera& camera = o.AddComponent<Camera>();
    auto& maker = o.AddComponent<kit::CameraScreenshotMaker>();
    // Adding the component switches the camera off; it is on only while a screenshot is being
    // taken.
    EXPECT_FALSE(camera.Enabled());
    auto texture = std::make_shared<RenderTexture>(32, 32);
    maker.TakeScreenshot(texture);
    EXPECT_TRUE(camera.Enabled());
    for (int i = 0; i < kit::CameraScreenshotMaker::kFrames; ++i) {
        EXPECT_EQ(camera.m_targetTexture, texture) << "rendering " << i;
        // Nothing is rendered here, so the signal is sent by hand to stand for one finished
        // rendering. The last one of the series switches the camera off and lets go of the
        // texture.
        camera.onPostRender.Emit(camera);
    }
    EXPECT_FALSE(camera.Enabled());
    EXPECT_EQ(camera.m_targetTexture, nullptr);
    LogCapture log;
    // Without a texture the request is refused with a single log line, and the camera stays off.
    maker.TakeScreenshot(nullptr);
    EXPECT_FALSE(camera.Enabled());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(CaptureCameraTest, NumbersContinueAfterTheHighestPictureInTheFolder) {
    // The process id in the folder name keeps test runs at the same time apart.
    auto root = std::filesystem::temp_directory_path() / ("capture_numbers_" + std::to_string(::getpid()));
    // The result is the larger of the counter and the highest number plus one. Numbers are
    // compared by value: 12 beats 7 and gives 13, although 7 sorts later as text. With 2.png and a
    // counter of 10 the counter wins over 3.
    struct Case {
        std::vector<const char*> files;
        int counter;
        int expected;
    } cases[] = {
        {{}, 0, 0},
        {{"0.png", "1.png"}, 0, 2},
        {{"3.png", "12.png", "7.png"}, 0, 13},
        // Only plain numbered pictures count.
        {{"40.txt", "5a.png", "-9.png", "x.png", "2.png"}, 0, 3},
        {{"2.png"}, 10, 10},
    };
    int i = 0;
    for (const Case& c : cases) {
        auto dir = root / std::to_string(i++);
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the file exists before the
        // folder is read.
        for (const char* f : c.files) std::ofstream(dir / f) << "x";
        EXPECT_EQ(kit::CaptureCamera::NextFileNumber(dir, c.counter), c.expected) << i;
    }
    // A folder that does not exist counts as empty, and the counter comes back unchanged.
    EXPECT_EQ(kit::CaptureCamera::NextFileNumber(root / "missing", 4), 4);
    std::filesystem::remove_all(root);
}

TEST_F(CameraRigTest, CaptureWithoutAGpuPictureWritesNothingAndKeepsItsNumber) {
    GameObject& o = GameObject::Create("CaptureCam");
    o.AddComponent<Camera>();
    auto& capture = o.AddComponent<kit::CaptureCamera>();
    capture.FileCounter = 3;
    LogCapture log;
    EXPECT_FALSE(capture.Capture());
    // The number advances only with a written picture, so a failed capture leaves no gap in the
    // numbering.
    EXPECT_EQ(capture.FileCounter, 3);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace

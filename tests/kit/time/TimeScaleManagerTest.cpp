#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "kit/time/TimeScaleManager.h"

using namespace engine;
using kit::TimerState;
using kit::TimeScaleManager;

namespace {

constexpr float kNormalInterval = 0.02f;

Curve Keys(std::vector<std::pair<float, float>> points) {
    std::vector<CurveKey> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    return Curve(std::move(keys));
}

// Counts physics steps so a test can see whether the world advanced.
class StepCounter : public Component {
  public:
    int steps = 0;

  protected:
    void OnPhysicsStep() override { ++steps; }
};

// Every frame is exactly 1/60 s of real time; the arbiter steps in its per-frame hook.
class TimeScaleManagerTest : public test::RuntimeTest {
  protected:
    void SetUp() override {
        TimeScaleManager::ResetState();
        Time::SetFixedDeltaTime(kNormalInterval);
        Frames(1);  // the first frame has no time
        arbiter = &GameObject::Create("TimeScaleManager").AddComponent<TimeScaleManager>();
    }
    void TearDown() override { TimeScaleManager::ResetState(); }

    void Curves(std::vector<Curve> curves) { arbiter->m_slowMotionTimeScaleCurves = std::move(curves); }
    /// Runs `n` frames with the request renewed each frame, as the level does; returns the time scale after
    /// each.
    std::vector<float> Request(bool on, int n, int32_t curve = 0) {
        std::vector<float> scales;
        for (int i = 0; i < n; ++i) {
            TimeScaleManager::SetSlowMotionEnabled(on, curve);
            Frames(1);
            scales.push_back(Time::TimeScale());
        }
        return scales;
    }
    /// Frames with the request off until the slow motion is over; -1 when it is still going after `limit`.
    int FramesUntilNormal(int limit, std::vector<float>* scales = nullptr) {
        for (int i = 1; i <= limit; ++i) {
            TimeScaleManager::SetSlowMotionEnabled(false, 0);
            Frames(1);
            if (scales) scales->push_back(Time::TimeScale());
            if (TimeScaleManager::SlowMotionState() == TimerState::Disabled && Time::TimeScale() == 1.0f)
                return i;
        }
        return -1;
    }

    TimeScaleManager* arbiter = nullptr;
};

TEST_F(TimeScaleManagerTest, PausesNestAndOnlyTheLastUnpauseResumes) {
    int paused = 0, unpaused = 0;
    Connection c1 = TimeScaleManager::OnPause().Connect([&] { ++paused; });
    Connection c2 = TimeScaleManager::OnUnpause().Connect([&] { ++unpaused; });

    TimeScaleManager::Unpause();  // no matching Pause: nothing
    EXPECT_EQ(TimeScaleManager::PauseDepth(), 0);
    EXPECT_EQ(unpaused, 0);

    TimeScaleManager::Pause();  // settings window
    TimeScaleManager::Pause();  // reward popup on top
    Frames(5);
    EXPECT_TRUE(TimeScaleManager::IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(Time::FixedDeltaTime(), 0.0f);
    EXPECT_EQ(paused, 1);

    TimeScaleManager::Unpause();
    Frames(1);
    EXPECT_TRUE(TimeScaleManager::IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(unpaused, 0);

    TimeScaleManager::Unpause();
    EXPECT_FALSE(TimeScaleManager::IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(unpaused, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), kNormalInterval);
}

// A slow motion requested by the level: down along the curve, held at its deepest key while requested, then
// back to normal along whatever is left of the curve once withdrawn.
TEST_F(TimeScaleManagerTest, HeldAtTheDeepestValueWhileRequestedThenEasesBack) {
    struct Case {
        const char* name;
        Curve curve;
        float held;            // the time scale while held
        int minBack, maxBack;  // frames from withdrawal to normal speed
    };
    const Case cases[] = {
        {"dip", Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}}), 0.2f, 28, 33},  // the second half rises over ~0.5 s
        {"falls only", Keys({{0, 1}, {1, 0.3f}}), 0.3f, 1, 2},        // nothing left to play
        {"dip touching 0", Keys({{0, 1}, {0.5f, 0}, {1, 1}}), TimeScaleManager::kMinTimeScale, 25, 33},
        {"falls to 0", Keys({{0, 1}, {1, 0}}), TimeScaleManager::kMinTimeScale, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeScaleManager::ResetState();
        arbiter = &GameObject::Create("TimeScaleManager").AddComponent<TimeScaleManager>();
        Curves({c.curve});

        std::vector<float> on = Request(true, 120);  // two seconds, longer than the whole curve
        for (size_t i = 1; i < on.size(); ++i) EXPECT_LE(on[i], on[i - 1]) << "frame " << i;
        EXPECT_EQ(on.back(), c.held);
        EXPECT_EQ(on[on.size() - 30], c.held);
        EXPECT_EQ(TimeScaleManager::SlowMotionState(), TimerState::Paused);
        EXPECT_TRUE(TimeScaleManager::IsSlowMotionEnabled());
        EXPECT_FALSE(TimeScaleManager::IsPaused());  // however slow, a slow motion is not a pause
        EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), c.held * kNormalInterval);

        std::vector<float> back;
        int frames = FramesUntilNormal(120, &back);
        EXPECT_GE(frames, c.minBack);
        EXPECT_LE(frames, c.maxBack);
        for (size_t i = 1; i < back.size(); ++i) EXPECT_GE(back[i], back[i - 1]) << "frame " << i;
        EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), kNormalInterval);
        Destroy(arbiter->GetGameObject());
        Frames(1);
    }
}

TEST_F(TimeScaleManagerTest, RequestWithdrawnWhileFallingReachesTheBottomThenRises) {
    Curves({Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}})});
    std::vector<float> scales = Request(true, 10);
    ASSERT_LT(scales.back(), 1.0f);
    int frames = FramesUntilNormal(120, &scales);
    // The curve plays out in about its own second: no jump back up, no long hold at the bottom.
    EXPECT_GE(frames + 10, 58);
    EXPECT_LE(frames + 10, 64);
    size_t bottom = 0;
    for (size_t i = 0; i < scales.size(); ++i)
        if (scales[i] < scales[bottom]) bottom = i;
    EXPECT_NEAR(scales[bottom], 0.2f, 1e-3f);
    for (size_t i = 1; i <= bottom; ++i) EXPECT_LE(scales[i], scales[i - 1]) << "frame " << i;
    for (size_t i = bottom + 1; i < scales.size(); ++i) EXPECT_GE(scales[i], scales[i - 1]) << "frame " << i;
    int framesAtBottom = 0;
    for (float s : scales) framesAtBottom += s == scales[bottom];
    EXPECT_LE(framesAtBottom, 2);
}

TEST_F(TimeScaleManagerTest, NewRequestDuringTheRiseWaitsForTheEndThenStartsItsOwnCurve) {
    Curves({Keys({{0, 1}, {0.5f, 0.5f}, {1, 1}}), Keys({{0, 1}, {0.5f, 0.1f}, {1, 1}})});
    Request(true, 90, 0);
    Request(false, 5);
    ASSERT_EQ(TimeScaleManager::SlowMotionState(), TimerState::Running);
    // Renewed during the rise: the rise goes on to the end.
    std::vector<float> rise = Request(true, 40, 1);
    size_t normal = 0;
    while (normal < rise.size() && rise[normal] < 1.0f) ++normal;
    ASSERT_LT(normal + 1, rise.size());
    for (size_t i = 1; i <= normal; ++i) EXPECT_GE(rise[i], rise[i - 1]) << "frame " << i;
    EXPECT_LT(rise.back(), 1.0f);  // then the next slow motion began, on the curve asked for now
    EXPECT_EQ(TimeScaleManager::CurrentCurveIndex(), 1);
    Request(true, 60, 1);
    EXPECT_NEAR(Time::TimeScale(), 0.1f, 1e-6f);
}

TEST_F(TimeScaleManagerTest, DirectSlowMotionPlaysItsCurveOnceAndNeverRisesInTheFirstHalf) {
    // A bump upwards at 0.2..0.3 of the curve, then lower still before the middle.
    Curves({Keys({{0, 1}, {0.2f, 0.4f}, {0.3f, 0.8f}, {0.45f, 0.3f}, {1, 1}})});
    TimeScaleManager::StartSlowMotion(false, 0);  // a pickup, while the level asks for none
    std::vector<float> scales{Time::TimeScale()};
    int frames = FramesUntilNormal(120, &scales);
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
    for (size_t i = 1; i < 28; ++i) EXPECT_LE(scales[i], scales[i - 1]) << "frame " << i;  // progress < 0.45
    float lowest = 1.0f;
    for (float s : scales) lowest = std::min(lowest, s);
    EXPECT_NEAR(lowest, 0.3f, 1e-3f);
    EXPECT_GT(scales[scales.size() - 5], 0.9f);  // the end of the curve is played, not held
}

TEST_F(TimeScaleManagerTest, NothingAdvancesWhilePausedAndTheCurveGoesOnAfterwards) {
    Curves({Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}})});
    Request(true, 15);
    float spent = TimeScaleManager::SlowMotionTimer().TimeSpent();
    auto& counter = GameObject::Create("physics").AddComponent<StepCounter>();
    TimeScaleManager::Pause();
    Request(true, 60);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(TimeScaleManager::SlowMotionTimer().TimeSpent(), spent);
    EXPECT_EQ(counter.steps, 0);  // the physics world does not step while paused
    TimeScaleManager::Unpause();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    std::vector<float> after = Request(true, 60);
    EXPECT_GT(TimeScaleManager::SlowMotionTimer().TimeSpent(), spent);
    EXPECT_EQ(after.back(), 0.2f);
    EXPECT_GT(counter.steps, 0);
}

TEST_F(TimeScaleManagerTest, UnpauseDuringAHeldSlowMotionRunsAtNormalSpeedUntilTheRequestEnds) {
    Curves({Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}})});
    Request(true, 90);
    TimeScaleManager::Pause();
    Frames(3);
    TimeScaleManager::Unpause();
    EXPECT_EQ(Request(true, 30).back(), 1.0f);
    EXPECT_EQ(TimeScaleManager::SlowMotionState(), TimerState::Paused);
    std::vector<float> rest;
    int frames = FramesUntilNormal(60, &rest);
    EXPECT_LE(frames, 33);
    EXPECT_LT(rest.front(), 0.3f);  // the rest of the curve, from its bottom
}

TEST_F(TimeScaleManagerTest, SlowMotionStartedWhilePausedKeepsTheGameFrozen) {
    Curves({Keys({{0, 0.5f}, {1, 0.5f}})});
    TimeScaleManager::Pause();
    TimeScaleManager::StartSlowMotion(false, 0);
    Frames(10);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(TimeScaleManager::SlowMotionState(), TimerState::Running);
    TimeScaleManager::Unpause();
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), 0.5f);
}

TEST_F(TimeScaleManagerTest, PhysicsKeepsItsStepsPerRealSecondInSlowMotion) {
    Curves({Keys({{0, 0.5f}, {1, 0.5f}})});
    auto& counter = GameObject::Create("physics").AddComponent<StepCounter>();
    Frames(60);
    int normalSteps = counter.steps;
    Request(true, 2);
    ASSERT_EQ(Time::TimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.5f * kNormalInterval);
    counter.steps = 0;
    Request(true, 60);
    EXPECT_NEAR(counter.steps, normalSteps, 1);
    EXPECT_FLOAT_EQ(TimeScaleManager::FixedDeltaTimeDefault(), kNormalInterval);
}

TEST_F(TimeScaleManagerTest, ASecondArbiterDestroysItselfAndDoesNotStepTwice) {
    Curves({Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}})});
    GameObject& second = GameObject::Create("Another");
    Ref<GameObject> secondRef(second);
    second.AddComponent<TimeScaleManager>();
    EXPECT_EQ(TimeScaleManager::Instance(), arbiter);
    Request(true, 13);
    EXPECT_FALSE(secondRef);
    EXPECT_NEAR(TimeScaleManager::SlowMotionTimer().TimeSpent(), 13.0f / 60.0f, 1e-5f);
}

TEST_F(TimeScaleManagerTest, MissingCurveGivesNoSlowMotionAndIsReportedOnce) {
    Curves({Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}}), Curve()});
    LogCapture log;
    Request(true, 30, 1);  // authored empty
    Request(true, 30, 7);  // not authored at all
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(TimeScaleManager::SlowMotionState(), TimerState::Disabled);
    EXPECT_EQ(log.Count("Slow-motion curve 1 is not authored"), 1);
    EXPECT_EQ(log.Count("Slow-motion curve 7 is not authored"), 1);
    Request(true, 30, 0);
    EXPECT_LT(Time::TimeScale(), 1.0f);
}

TEST_F(TimeScaleManagerTest, ArbiterGoneMidSlowMotionLeavesTheGameAtNormalSpeed) {
    Curves({Keys({{0, 1}, {0.5f, 0.2f}, {1, 1}})});
    Request(true, 60);
    ASSERT_LT(Time::TimeScale(), 1.0f);
    Destroy(arbiter->GetGameObject());
    Frames(1);
    EXPECT_EQ(TimeScaleManager::Instance(), nullptr);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), kNormalInterval);
    TimeScaleManager::StartSlowMotion(false, 0);  // no arbiter: nothing
    EXPECT_EQ(TimeScaleManager::SlowMotionState(), TimerState::Disabled);
}

// The arbiter as the game authors it: each kind slows the game further than the one before, holds at its
// deepest, and is back to normal speed about half a second after the request ends.
TEST_F(TimeScaleManagerTest, AuthoredKindsSlowDownInTurnAndRecover) {
    auto savedRoots = Assets::Roots();
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    TimeScaleManager::ResetState();
    GameObject* authored = Instantiate(AssetRef<Template>("templates/time/time_scale_manager"));
    ASSERT_TRUE(authored);
    ASSERT_EQ(TimeScaleManager::Instance(), authored->GetComponent<TimeScaleManager>());
    ASSERT_EQ(TimeScaleManager::Instance()->m_slowMotionTimeScaleCurves.size(), 3u);
    float previous = 1.0f;
    for (int32_t kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<float> scales = Request(true, 90, kind);
        float held = scales.back();
        EXPECT_EQ(held, TimeScaleManager::Instance()->GetLowestCurveValue());
        EXPECT_LT(held, previous);
        EXPECT_GT(held, TimeScaleManager::kMinTimeScale);
        previous = held;
        int frames = FramesUntilNormal(120);
        EXPECT_GE(frames, 20);
        EXPECT_LE(frames, 40);
    }
    Assets::SetRoots(savedRoots);
}

}  // namespace

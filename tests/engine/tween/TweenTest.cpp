/*
 * Steps the tween engine by hand and checks the animated values, the callbacks and the state of
 * the handles after each step. Most tests animate plain local floats through Tweens::Update with
 * equal scaled and unscaled deltas. Those at the end run a Runtime with a TweenModule, so that
 * time scale, frame order and object destruction take part. The tweens and their defaults are
 * global state, which the fixture resets around its tests. The lambdas hold references to locals
 * of the test body, so no update may run once the body has returned. Steps such as 0.25 are exact
 * in binary, which lets tests land exactly on the end of a delay, a loop or a tween.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenModule.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
  protected:
    // Resets the defaults as well as the running tweens, so that a test which changes a default
    // cannot alter the next one.
    void SetUp() override {
        Tweens::Clear();
        Tweens::Defaults() = TweenDefaults{};
    }
    // The locals of the test body are gone by now. A tween still registered would read and write
    // through dangling references at the next update.
    void TearDown() override { Tweens::Clear(); }
    // Steps both clocks by the same amount.
    void Step(float dt, int times = 1) {
        // Each pass is an update of its own: Step(0.25f, 2) gives two updates and not one jump of
        // 0.5.
        for (int i = 0; i < times; ++i) Tweens::Update(dt, dt);
    }
    // Animates the caller's float in place, so the float has to outlive the tween. With the linear
    // ease the expected value is start + (end - start) * elapsed / duration, which the tests work
    // out by hand.
    Tween FloatTween(float& value, float end, float duration) {
        return Tweens::To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on Unset being the first value and InOutBounce the
    // last. An ease added after InOutBounce would not be covered until this bound moves.
    for (int i = static_cast<int>(Ease::Unset); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        // Compared exactly, not with a tolerance: a tween has to land on its end value without a
        // rounding error.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Input outside 0 .. 1 is clamped before the curve applies, also for eases that overshoot
        // inside the range.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
        // Names have to be unique for this round trip; two eases sharing one would come back as
        // the same value.
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
        // Just inside the ends the curves stay close to them (no jump at the ends).
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(EaseTest, ShapesMatchThePennerFormulas) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Values worked out by hand. OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, InOutQuad at 0.25 is 2 *
    // 0.25 * 0.25 = 0.125, InExpo at 0.5 is 2^-5 = 0.03125 and OutSine at 0.5 is sin(45 degrees).
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutCirc, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
    // Back overshoots below zero at the start and above one at the end.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
    // Elastic passes the end early in its run, so it is sampled near the start, while OutBack is
    // sampled near the end.
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    float value = 0;
    // The end value 10 is absolute; only the start is left open until the delay is over.
    Tween t = FloatTween(value, 10.0f, 1.0f).SetDelay(0.5f);
    value = 2.0f;  // changed after creation, before the tween starts
    Step(0.25f);
    EXPECT_EQ(value, 2.0f);
    Step(0.25f);  // delay over: starts at 2
    Step(0.5f);
    // Half way from 2 to 10 is 6. A start value read at creation would give 5 instead.
    EXPECT_FLOAT_EQ(value, 6.0f);
    EXPECT_TRUE(t.IsPlaying());
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    // The handle outlives its tween and can still be asked for its state.
    EXPECT_FALSE(t.IsActive());  // auto-killed on completion
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        LoopType type;
        std::vector<float> expected;  // after each quarter second, 2 loops of 0.5 s from 0 to 4
    };
    // At 0.5 s, the border between the loops, Restart already shows the start of the second loop
    // (0), while Yoyo shows the turning point (4). Incremental adds the whole distance of 4 for
    // the second loop, so it ends at 8.
    const Case cases[] = {
        {LoopType::Restart, {2, 0, 2, 4}},
        {LoopType::Yoyo, {2, 4, 2, 0}},
        {LoopType::Incremental, {2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        float value = 0;
        int steps = 0;
        Tween t = FloatTween(value, 4.0f, 0.5f).SetLoops(2, c.type).OnStepComplete([&] { ++steps; });
        // Starts the tween with its time still at 0, so that the four quarter steps below match
        // the four table entries.
        Step(0.0f);  // start
        for (float e : c.expected) {
            Step(0.25f);
            EXPECT_FLOAT_EQ(value, e);
        }
        // The step callback also runs for the last loop, not just between loops.
        EXPECT_EQ(steps, 2);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, PauseKillAndComplete) {
    float value = 0;
    // Shared by both tweens of this test, so the numbers expected further down are totals.
    int completed = 0, killed = 0;
    Tween t = FloatTween(value, 1.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Step(0.5f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Time that passes during the pause is lost to the tween: it continues from 0.5 and does not
    // catch up.
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    t.Kill(true);  // completes, then kills
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
    // Completing and killing happen in one call here, and the kill callback still runs just once.
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // a dead handle ignores calls
    t.Play();
    EXPECT_EQ(killed, 1);

    float other = 0;
    Tween u = FloatTween(other, 1.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Step(0.5f);
    u.Kill();  // without completing: stays where it was, no completion
    EXPECT_FLOAT_EQ(other, 0.5f);
    // Still the one completion from the first tween.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 2);
}

TEST_F(TweenTest, WithoutAutoKillACompletedTweenCanRestart) {
    float value = 0;
    // A completed tween normally leaves the engine. Without auto-kill it stays registered, so it
    // is active and complete but no longer playing.
    Tween t = FloatTween(value, 1.0f, 0.5f).SetAutoKill(false);
    Step(0.5f);
    Step(0.5f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // Goes back to the start value 0 that the tween had stored and writes it at once, without
    // waiting for an update. Reading the start again would find 1 and leave nothing to animate.
    t.Restart();
    EXPECT_FLOAT_EQ(value, 0.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstUpdate) {
    float value = 0;
    bool done = false;
    // The handle is not kept: the engine holds the tween until it is done.
    FloatTween(value, 3.0f, 0.0f).OnComplete([&] { done = true; });
    // Elapsed time and duration are both 0 here, so completion must not depend on a positive
    // delta.
    Step(0.0f);  // even a frame without time
    EXPECT_EQ(value, 3.0f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, SequenceTimingWithAppendJoinInsertIntervalAndCallback) {
    float a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> events;
    Sequence s = Tweens::NewSequence();
    // Join starts together with the tween appended before it. Insert takes an absolute time, and
    // here it does not move the end of the sequence because 0.75 lies before 1.
    s.Append(FloatTween(a, 1.0f, 1.0f))                         // 0 .. 1
        .Join(FloatTween(b, 1.0f, 0.5f))                        // 0 .. 0.5
        .Insert(0.25f, FloatTween(c, 1.0f, 0.5f))               // 0.25 .. 0.75
        .AppendInterval(0.5f)                                   // 1 .. 1.5
        .AppendCallback([&] { events.push_back("callback"); })  // at 1.5
        .Append(FloatTween(d, 1.0f, 1.0f))                      // 1.5 .. 2.5
        .OnComplete([&] { events.push_back("complete"); });
    // 1 + 0.5 + 1: joined and inserted tweens that end earlier add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    // b runs for half a second, so a quarter second is half of its way, while c is just starting.
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    Step(0.25f);  // 0.5
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    Step(0.75f);  // 1.25: inside the interval
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_TRUE(events.empty());
    // The time lands exactly on the callback's position, and reaching it is enough to run it.
    Step(0.25f);  // 1.5: the callback's time
    EXPECT_EQ(events, std::vector<std::string>{"callback"});
    Step(0.5f);  // 2.0
    EXPECT_FLOAT_EQ(d, 0.5f);
    Step(0.5f);  // 2.5
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceOfOneValueAppliesStepsInTimelineOrder) {
    // Two tweens of one value: each starts where the previous one ended, even when one update jumps past
    // both of them.
    float x = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(FloatTween(x, 10.0f, 0.5f)).Append(FloatTween(x, 4.0f, 0.5f));
    // At 0.5 s the first tween leaves x at 10; a quarter second into the second one x is half way
    // from 10 to 4. Had the second tween read its start at creation, it would run from 0 and give
    // 2.
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 7.0f);
    float y = 0;
    Sequence jump = Tweens::NewSequence();
    jump.Append(FloatTween(y, 10.0f, 0.5f)).Append(FloatTween(y, 4.0f, 0.5f));
    // One update covers the whole timeline. The second tween has to be applied last, or y would
    // stay at 10.
    Step(5.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
}

TEST_F(TweenTest, LoopingSequenceRestartsItsChildrenAndCallbacks) {
    float x = 0;
    int calls = 0;
    Sequence s = Tweens::NewSequence();
    // The callback sits at the very end of the 0.5 s loop, so it belongs to the loop that is
    // ending.
    s.Append(FloatTween(x, 1.0f, 0.5f)).AppendCallback([&] { ++calls; }).SetLoops(3);
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    // This update crosses a loop border: the callback runs once, x goes back to 0 and then moves a
    // quarter second into the second loop.
    Step(0.5f);  // 0.75: second loop, from the start value again
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(calls, 1);
    // Total 1.75 s, past the end at 1.5 s. One update finishes loops two and three, and neither
    // callback may be skipped.
    Step(1.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTweensCannotBeControlledOnTheirOwn) {
    LogCapture log;
    float x = 0;
    Tween child = FloatTween(x, 1.0f, 1.0f);
    Sequence s = Tweens::NewSequence();
    // From here on the sequence drives the child. The old handle still answers questions, but
    // calls that control it are refused with a log message.
    s.Append(child);
    EXPECT_TRUE(child.IsNested());
    child.Pause();
    EXPECT_TRUE(log.Contains("inside a sequence"));
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    // The refused Pause changed nothing.
    EXPECT_TRUE(child.IsPlaying());
    s.Pause();
    // A nested tween reports the state of its sequence.
    EXPECT_FALSE(child.IsPlaying());
    s.Kill();
    EXPECT_FALSE(child.IsActive());  // killed with its sequence
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensDuringAnUpdate) {
    float a = 0, b = 0, c = 0;
    Tween tb = FloatTween(b, 1.0f, 1.0f);
    // Declared outside the callback so that the new tween's handle can be checked after the
    // update.
    Tween tc;
    // The callback removes one tween and adds another while the engine is still going through its
    // tweens, so that walk has to survive both changes.
    FloatTween(a, 1.0f, 0.25f).OnComplete([&] {
        tb.Kill();
        tc = FloatTween(c, 1.0f, 0.5f);
    });
    Step(0.25f);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_TRUE(tc.IsActive());
    EXPECT_FLOAT_EQ(c, 0.0f);  // created during the update: starts with the next one
    Step(0.25f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    // A tween killing itself from its own update callback stops there.
    float d = 0;
    Tween self;
    // The lambda captures self by reference before it is assigned. That works because the callback
    // first runs in a later update. The value is written before the callback, so d keeps the 0.25
    // of that step.
    self = FloatTween(d, 1.0f, 1.0f).OnUpdate([&] { self.Kill(); });
    Step(0.25f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(d, 0.25f);
}

TEST_F(TweenTest, PunchReturnsToItsStartValue) {
    Vec3 scale{1, 1, 1};
    float largest = 0;
    Tweens::Punch<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3(0.2f), 0.25f, 10, 1.0f);
    // 16 steps of 1/64 s add up to exactly the 0.25 s duration, so the last step completes the
    // punch.
    for (int i = 0; i < 16; ++i) {
        Step(1.0f / 64.0f);
        largest = std::max(largest, std::abs(scale.x - 1.0f));
    }
    EXPECT_GT(largest, 0.1f);
    // The offset passed in is the limit of the swing, which may go to either side of the start
    // value.
    EXPECT_LE(largest, 0.2f + 1e-5f);
    EXPECT_NEAR(scale.x, 1.0f, 1e-5f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, RelativeEndAndDelayedCall) {
    float x = 5;
    // The end value counts from the start: 5 + 2 = 7.
    FloatTween(x, 2.0f, 0.5f).SetRelative();
    int calls = 0;
    // Runs on the same clock as the tweens. 0.5 s is too early, and the next quarter second
    // reaches 0.75 exactly.
    Tweens::DelayedCall(0.75f, [&] { ++calls; });
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 7.0f);
    EXPECT_EQ(calls, 0);
    Step(0.25f);
    EXPECT_EQ(calls, 1);
}

// --- with a runtime: time scale and targets --------------------------------------------------------------

class TweenRuntimeTest : public TweenTest {
  protected:
    // Each frame after the first lasts 0.25 s, which the frame counts below depend on: a 1 s tween
    // needs four of them.
    TweenRuntimeTest() : runtime(RuntimeOptions{0.25, nullptr}) {
        runtime.AddModule(std::make_unique<TweenModule>());
    }
    // The test framework calls just this override, so the base version has to be called by hand.
    // The time scale is global and would carry over into later tests.
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        TweenTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    Runtime runtime;
};

TEST_F(TweenRuntimeTest, UnscaledTweenRunsAtTimeScaleZeroAndScaledDoesNot) {
    Frames(1);  // the first frame has no delta
    Time::SetTimeScale(0.0f);
    float scaled = 0, unscaled = 0;
    FloatTween(scaled, 1.0f, 1.0f);
    // SetUpdate(true) puts the tween on the unscaled clock.
    FloatTween(unscaled, 1.0f, 1.0f).SetUpdate(true);
    Frames(2);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    // Two more frames give the scaled tween 2 * 0.25 * 0.5 = 0.25, while the unscaled one gets
    // another 0.5 and finishes.
    Time::SetTimeScale(0.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(TweenRuntimeTest, TweenOfADestroyedTargetIsKilledWithoutCompleting) {
    GameObject& go = GameObject::Create("Target");
    // The lambdas copy this Ref instead of holding a plain reference to the object. They still go
    // through it without a check, so the engine has to drop the tween before calling them for a
    // destroyed target.
    Ref<GameObject> ref(go);
    bool completed = false, killed = false;
    Tween t =
        Tweens::To<Vec3>([ref] { return ref->GetTransform().LocalPosition(); },
                         [ref](Vec3 p) { ref->GetTransform().SetLocalPosition(p); }, Vec3(1, 0, 0), 1.0f)
            .SetTarget(go)
            .OnComplete([&] { completed = true; })
            .OnKill([&] { killed = true; });
    // The whole test runs four frames, the first without a delta, so at most 0.75 s pass and the
    // tween cannot end by completing.
    Frames(2);
    EXPECT_TRUE(t.IsPlaying());
    Destroy(go);
    Frames(1);  // destroyed at the end of this frame
    Frames(1);  // the next update sees the target gone
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(killed);
    EXPECT_FALSE(completed);
}

TEST_F(TweenRuntimeTest, KillEveryTweenOfATarget) {
    GameObject& go = GameObject::Create("Target");
    GameObject& other = GameObject::Create("Other");
    float a = 0, b = 0, c = 0;
    int kills = 0;
    FloatTween(a, 1.0f, 1.0f).SetTarget(go).OnKill([&] { ++kills; });
    Sequence s = Tweens::NewSequence();
    // The target is set on the sequence here and not on the tween inside it.
    s.Append(FloatTween(b, 1.0f, 1.0f)).SetTarget(go).OnKill([&] { ++kills; });
    Tween keep = FloatTween(c, 1.0f, 1.0f).SetTarget(other);
    EXPECT_TRUE(Tweens::IsTweening(go.GetInstanceId()));
    // Counts the single tween and the sequence. The sequence's child has no target of its own and
    // is not counted.
    EXPECT_EQ(Tweens::Kill(go), 2);
    EXPECT_EQ(kills, 2);
    EXPECT_FALSE(Tweens::IsTweening(go.GetInstanceId()));
    EXPECT_TRUE(keep.IsActive());
}

TEST_F(TweenRuntimeTest, NestedTweenOfADestroyedTargetIsDroppedFromItsSequence) {
    GameObject& go = GameObject::Create("Target");
    float a = 0, b = 0;
    bool childKilled = false, sequenceDone = false;
    Sequence s = Tweens::NewSequence();
    // Here the target belongs to the nested tween alone, so losing it must not take the sequence
    // down.
    s.Append(FloatTween(a, 1.0f, 0.5f).SetTarget(go).OnKill([&] { childKilled = true; }))
        .Join(FloatTween(b, 1.0f, 1.0f))
        .OnComplete([&] { sequenceDone = true; });
    Frames(2);
    Destroy(go);
    // Eight frames in total give 1.75 s, well past the 1 s that b needs, so the sequence completes
    // without its lost child.
    Frames(6);
    EXPECT_TRUE(childKilled);
    EXPECT_TRUE(sequenceDone);
    EXPECT_FLOAT_EQ(b, 1.0f);
}

}  // namespace

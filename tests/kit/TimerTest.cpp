/*
 * Checks when a Timer elapses, what progress it reports in each state and which clock feeds it.
 * Most cases push time in through UpdateInternal(); the last steps a Runtime and uses the public
 * update methods.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "kit/time/Timer.h"

using namespace kit;

namespace {

TEST(TimerTest, ElapsesOnlyWhenTimeSpentExceedsDuration) {
    Timer t;
    t.Start(1.0f);
    t.UpdateInternal(1.0f);
    // Time spent equal to the duration is not enough; 1.001 against 1.0 is.
    EXPECT_EQ(t.State(), TimerState::Running);
    t.UpdateInternal(0.001f);
    EXPECT_TRUE(t.Elapsed());
}

TEST(TimerTest, ProgressTable) {
    Timer never;
    // Without a running time to divide by, progress reads 1: never started, zero length or
    // stopped.
    EXPECT_EQ(never.Progress(), 1.0f);
    Timer zero;
    zero.Start(0.0f);
    EXPECT_EQ(zero.Progress(), 1.0f);
    Timer half;
    half.Start(2.0f);
    half.UpdateInternal(1.0f);
    EXPECT_FLOAT_EQ(half.Progress(), 0.5f);
    half.Pause();
    EXPECT_FLOAT_EQ(half.Progress(), 0.5f);
    half.UpdateInternal(5.0f);  // paused: no change
    EXPECT_FLOAT_EQ(half.TimeSpent(), 1.0f);
    Timer stopped;
    stopped.Start(1.0f);
    stopped.UpdateInternal(2.0f);
    ASSERT_TRUE(stopped.Elapsed());
    stopped.Stop();
    EXPECT_FALSE(stopped.Elapsed());
    EXPECT_EQ(stopped.Progress(), 1.0f);
}

TEST(TimerTest, PausedAfterElapsingElapsesAgainOnNextUpdate) {
    Timer t;
    t.Start(1.0f);
    t.UpdateInternal(2.0f);
    t.Pause();
    EXPECT_EQ(t.State(), TimerState::Paused);
    t.Unpause();
    EXPECT_EQ(t.State(), TimerState::Running);
    // Even a zero step elapses it, because the 2 s already spent still exceed 1 s.
    t.UpdateInternal(0.0f);
    EXPECT_TRUE(t.Elapsed());
}

TEST(TimerTest, TimeBasesFollowScaleAndRealClock) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Time::SetTimeScale(0.0f);
    Timer scaled, unscaled, real;
    rt.Step();
    scaled.Start(10.0f);
    unscaled.Start(10.0f);
    real.Start(10.0f, true);
    real.Pause();
    // Sixty steps of 1/60 s make one second, which the zero time scale hides from the scaled
    // timer.
    for (int i = 0; i < 60; ++i) {
        rt.Step();
        scaled.Update();
        unscaled.UpdateUnscaled();
    }
    real.Unpause();
    real.UpdateRealTime();
    EXPECT_FLOAT_EQ(scaled.TimeSpent(), 0.0f);
    EXPECT_NEAR(unscaled.TimeSpent(), 1.0f, 1e-4);
    // Pausing only stops updates: the real-time timer jumps to the full second.
    EXPECT_NEAR(real.TimeSpent(), 1.0f, 1e-4);
}

}  // namespace

#pragma once
// A runtime on a manual clock for kit component tests: every frame lasts exactly 1/60 s (the first one 0).
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

namespace kittest {

inline constexpr float kFrame = 1.0f / 60.0f;

class FrameTest : public ::testing::Test {
  protected:
    FrameTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        // Physics steps are run by hand (PhysicsSteps) so that their count is exact.
        engine::Time::SetFixedDeltaTime(0.0f);
        runtime.Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    /// One frame (first-frame hooks run), then `n` physics steps of `interval`.
    void PhysicsSteps(int n, float interval = kFrame) {
        runtime.Step();
        for (int i = 0; i < n; ++i) scene().RunPhysicsStep(interval);
    }
    engine::Scene& scene() { return runtime.ActiveScene(); }
    engine::Runtime runtime;
};

inline void ExpectNear(engine::Vec3 a, engine::Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace kittest

#include <gtest/gtest.h>

#include <limits>

#include "engine/math/Math.h"

using namespace engine;

namespace {

const float kNoLimit = std::numeric_limits<float>::infinity();

// T = 1, dt = 0.1: omega 2, x 0.2, e = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.8189472.
TEST(SmoothDampTest, VectorStepIsLimitedByMaximumSpeedAlongItsDirection) {
    Vec3 velocity(0);
    // The change (−6, −8) of length 10 is cut to length M × T = 5: (−3, −4), so the target becomes (3, 4).
    Vec3 r = SmoothDamp(Vec3(0), Vec3(6, 8, 0), velocity, 1.0f, 5.0f, 0.1f);
    EXPECT_NEAR(r.x, 0.0517902f, 1e-5f);
    EXPECT_NEAR(r.y, 0.0690536f, 1e-5f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_NEAR(velocity.x, 0.9827366f, 1e-5f);
    EXPECT_NEAR(velocity.y, 1.3103154f, 1e-5f);
    // Without a limit the same step covers far more ground and never passes the target.
    Vec3 free(0);
    Vec3 p(0);
    for (int i = 0; i < 100; ++i) {
        p = SmoothDamp(p, Vec3(6, 8, 0), free, 1.0f, kNoLimit, 0.1f);
        EXPECT_LE(p.x, 6.0f);
        EXPECT_LE(p.y, 8.0f);
    }
    EXPECT_NEAR(p.x, 6.0f, 1e-3f);
}

TEST(SmoothDampTest, RotationStepIsComponentWiseNormalisedAndKeepsItsStateTangent) {
    // Identity towards 90 degrees about y, T = 0.1, dt = 0.02 (omega 20, x 0.4).
    Quat deriv(0, 0, 0, 0);
    Quat r = SmoothDamp(Quat(1, 0, 0, 0), AngleAxis(90, kUp), deriv, 0.1f, 0.02f);
    EXPECT_NEAR(r.y, 0.0442864f, 1e-5f);
    EXPECT_NEAR(r.w, 0.9990189f, 1e-5f);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_NEAR(deriv.y, 3.853917f, 1e-4f);
    EXPECT_NEAR(deriv.w, -0.1708438f, 1e-4f);
    EXPECT_NEAR(glm::dot(deriv, r), 0.0f, 1e-5f) << "the state has no part along the result";
}

TEST(SmoothDampTest, RotationTakesTheShorterArcAndStandsStillWithoutTime) {
    Quat q = AngleAxis(40, Vec3(1, 2, 0));
    Quat deriv(0, 0, 0, 0);
    // The negated rotation is the same one: nothing to do but renormalise.
    Quat r = SmoothDamp(q, -q, deriv, 0.3f, 0.02f);
    EXPECT_NEAR(glm::dot(r, q), 1.0f, 1e-6f);
    EXPECT_EQ(deriv, Quat(0, 0, 0, 0));
    // A target given with the far sign is reached the short way (angles only shrink).
    Quat target = -AngleAxis(100, Vec3(1, 2, 0));
    float last = Angle(q, target);
    for (int i = 0; i < 200; ++i) {
        q = SmoothDamp(q, target, deriv, 0.3f, 0.02f);
        float now = Angle(q, target);
        EXPECT_LE(now, last + 1e-3f) << "step " << i;
        last = now;
    }
    EXPECT_LT(last, 0.05f);
    Quat before = q;
    EXPECT_EQ(SmoothDamp(q, Quat(1, 0, 0, 0), deriv, 0.3f, 0.0f), before) << "no time, no move";
}

}  // namespace

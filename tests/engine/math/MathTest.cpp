/*
 * Checks rotations, smoothing, curves, gradients and number formatting against hand-worked values
 * and identities. Rotations are compared by the angle between them or by where they turn an axis,
 * since equal rotations can have different components. The format test changes a shared number
 * format and sets a default one again at its end.
 */
#include <gtest/gtest.h>

#include "engine/core/Format.h"
#include "engine/math/Curve.h"
#include "engine/math/Math.h"

using namespace engine;

namespace {

void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, LeftHandedFrameAndEulerOrder) {
    // Yaw 90 turns forward (+Z) to the right (+X); pitch 90 turns forward down.
    ExpectVec(Euler(0, 90, 0) * kForward, kRight);
    ExpectVec(Euler(90, 0, 0) * kForward, Vec3(0, -1, 0));
    // Z first, then X, then Y: roll does not move the forward axis.
    ExpectVec(Euler(30, 40, 50) * kForward, Euler(30, 40, 0) * kForward);
    // The round trip compares rotations rather than angles, because several angle triples describe
    // one rotation: a yaw of 350 equals -10.
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(80, 350, 5), Vec3(0, 0, 270)}) {
        Quat q = Euler(e);
        EXPECT_LT(Angle(Euler(ToEuler(q)), q), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(MathTest, LookRotationEdgeCases) {
    ExpectVec(LookRotation(Vec3(1, 0, 0)) * kForward, Vec3(1, 0, 0));
    Quat zero = LookRotation(Vec3(0));
    EXPECT_FLOAT_EQ(zero.w, 1.0f);
    // Looking along the up vector makes their cross product zero; normalising that without a
    // special case would give NaN.
    Quat up = LookRotation(Vec3(0, 1, 0), Vec3(0, 1, 0));
    EXPECT_FALSE(std::isnan(up.w));
    ExpectVec(up * kForward, Vec3(0, 1, 0));
    // Opposite vectors have no unique turning axis, so one has to be picked.
    ExpectVec(FromToRotation(kForward, -kForward) * kForward, -kForward);
    EXPECT_EQ(SafeNormalize(Vec3(1e-6f, 0, 0)), Vec3(0));
}

TEST(MathTest, SmoothDampMatchesHandComputedStepAndNeverOvershoots) {
    float v = 0;
    // T = 0.1, dt = 0.02: omega 20, x 0.4, e = 1 / (1 + 0.4 + 0.0768 + 0.01504).
    float r = SmoothDamp(0.0f, 10.0f, v, 0.1f, 10000.0f, 0.02f);
    float e = 1.0f / (1.0f + 0.4f + 0.48f * 0.16f + 0.235f * 0.064f);
    float temp = (0 + 20.0f * -10.0f) * 0.02f;
    // The speed limit allows a change of 10000 * 0.1 = 1000, so it does not cut the -10. With temp
    // = -4 and e = 0.6703, r is 10 - 14 * 0.6703 = 0.616.
    EXPECT_NEAR(r, 10.0f + (-10.0f + temp) * e, 1e-4f);
    EXPECT_NEAR(v, (0 - 20.0f * temp) * e, 1e-3f);
    float x = 0;
    v = 0;
    // Each step is twice the smoothing time, a coarse setting where overshoot would be likely.
    for (int i = 0; i < 200; ++i) {
        x = SmoothDamp(x, 1.0f, v, 0.05f, 10000.0f, 0.1f);
        EXPECT_LE(x, 1.0f);
    }
    // The angle form takes the short way round: from 350 up towards 370, not down towards 10.
    float a = SmoothDampAngle(350.0f, 10.0f, v = 0, 0.1f, 1e4f, 0.5f);
    // The result continues past 360 instead of wrapping to the range 0 to 10.
    EXPECT_GT(a, 365.0f);
    EXPECT_LE(a, 370.0f);
}

TEST(MathTest, CurvesAreHermiteAndClampedGradientsLinear) {
    Curve c = Curve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 2.0f);
    // Colour and alpha have separate key lists; alpha fades from 1 to 0.
    Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 1}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

TEST(FormatTest, CompositeFormats) {
    CurrentNumberFormat() = NumberFormat{",", "."};
    EXPECT_EQ(Format("{0}/{1}", 3, 5), "3/5");
    EXPECT_EQ(Format("Level_{0:00}", 7), "Level_07");
    EXPECT_EQ(Format("{0:n0}", 1234567), "1,234,567");
    EXPECT_EQ(Format("{0:n0}", -1234), "-1,234");
    EXPECT_EQ(Format("{0:0.0}", 2.25), "2.2");  // half to even, like the runtime's rounding
    // Doubled braces print as single ones, and an index without an argument stays in the text.
    EXPECT_EQ(Format("{{0}} {2}", 1), "{0} {2}");
    CurrentNumberFormat() = NumberFormat{".", ","};
    EXPECT_EQ(Format("{0:n0}", 1234567), "1.234.567");
    // The format is shared state, so leaving the swapped separators would affect later tests.
    CurrentNumberFormat() = NumberFormat{};
}

}  // namespace

/*
 * Tests splines built from knots with Bézier handles: length, sampling by distance, orientation,
 * edits, projection and loading from content. Most tests build a component through Make, using
 * Knot for terse input, and compare samples with lines, circles or a dense numeric walk whose
 * answer is known independently. Distances are arc lengths in world space, whereas the curve
 * parameter t may run unevenly. Each test gets its own Runtime, which must exist before any game
 * object is created.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Template.h"
#include "engine/core/Runtime.h"
#include "engine/spline/Spline.h"

using namespace engine;

namespace {

class SplineTest : public ::testing::Test {
  protected:
    SplineTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) {}
    // The game object holds the component, so the reference is good only until that object is
    // destroyed. Tests that build one spline per case destroy it at the end of the loop.
    Spline& Make(std::vector<SplineKnot> knots, bool closed = false) {
        GameObject& go = GameObject::Create("path");
        auto& s = go.AddComponent<Spline>();
        s.SetKnots(std::move(knots));
        s.SetClosed(closed);
        return s;
    }
    Runtime runtime;
};

// Handles are offsets from the knot's position, not points. The up vector is left at the default
// of SplineKnot.
SplineKnot Knot(Vec3 p, Vec3 in = Vec3(0), Vec3 out = Vec3(0), float roll = 0) {
    SplineKnot k;
    k.position = p;
    k.inHandle = in;
    k.outHandle = out;
    k.roll = roll;
    return k;
}

// Compares component by component, so the distance between the points may exceed eps slightly.
void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(SplineTest, StraightSegmentSamplesAtTheirArcLengthWhateverTheHandles) {
    // Handles change how fast the parameter runs along the line, never where a distance lands.
    struct Case {
        const char* name;
        Vec3 out, in;
    };
    const Case cases[] = {
        {"thirds", Vec3(0, 0, 10.0f / 3), Vec3(0, 0, -10.0f / 3)},
        {"zero handles", Vec3(0), Vec3(0)},
        {"uneven", Vec3(0, 0, 8), Vec3(0, 0, -0.5f)},
    };
    for (const Case& c : cases) {
        // With zero handles the position is z = 10(3t² - 2t³), so distance 2.5 lies near t = 0.326
        // and not at 0.25. Sampling with d / Length() as t would fail here.
        Spline& s = Make({Knot(Vec3(0), Vec3(0), c.out), Knot(Vec3(0, 0, 10), c.in)});
        EXPECT_NEAR(s.Length(), 10.0f, 1e-4f) << c.name;
        for (float d : {0.0f, 0.5f, 2.5f, 5.0f, 7.75f, 9.99f, 10.0f}) {
            SplineSample sample = s.SampleAtDistance(d);
            ExpectNear(sample.location, Vec3(0, 0, d), 2e-4f);
            // With zero handles the derivative vanishes at both ends, yet the samples at 0 and 10
            // must still give a usable direction.
            ExpectNear(sample.tangent, kForward, 1e-4f);
            EXPECT_NEAR(sample.distance, d, 1e-5f) << c.name;
            EXPECT_EQ(sample.curveIndex, 0);
        }
        Destroy(s.GetGameObject());
    }
}

TEST_F(SplineTest, QuarterCircleLengthAndSamplesMatchTheCircle) {
    // The usual four-point quarter circle of radius 1 around the origin, from +X to +Z.
    const float k = 0.5522847f;
    // The control points are (1,0,0), (1,0,k), (k,0,1) and (0,0,1). A cubic only approximates a
    // circle, with a radius error of about 0.0003, hence tolerances no tighter than 1e-3.
    Spline& s = Make({Knot(Vec3(1, 0, 0), Vec3(0), Vec3(0, 0, k)), Knot(Vec3(0, 0, 1), Vec3(k, 0, 0))});
    EXPECT_NEAR(s.Length(), kPi / 2, 1e-3f);
    for (int i = 0; i <= 8; ++i) {
        float angle = kPi / 2 * static_cast<float>(i) / 8;
        // Equal shares of the length must give equal angles: i = 4 is half the length and so 45
        // degrees, at about (0.707, 0, 0.707).
        SplineSample sample = s.SampleAtDistance(s.Length() * static_cast<float>(i) / 8);
        ExpectNear(sample.location, Vec3(std::cos(angle), 0, std::sin(angle)), 1e-3f);
        ExpectNear(sample.tangent, Vec3(-std::sin(angle), 0, std::cos(angle)), 2e-3f);
    }
}

TEST_F(SplineTest, BentCurvesPlaceEveryDistanceWhereADenseWalkPutsIt) {
    // Uneven handles make the parameter race and crawl; a zero handle stops it at an end.
    struct Case {
        const char* name;
        Vec3 out, in, end;
    };
    const Case cases[] = {{"s-bend", Vec3(6, 0, 1), Vec3(-6, 2, -1), Vec3(0, 1, 10)},
                          {"hook", Vec3(0, 0, 12), Vec3(8, 0, 0), Vec3(-3, 0, 2)},
                          {"zero start handle", Vec3(0), Vec3(0, 0, -7), Vec3(4, 0, 9)},
                          {"zero end handle", Vec3(0, 0, 7), Vec3(0), Vec3(4, 0, 9)}};
    for (const Case& c : cases) {
        Spline& s = Make({Knot(Vec3(0), Vec3(0), c.out), Knot(c.end, c.in)});
        const SplineCurve& curve = s.Curve(0);
        // Reference: 200,000 chords of the same curve evaluated in double precision.
        const auto& cp = curve.Points();
        // The cubic Bernstein form in doubles, written out here so that the reference does not
        // rely on the evaluation code under test.
        auto at = [&cp](double t) {
            double u = 1 - t;
            return glm::dvec3(cp[0]) * (u * u * u) + glm::dvec3(cp[1]) * (3 * u * u * t) +
                   glm::dvec3(cp[2]) * (3 * u * t * t) + glm::dvec3(cp[3]) * (t * t * t);
        };
        constexpr int kDense = 200000;
        std::vector<double> walked{0.0};
        // Entry i becomes the length walked up to t = i / kDense. The entries never decrease,
        // which the binary search below relies on.
        for (int i = 1; i <= kDense; ++i)
            walked.push_back(walked.back() +
                             glm::length(at(double(i) / kDense) - at(double(i - 1) / kDense)));
        EXPECT_NEAR(s.Length(), walked.back(), 1e-5 * walked.back()) << c.name;
        // Fractions very close to both ends, where a zero handle makes the parameter stall and a
        // table with coarse steps would be least accurate; the even steps from 1/40 to 39/40 cover
        // the rest.
        std::vector<double> fractions = {1e-5, 1e-4, 1e-3, 1 - 1e-3, 1 - 1e-4, 1 - 1e-5};
        for (int k = 1; k < 40; ++k) fractions.push_back(k / 40.0);
        for (double fraction : fractions) {
            double d = walked.back() * fraction;
            // The first entry not below d. Its index divided by kDense is the parameter at that
            // distance, off by at most one chord.
            size_t i =
                static_cast<size_t>(std::lower_bound(walked.begin(), walked.end(), d) - walked.begin());
            Vec3 expected(at(double(i) / kDense));
            SplineSample sample = s.SampleAtDistance(static_cast<float>(d));
            EXPECT_LT(glm::length(sample.location - expected), 3e-4f) << c.name << " at " << d;
            // Checks the way back too: the parameter of the sample must lead to the distance it
            // was asked for.
            EXPECT_NEAR(curve.DistanceAtT(sample.t), d, 1e-3) << c.name;
        }
        Destroy(s.GetGameObject());
    }
}

TEST_F(SplineTest, DistancesBeyondTheEndsClampAndCurvesChainByArcLength) {
    // Two straight legs of 4 and 3 give a total of 7, and the second curve starts at 4.
    Spline& s = Make({Knot(Vec3(0)), Knot(Vec3(0, 0, 4)), Knot(Vec3(3, 0, 4))});
    ASSERT_EQ(s.CurveCount(), 2);
    EXPECT_NEAR(s.Length(), 7.0f, 1e-4f);
    EXPECT_NEAR(s.CurveStartDistance(1), 4.0f, 1e-4f);
    struct Case {
        float d;
        Vec3 location;
        int curve;
        float inCurve;
    };
    // Distance 5 is 5 - 4 = 1 into curve 1, at (1, 0, 4). Negative and NaN input both land on the
    // start, and 100 lands on the end with an in-curve distance of 3.
    const Case cases[] = {{-5, Vec3(0), 0, 0},      {NAN, Vec3(0), 0, 0},     {3, Vec3(0, 0, 3), 0, 3},
                          {5, Vec3(1, 0, 4), 1, 1}, {7, Vec3(3, 0, 4), 1, 3}, {100, Vec3(3, 0, 4), 1, 3}};
    for (const Case& c : cases) {
        SplineSample sample = s.SampleAtDistance(c.d);
        ExpectNear(sample.location, c.location, 2e-3f);
        EXPECT_EQ(sample.curveIndex, c.curve) << c.d;
        EXPECT_NEAR(sample.distance, c.inCurve, 1e-3f) << c.d;
    }
}

TEST_F(SplineTest, OrientationFollowsTheTangentAndBanksWithKnotRoll) {
    // The roll goes from 0 to 90 degrees along a straight line, so half way it is 45. Banking
    // turns the up vector but must leave the forward axis on the tangent.
    Spline& s = Make({Knot(Vec3(0), Vec3(0), Vec3(0), 0), Knot(Vec3(0, 0, 10), Vec3(0), Vec3(0), 90)});
    struct Case {
        float d, roll;
    };
    for (Case c : {Case{0, 0}, Case{5, 45}, Case{10, 90}}) {
        SplineSample sample = s.SampleAtDistance(c.d);
        EXPECT_NEAR(sample.roll, c.roll, 1e-3f);
        ExpectNear(sample.orientation * kForward, kForward, 1e-4f);
        ExpectNear(sample.up, sample.orientation * kUp, 1e-5f);
        // Rolling about the direction of travel the way Euler z does.
        ExpectNear(sample.up, Euler(0, 0, c.roll) * kUp, 1e-4f);
    }
    // A knot's up tilts the frame; a zero up counts as world up.
    SplineKnot a = Knot(Vec3(0)), b = Knot(Vec3(10, 0, 0));
    // This spline runs along +X, and the chosen up is at right angles to it, so it should come out
    // unchanged apart from being normalized.
    a.up = b.up = Vec3(0, 1, -1);
    Spline& tilted = Make({a, b});
    ExpectNear(tilted.SampleAtDistance(5).up, glm::normalize(Vec3(0, 1, -1)), 1e-4f);
    a.up = b.up = Vec3(0);
    // The spline holds copies of the knots, so changing a and b has no effect until they are set
    // again.
    tilted.SetKnots({a, b});
    ExpectNear(tilted.SampleAtDistance(5).up, kUp, 1e-4f);
}

// Every query after an edit must see the new shape, whether the edit came through a method,
// through the raw knots plus MarkDirty, or through the transform.
TEST_F(SplineTest, EditsAndMovesRebuildTheTablesOnTheNextQuery) {
    Spline& s = Make({Knot(Vec3(0)), Knot(Vec3(0, 0, 10))});
    EXPECT_NEAR(s.Length(), 10, 1e-4f);
    s.SetKnot(1, Knot(Vec3(0, 0, 20)));
    EXPECT_NEAR(s.Length(), 20, 1e-4f);
    s.AddKnot(Knot(Vec3(5, 0, 20)));
    EXPECT_NEAR(s.Length(), 25, 1e-4f);
    // The new knot lies on the existing line, so it adds a curve; removing it again restores two.
    s.InsertKnot(1, Knot(Vec3(0, 0, 4)));
    EXPECT_EQ(s.CurveCount(), 3);
    s.RemoveKnot(1);
    s.RemoveKnot(7);  // ignored
    EXPECT_EQ(s.CurveCount(), 2);
    // Writing to m_knots directly goes round the methods that note an edit, so MarkDirty has to
    // follow. The last leg shrinks from 5 to 3, for a total of 20 + 3 = 23.
    s.m_knots[2].position = Vec3(0, 3, 20);
    s.MarkDirty();
    EXPECT_NEAR(s.Length(), 23, 1e-4f);
    // Closing adds a curve from the last knot (0, 3, 20) back to the origin, whose length is the
    // square root of 9 + 400, about 20.22.
    s.SetClosed(true);
    EXPECT_EQ(s.CurveCount(), 3);
    EXPECT_NEAR(s.Length(), 23 + std::sqrt(9.0f + 400.0f), 1e-3f);

    // World space: moving or scaling the object moves the samples without an explicit edit.
    s.SetClosed(false);
    s.GetTransform().SetPosition(Vec3(100, 0, 0));
    ExpectNear(s.SampleAtDistance(0).location, Vec3(100, 0, 0), 1e-4f);
    // Lengths are measured in world space, so a scale of 2 turns 23 into 46.
    s.GetTransform().SetLocalScale(Vec3(2));
    EXPECT_NEAR(s.Length(), 46, 1e-3f);
}

// Without a curve, queries must still answer: the sample sits at the object's position, its curve
// index is -1, and even Curve(0) can be asked for its length.
TEST_F(SplineTest, FewerThanTwoKnotsGiveNoCurvesAndASafeSample) {
    Spline& s = Make({});
    s.GetTransform().SetPosition(Vec3(1, 2, 3));
    EXPECT_EQ(s.CurveCount(), 0);
    EXPECT_EQ(s.Length(), 0);
    ExpectNear(s.SampleAtDistance(3).location, Vec3(1, 2, 3), 0);
    EXPECT_EQ(s.ProjectNearest(Vec3(9)).sample.curveIndex, -1);
    EXPECT_EQ(s.Curve(0).Length(), 0);
    s.AddKnot(Knot(Vec3(1, 0, 0)));
    // A single knot gives a place but no curve: the knot at (1, 0, 0) plus the object's position
    // (1, 2, 3) is (2, 2, 3).
    ExpectNear(s.ProjectNearest(Vec3(9)).sample.location, Vec3(2, 2, 3), 0);
    EXPECT_EQ(s.ProjectNearest(Vec3(9)).distanceInSpline, 0);
}

TEST_F(SplineTest, ProjectionPicksTheNearestCurveOfABentSpline) {
    // An S in the XZ plane: up +Z, a bend to +X, back down -Z with rounded corners.
    Spline& s = Make(
        {Knot(Vec3(0, 0, 0), Vec3(0), Vec3(0, 0, 2)), Knot(Vec3(0, 0, 10), Vec3(0, 0, -2), Vec3(0, 0, 2)),
         Knot(Vec3(5, 0, 10), Vec3(0, 0, 3), Vec3(0, 0, -3)), Knot(Vec3(5, 0, 0), Vec3(0, 0, 2))});
    ASSERT_EQ(s.CurveCount(), 3);
    struct Case {
        Vec3 point;
        int curve;
    };
    // The points lie beside, beyond and off the plane of the curves. (4, 0, 6) is 1 from the last
    // leg and 4 from the first, and (-3, 0, -3) lies before the start, so its projection clamps
    // there.
    const Case cases[] = {{Vec3(-1, 3, 2), 0}, {Vec3(1, 0, 6), 0},  {Vec3(2.5f, 0, 14), 1},
                          {Vec3(4, 0, 6), 2},  {Vec3(7, -2, 1), 2}, {Vec3(-3, 0, -3), 0}};
    for (const Case& c : cases) {
        SplineProjection p = s.ProjectNearest(c.point);
        EXPECT_EQ(p.sample.curveIndex, c.curve) << c.point.x << "," << c.point.z;
        // The answer is the nearest place: no sample along the spline is nearer.
        float best = glm::length(p.sample.location - c.point);
        // A brute-force walk in steps of 0.01 along the whole spline; the slack of 1e-3 allows for
        // rounding in sampling and projection.
        for (float d = 0; d <= s.Length(); d += 0.01f)
            ASSERT_GE(glm::length(s.SampleAtDistance(d).location - c.point), best - 1e-3f) << d;
        // The two distances must agree: the one along the spline is the start of the curve plus
        // the distance inside it, and sampling there must give the same place back.
        EXPECT_NEAR(p.distanceInSpline, s.CurveStartDistance(c.curve) + p.sample.distance, 1e-5f);
        ExpectNear(s.SampleAtDistance(p.distanceInSpline).location, p.sample.location, 2e-3f);
    }
}

TEST_F(SplineTest, ProjectionTieKeepsTheEarlierCurve) {
    // A U of straight legs: the point (2, 0, 4) is exactly 2 from both legs at their middles.
    Spline& s =
        Make({Knot(Vec3(0, 0, 0), Vec3(0), Vec3(0, 0, 2)), Knot(Vec3(0, 0, 8), Vec3(0, 0, -2), Vec3(0)),
              Knot(Vec3(4, 0, 8), Vec3(0), Vec3(0, 0, -2)), Knot(Vec3(4, 0, 0), Vec3(0, 0, 2))});
    SplineProjection p = s.ProjectNearest(Vec3(2, 0, 4));
    EXPECT_EQ(p.sample.curveIndex, 0);
    ExpectNear(p.sample.location, Vec3(0, 0, 4), 1e-4f);
    // The first leg is 8 long and the answer is its middle, so the distance is 4. An equally near
    // place on the last leg would give a much larger one.
    EXPECT_NEAR(p.distanceInSpline, 4.0f, 1e-3f);
    // Moved a hair towards the last leg, the last leg wins.
    EXPECT_EQ(s.ProjectNearest(Vec3(2.01f, 0, 4)).sample.curveIndex, 2);
}

TEST_F(SplineTest, KnotsLoadFromContent) {
    // Fields left out of a knot, such as the first one's roll and up, are allowed to be missing.
    Json json = Json::parse(R"({"name": "Path", "components": [{"type": "Spline", "m_closed": false,
        "m_knots": [{"position": [0, 0, 0], "outHandle": [0, 0, 1]},
                    {"position": [0, 0, 6], "inHandle": [0, 0, -1], "roll": 30, "up": [0, 1, 0]}]}]})");
    LoadContext ctx("templates/path");
    auto tmpl = Template::FromJson("templates/path", json, ctx);
    // Prints the first load error on failure, which says more than a null template would.
    ASSERT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].message);
    GameObject& go = Instantiate(*tmpl);
    Spline* s = go.GetComponent<Spline>();
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->Length(), 6, 1e-4f);
    EXPECT_NEAR(s->SampleAtDistance(6).roll, 30, 1e-4f);

    // Holds two mistakes, a position with two numbers and the unknown key tilt. The test asks only
    // that loading fails with some error, not which one is reported.
    Json bad =
        Json::parse(R"({"components": [{"type": "Spline", "m_knots": [{"position": [0, 0], "tilt": 1}]}]})");
    LoadContext badCtx("templates/bad_path");
    EXPECT_FALSE(Template::FromJson("templates/bad_path", bad, badCtx));
    EXPECT_FALSE(badCtx.Errors().empty());
}

}  // namespace

/*
 * Checks a 2D Bezier path: its editing, evenly spaced sampling, loading from content, the curve
 * formulas and a mover that travels along it. The path is a flat list in which indices divisible
 * by 3 are anchors and the two points between anchors are controls. An open path of n segments
 * therefore has 3n + 1 points, and closing it adds two more controls. Editing tests compare the
 * whole list, because a wrong insert or erase shifts every later point. The mover counts anchors
 * as position indices and converts them to a segment and a t from 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/spline/Bezier.h"
#include "kit/spline/BezierCurve.h"
#include "kit/spline/SplineMover.h"
#include "kit/spline/SplinePath.h"
#include "kit/spline/SplinePathCreator.h"

using namespace engine;
using kit::SplinePath;
using Points = std::vector<Vec2>;

namespace {

void ExpectPoints(const SplinePath& path, const Points& expected, const char* name) {
    // Must come before the loop, which indexes both lists. A fatal failure leaves just this
    // helper, so the calling test goes on with its next case.
    ASSERT_EQ(path.NumPoints(), static_cast<int>(expected.size())) << name;
    for (int i = 0; i < path.NumPoints(); ++i) {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-4f) << name << " point " << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-4f) << name << " point " << i;
    }
}

// One segment around the origin: anchors one unit to either side, controls half a unit off in x
// and y.
const Points kDefault = {{-1, 0}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {1, 0}};
// kDefault after AddSegment((3, 0)) with automatic control points off.
const Points kTwoSegments = {{-1, 0},      {-0.5f, 0.5f},  {0.5f, -0.5f}, {1, 0},
                             {1.5f, 0.5f}, {2.25f, 0.25f}, {3, 0}};

TEST(SplinePathTest, ConstructorLaysOneSegmentAroundTheCentre) {
    SplinePath path(Vec2(2, 3));
    ExpectPoints(path, {{1, 3}, {1.5f, 3.5f}, {2.5f, 2.5f}, {3, 3}}, "centred");
    EXPECT_EQ(path.NumSegments(), 1);
    EXPECT_FALSE(path.IsClosed());
    EXPECT_FALSE(path.AutoSetControlPoints());
}

// Each case edits its own fresh default path, so the cases do not depend on their order.
TEST(SplinePathTest, EditingOperations) {
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* name;
        std::function<void(SplinePath&)> edit;
        Points expected;
    };
    const Case cases[] = {
        {"add mirrors the last control",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
         },
         kTwoSegments},
        {"split gives the new anchor smooth controls",
         [](SplinePath& p) {
             // The new anchor becomes index 3 with a control on either side. Both neighbour
             // anchors are sqrt(2) away, and half of that is r, so the controls sit r to the left
             // and right of (0, 1), along the line that treats both neighbours alike.
             p.SplitSegment({0, 1}, 0);
         },
         {{-1, 0}, {-0.5f, 0.5f}, {-r, 1}, {0, 1}, {r, 1}, {0.5f, -0.5f}, {1, 0}}},
        {"delete refused on one segment", [](SplinePath& p) { p.DeleteSegment(0); }, kDefault},
        {"delete refused on a closed path of two",
         [](SplinePath& p) {
             // Closed, the path has two segments, and neither call may remove one. Opening it
             // again takes off the closing controls, so an untouched path equals kDefault.
             p.SetIsClosed(true);
             p.DeleteSegment(3);
             p.DeleteSegment(0);
             p.SetIsClosed(false);
         },
         kDefault},
        {"delete the first anchor",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
             // Removes points 0 to 2, so the old anchor 3 becomes the first point.
             p.DeleteSegment(0);
         },
         {{1, 0}, {1.5f, 0.5f}, {2.25f, 0.25f}, {3, 0}}},
        {"delete a middle anchor",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
             // Removes the anchor together with the controls on both sides, points 2 to 4. The
             // outer controls, 1 and 5, now shape the joined segment.
             p.DeleteSegment(3);
         },
         {{-1, 0}, {-0.5f, 0.5f}, {2.25f, 0.25f}, {3, 0}}},
        {"delete the last anchor",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
             // Removes points 4 to 6, which leaves the path as it was before the segment was
             // added.
             p.DeleteSegment(6);
         },
         kDefault},
        {"delete ignores a control index",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
             // Index 4 is not divisible by 3, so it is no anchor.
             p.DeleteSegment(4);
         },
         kTwoSegments},
        {"close adds the closing controls",
         [](SplinePath& p) { p.SetIsClosed(true); },
         {{-1, 0}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {1, 0}, {1.5f, 0.5f}, {-1.5f, -0.5f}}},
        {"close then open restores the path",
         [](SplinePath& p) {
             p.SetIsClosed(true);
             p.SetIsClosed(true);  // no change
             p.SetIsClosed(false);
         },
         kDefault},
        {"moving an anchor carries its controls",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
             // The anchor moves by (0, 1), and points 2 and 4 move by the same amount.
             p.MovePoint(3, {1, 1});
         },
         {{-1, 0}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {1.5f, 1.5f}, {2.25f, 0.25f}, {3, 0}}},
        {"moving a control keeps the opposite one collinear at its distance",
         [](SplinePath& p) {
             p.AddSegment({3, 0});
             // Point 4 was r away from anchor (1, 0). The moved control is now straight below the
             // anchor, so point 4 goes straight above it and keeps that distance: (1, r).
             p.MovePoint(2, {1, -1});
         },
         {{-1, 0}, {-0.5f, 0.5f}, {1, -1}, {1, 0}, {1, r}, {2.25f, 0.25f}, {3, 0}}},
        {"moving the first control of an open path moves nothing else",
         [](SplinePath& p) {
             // Anchor 0 of an open path has one control, so there is no opposite one to align.
             p.MovePoint(1, {-2, 2});
         },
         {{-1, 0}, {-2, 2}, {0.5f, -0.5f}, {1, 0}}},
        {"moving anchor 0 of a closed path carries both of its controls",
         [](SplinePath& p) {
             p.SetIsClosed(true);
             // On a closed path the incoming control of anchor 0 is the last point, index 5, so
             // the move has to wrap around the list.
             p.MovePoint(0, {-1, 1});
         },
         {{-1, 1}, {-0.5f, 1.5f}, {0.5f, -0.5f}, {1, 0}, {1.5f, 0.5f}, {-1.5f, 0.5f}}},
        {"automatic controls: switching on derives them",
         [](SplinePath& p) { p.SetAutoSetControlPoints(true); },
         {{-1, 0}, {-0.5f, 0}, {0.25f, 0}, {1, 0}}},
        {"automatic controls: a control does not move",
         [](SplinePath& p) {
             p.SetAutoSetControlPoints(true);
             // The call leaves the list alone, since the control's place follows from the anchors.
             p.MovePoint(2, {5, 5});
         },
         {{-1, 0}, {-0.5f, 0}, {0.25f, 0}, {1, 0}}},
        {"automatic controls: moving an anchor re-derives its neighbours",
         [](SplinePath& p) {
             p.SetAutoSetControlPoints(true);
             p.AddSegment({3, 0});
             p.MovePoint(3, {1, 2});
         },
         // Anchor 3's controls lie along the bisector direction (-1, 0) at half the neighbour distances;
         // the end controls then sit halfway to the next control.
         {{-1, 0}, {-0.7071f, 1}, {-0.4142f, 2}, {1, 2}, {2.4142f, 2}, {2.7071f, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SplinePath path;
        c.edit(path);
        ExpectPoints(path, c.expected, c.name);
    }
}

TEST(SplinePathTest, AutomaticControlsOnAClosedPathAreSmoothEverywhere) {
    SplinePath path;
    path.AddSegment({1, 2});
    path.SetAutoSetControlPoints(true);
    path.SetIsClosed(true);
    ASSERT_EQ(path.NumPoints(), 9);  // three segments, closed
    for (int anchor = 0; anchor < path.NumPoints(); anchor += 3) {
        // LoopIndex is needed for anchor 0, whose incoming control is index -1 and wraps to 8.
        Vec2 in = path[path.LoopIndex(anchor - 1)] - path[anchor];
        Vec2 out = path[path.LoopIndex(anchor + 1)] - path[anchor];
        // A zero cross product puts both controls on one line through the anchor. That also holds
        // when they lie on the same side, so the dot product must be negative as well.
        EXPECT_NEAR(in.x * out.y - in.y * out.x, 0, 1e-4f) << anchor;  // collinear
        EXPECT_LT(glm::dot(in, out), 0) << anchor;                     // on opposite sides
    }
}

TEST(SplinePathTest, LoopIndexWrapsBothWays) {
    SplinePath path;
    // Closing gives six points in two segments, so index 6 is point 0 again.
    path.SetIsClosed(true);
    EXPECT_EQ(path.LoopIndex(-1), 5);
    EXPECT_EQ(path.LoopIndex(6), 0);
    EXPECT_EQ(path.LoopIndex(3), 3);
    auto seg = path.GetPointsInSegment(1);
    // The closing segment ends on the first anchor, which is not stored a second time.
    EXPECT_EQ(seg[3], path[0]);
}

TEST(SplinePathTest, EvenlySpacedPointsOnAStraightPath) {
    SplinePath path;
    // Controls at thirds of the straight line make x grow evenly with t.
    path.MovePoint(1, {-1.0f / 3, 0});
    path.MovePoint(2, {1.0f / 3, 0});
    std::vector<Vec2> pts = path.CalculateEvenlySpacedPoints(0.25f, 1);
    // A length of 2 at spacing 0.25 gives eight steps, nine points with the start. Rounding may
    // leave the last one just out of reach, so eight are accepted too.
    ASSERT_GE(pts.size(), 8u);
    EXPECT_LE(pts.size(), 9u);
    EXPECT_EQ(pts[0], Vec2(-1, 0));
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_NEAR(glm::length(pts[i] - pts[i - 1]), 0.25f, 1e-4f) << i;
        EXPECT_NEAR(pts[i].y, 0, 1e-5f);
    }
    // The end anchor need not be in the list, but the last point is at most one spacing away from
    // it.
    EXPECT_NEAR(pts.back().x, 1, 0.25f + 1e-4f);
}

TEST(SplinePathTest, EvenlySpacedPointsOnACurvedPathFollowTheCurve) {
    SplinePath path;
    path.AddSegment({2, 2});
    std::vector<Vec2> pts = path.CalculateEvenlySpacedPoints(0.1f, 4);
    ASSERT_GT(pts.size(), 20u);
    // This measures straight chords between points on a bent curve, so the tolerance is wider than
    // in the straight test.
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_NEAR(glm::length(pts[i] - pts[i - 1]), 0.1f, 5e-3f) << i;
}

// Besides zero, negative and non-finite numbers, the cases include a tiny spacing and a huge
// resolution: positive and finite, but they would ask for an enormous number of steps. The
// fallback is the list of anchors plus one log line.
TEST(SplinePathTest, EvenlySpacedPointsRefuseUnusableNumbersWithTheAnchors) {
    struct Case {
        float spacing, resolution;
    };
    const Case cases[] = {{0, 1},     {-1, 1},     {NAN, 1},         {INFINITY, 1}, {0.1f, 0},
                          {0.1f, -2}, {0.1f, NAN}, {0.1f, INFINITY}, {1e-12f, 1},   {0.1f, 1e12f}};
    SplinePath path;
    path.AddSegment({3, 0});
    for (const Case& c : cases) {
        // A new capture for each case, so the expected count of 1 belongs to a single call.
        LogCapture log;
        std::vector<Vec2> pts = path.CalculateEvenlySpacedPoints(c.spacing, c.resolution);
        EXPECT_EQ(pts, (std::vector<Vec2>{{-1, 0}, {1, 0}, {3, 0}})) << c.spacing << " " << c.resolution;
        EXPECT_EQ(log.Count("CalculateEvenlySpacedPoints needs a positive spacing"), 1);
    }
    path.SetIsClosed(true);
    // A closed path gives the same three anchors, without repeating the first at the end.
    EXPECT_EQ(path.CalculateEvenlySpacedPoints(0, 1), (std::vector<Vec2>{{-1, 0}, {1, 0}, {3, 0}}));
}

TEST(SplinePathTest, LoadsFromContentInsideItsCreator) {
    Json json = Json::parse(R"({"components": [{"type": "SplinePathCreator", "spacing": 0.5,
        "path": {"points": [[0, 0], [1, 0], [2, 0], [3, 0], [4, 0], [5, 0]], "isClosed": true}}]})");
    LoadContext ctx("templates/path2d");
    auto tmpl = Template::FromJson("templates/path2d", json, ctx);
    ASSERT_TRUE(tmpl);
    kit::SplinePathCreator creator;
    ASSERT_TRUE(tmpl->ReadComponent(creator));
    EXPECT_TRUE(creator.path.IsClosed());
    // Six points are two segments when closed; an open path could not have six.
    EXPECT_EQ(creator.path.NumSegments(), 2);
    EXPECT_EQ(creator.spacing, 0.5f);
    // The content does not mention resolution, so the component's own default remains.
    EXPECT_EQ(creator.resolution, 1.0f);
}

using SplinePathCreatorTest = kittest::FrameTest;

TEST_F(SplinePathCreatorTest, CreatePathCentresOnTheObject) {
    GameObject& go = GameObject::Create("Path");
    go.GetTransform().SetPosition(Vec3(2, 3, 4));
    auto& creator = go.AddComponent<kit::SplinePathCreator>();
    // Changes the path first, so that Reset has to replace it and not just leave a default one in
    // place.
    creator.path.AddSegment({9, 9});
    creator.Reset();
    // The object's x and y become the centre; its z of 4 has no place in a 2D path.
    ExpectPoints(creator.path, {{1, 3}, {1.5f, 3.5f}, {2.5f, 2.5f}, {3, 3}}, "reset");
}

TEST(BezierTest, EvaluationClampsAndDeCasteljauExtrapolates) {
    Vec2 a(0, 0), b(0, 1), c(1, 1), d(1, 0);
    EXPECT_EQ(kit::Bezier::EvaluateQuadratic(a, b, c, 0.5f), Vec2(0.25f, 0.75f));
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x = 3/8 + 1/8 = 0.5 and y = 3/8 + 3/8 =
    // 0.75.
    EXPECT_EQ(kit::Bezier::EvaluateCubic(a, b, c, d, 0.5f), Vec2(0.5f, 0.75f));
    EXPECT_EQ(kit::Bezier::EvaluateCubic(a, b, c, d, 2), d);
    EXPECT_EQ(kit::Bezier::EvaluateCubic(a, b, c, d, -1), a);

    Vec3 A(0), B(1, 0, 0), C(2, 0, 0), D(3, 0, 0);
    EXPECT_NEAR(kit::BezierCurve::DeCasteljausAlgorithm(A, B, C, D, 0.5f).x, 1.5f, 1e-6f);
    // The points are evenly spaced, so x is 3t, and t = 2 gives 6, beyond D. The Bezier version
    // above stops at its end point for the same t.
    EXPECT_NEAR(kit::BezierCurve::DeCasteljausAlgorithm(A, B, C, D, 2).x, 6, 1e-5f);
    Vec3 bent =
        kit::BezierCurve::DeCasteljausAlgorithm(Vec3(0), Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0), 0.5f);
    EXPECT_NEAR(bent.x, 0.5f, 1e-6f);
    EXPECT_NEAR(bent.y, 0.75f, 1e-6f);
}

TEST(BezierTest, GetBezierCurveGivesElevenPointsEndingOnD) {
    struct Case {
        Vec3 A, B, C, D;
    };
    const Case cases[] = {{Vec3(0), Vec3(1, 2, 0), Vec3(3, 2, 0), Vec3(4, 0, 0)},
                          {Vec3(5), Vec3(5), Vec3(5), Vec3(5)},
                          {Vec3(-1, 7, 2), Vec3(0, -3, 9), Vec3(100, 0, 0), Vec3(0.1f, 0.2f, 0.3f)}};
    std::vector<Vec3> list(30, Vec3(9));  // stale contents are replaced
    for (const Case& c : cases) {
        kit::BezierCurve::GetBezierCurve(c.A, c.B, c.C, c.D, list);
        ASSERT_EQ(list.size(), 11u);
        EXPECT_EQ(list.front(), c.A);
        // Compared exactly: the last point has to be D itself, not a sum of rounded steps that
        // comes close to it.
        EXPECT_EQ(list.back(), c.D);
        Vec3 at09 = kit::BezierCurve::DeCasteljausAlgorithm(c.A, c.B, c.C, c.D, 0.9f);
        // Eleven points are ten steps of 0.1, so index 9 belongs to t = 0.9.
        EXPECT_NEAR(glm::length(list[9] - at09), 0, 1e-3f);
    }
}

// Anchors at x = 0, 3, 6, 9 on a straight path: three segments, four position indices.
SplinePath StraightPath() {
    SplinePath path(Vec2(1.5f, 0));
    // Both anchors are placed before the controls, because moving an anchor carries its controls
    // along. With controls at thirds, AddSegment continues the pattern: it mirrors 2 about 3 to
    // get 4, then takes 5 as the midpoint of 4 and 6.
    path.MovePoint(0, {0, 0});
    path.MovePoint(3, {3, 0});
    path.MovePoint(1, {1, 0});
    path.MovePoint(2, {2, 0});
    path.AddSegment({6, 0});
    path.AddSegment({9, 0});
    return path;
}

TEST(SplineMoverTest, PositionIndicesAndSegmentClamping) {
    int seg = -1;
    float t = -1;
    struct Case {
        int p, seg;
        float t;
    };
    // Position p is the end of segment p - 1, so t is 1. Position 0 has no segment before it and
    // is the start of segment 0 instead.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{3, 2, 1}}) {
        kit::SplineMover::ConvertToSegmentPosition(c.p, seg, t);
        EXPECT_EQ(seg, c.seg);
        EXPECT_EQ(t, c.t);
    }
    SplinePath path = StraightPath();
    kit::SplineMover mover;
    // Starts at position 2 of 4 with speed 1. Four positions have three segments between them.
    mover.Create(2, 4, 1, &path);
    EXPECT_EQ(mover.CurrentSegmentIndex(), 1);
    EXPECT_EQ(mover.CurrentT(), 1);
    EXPECT_EQ(mover.GetMaxSegments(), 3);
    // A step past either end stays on the last or first segment.
    EXPECT_EQ(mover.GetNextSegmentIndex(2, 1), 2);
    EXPECT_EQ(mover.GetNextSegmentIndex(0, -1), 0);
    EXPECT_EQ(mover.GetNextSegmentIndex(1, 1), 2);
    mover.SetTargetPosition(3);
    EXPECT_EQ(mover.TargetPositionIndex(), 2);
    EXPECT_EQ(mover.TargetSegmentIndex(), 2);
    mover.SetTargetPositionIndex(0);
    EXPECT_EQ(mover.TargetPositionIndex(), 0);
    EXPECT_EQ(mover.TargetT(), 0);
}

TEST(SplineMoverTest, TravelsAtChordSpeedAndRestsOnTheTarget) {
    SplinePath path = StraightPath();
    kit::SplineMover mover;
    mover.Create(0, 4, 3, &path);
    mover.Update(0.5f);
    EXPECT_FALSE(mover.IsMoving);  // already on its target
    mover.SetTargetPositionIndex(3);
    // Speed 3 for 0.5 s covers 1.5 units; divided by the 3-unit distance between the segment's
    // anchors, that moves t by 0.5.
    mover.Update(0.5f);  // 1.5 units of a 3-unit chord
    EXPECT_TRUE(mover.IsMoving);
    EXPECT_EQ(mover.CurrentSegmentIndex(), 0);
    EXPECT_NEAR(mover.CurrentT(), 0.5f, 1e-5f);

    struct Leg {
        int target;
        Vec2 rest;
    };
    // One leg forward over the whole path and two back, so crossings between segments are covered
    // in both directions.
    for (Leg leg : {Leg{3, {9, 0}}, Leg{1, {3, 0}}, Leg{0, {0, 0}}}) {
        mover.SetTargetPositionIndex(leg.target);
        int updates = 0;
        // IsMoving is still false from the previous rest when a new target is set, so one update
        // must run before it is tested. The counter ends the loop if the mover never arrives.
        do {
            mover.Update(0.1f);
        } while (mover.IsMoving && ++updates < 1000);
        ASSERT_LT(updates, 1000) << leg.target;
        Vec2 at = path.GetPosition(mover.CurrentSegmentIndex(), mover.CurrentT());
        EXPECT_NEAR(at.x, leg.rest.x, 1e-4f) << leg.target;
        EXPECT_EQ(mover.CurrentSegmentIndex(), mover.TargetSegmentIndex());
        // Exact equality: the mover must take over the target's values on arrival, without
        // overshoot or a small remainder.
        EXPECT_EQ(mover.CurrentT(), mover.TargetT());
    }
}

TEST(SplineMoverTest, CoincidentAnchorsAreCrossedWithoutNaN) {
    SplinePath path;
    // All points end up at the origin, so the distance between anchors is 0 and dividing a step by
    // it would give infinity or NaN.
    for (int i = 0; i < 4; ++i) path.MovePoint(i, {0, 0});
    path.AddSegment({0, 0});
    kit::SplineMover mover;
    mover.Create(0, 3, 1, &path);
    mover.SetTargetPositionIndex(2);
    // The first pass runs regardless of IsMoving, which is false until an update has seen the new
    // target. Ten updates are the limit for arriving.
    for (int i = 0; i < 10 && (i == 0 || mover.IsMoving); ++i) mover.Update(0.1f);
    EXPECT_FALSE(mover.IsMoving);
    EXPECT_FALSE(std::isnan(mover.CurrentT()));
    EXPECT_EQ(mover.CurrentSegmentIndex(), 1);
}

}  // namespace

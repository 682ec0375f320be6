/*
 * Drives a spline rider frame by frame and checks where it sits, how far it has travelled and
 * whether its end flag is set. Most tests build a straight two-knot path and a standing rider
 * below it, then run one frame so that the snap onto the path is over before distance or speed is
 * set by hand. After that a frame adds speed times scaled frame time to m_currentDistance, stops
 * or wraps it at the ends, and places the object from the path sample plus its offsets.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/spline/Spline3DFunctions.h"
#include "kit/spline/Spline3DMovement.h"

using namespace engine;
using kittest::ExpectNear;

namespace {

class Spline3DMovementTest : public kittest::FrameTest {
  protected:
    /// A straight path from `from` to `to`.
    Spline& Path(Vec3 from, Vec3 to, const char* name = "Path") {
        GameObject& go = GameObject::Create(name);
        auto& s = go.AddComponent<Spline>();
        SplineKnot a, b;
        a.position = from;
        b.position = to;
        s.SetKnots({a, b});
        return s;
    }
    /// A rider under `spline`, snapped on at `at`, standing still.
    kit::Spline3DMovement& Rider(Spline& spline, Vec3 at) {
        // The spline's object is the parent because the rider is given no m_spline and looks for
        // one among its ancestors.
        GameObject& go = GameObject::Create("Rider", spline.GetTransform());
        go.GetTransform().SetPosition(at);
        auto& m = go.AddComponent<kit::Spline3DMovement>();
        // Zero speed makes the first frame a pure snap, so the distance afterwards is that of the
        // projected point.
        m.m_speed = 0;
        Frames(1);
        return m;
    }
};

TEST_F(Spline3DMovementTest, LevelContentBuildsARiderThatRides) {
    Json json = Json::parse(R"({"name": "Level", "children": [
        {"name": "Path", "components": [{"type": "Spline", "m_knots": [
            {"position": [0, 0, 0]}, {"position": [0, 0, 10]}, {"position": [10, 0, 10]}]}]},
        {"name": "Player", "transform": {"position": [0.5, 0, 2]}, "components": [{"type": "Spline3DMovement",
            "m_spline": "Path", "m_speed": 0, "m_defaultSpeed": 6, "m_stopAtEnd": true, "m_yPosOffset": 1}]}]})");
    LoadContext ctx("levels/test");
    auto tmpl = Template::FromJson("levels/test", json, ctx);
    // Stops the test here if loading failed, since the template is dereferenced next, and prints
    // the first load error if there is one.
    ASSERT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].message);
    GameObject& level = Instantiate(*tmpl);
    auto* rider = level.GetTransform().Find("Player")->GetGameObject().GetComponent<kit::Spline3DMovement>();
    ASSERT_TRUE(rider);
    Frames(1);
    // The path starts along z, so the rider at (0.5, 0, 2) snaps to (0, 0, 2) and loses its
    // sideways 0.5. m_yPosOffset then lifts it by 1.
    ExpectNear(rider->GetTransform().Position(), Vec3(0, 1, 2));
    // The content sets a speed of 0, so the rider waits at distance 2 until this line.
    rider->m_speed = rider->m_defaultSpeed;
    Frames(120);  // 12 m of a 20 m ride
    // Two metres from the snap plus 12 ridden. The first leg is 10 long, so the rider is 4 into
    // the second one, facing +x, with progress 14 / 20 = 0.7.
    EXPECT_NEAR(rider->m_currentDistance, 14, 1e-3f);
    ExpectNear(rider->GetTransform().Position(), Vec3(4, 1, 10));
    ExpectNear(rider->GetTransform().Forward(), Vec3(1, 0, 0));
    EXPECT_NEAR(rider->m_progress, 0.7f, 1e-4f);
    Frames(60);
    EXPECT_TRUE(rider->m_hasReachedEnd);
    // Another 6 m would lead to 20, the full length. The rider is held 0.001 short of it, which
    // keeps progress below 1.
    EXPECT_NEAR(rider->m_currentDistance, 19.999f, 1e-3f);
}

TEST_F(Spline3DMovementTest, FirstFrameSnapsOntoTheAncestorsSpline) {
    Spline& s = Path(Vec3(0), Vec3(0, 0, 10));
    // An object without a spline between rider and path shows that the search goes on past the
    // direct parent.
    GameObject& holder = GameObject::Create("Holder", s.GetTransform());
    GameObject& go = GameObject::Create("Rider", holder.GetTransform());
    go.GetTransform().SetPosition(Vec3(3, 0, 4));
    auto& m = go.AddComponent<kit::Spline3DMovement>();
    // Already found when the component is added, before a frame has run.
    EXPECT_EQ(m.m_spline.Get(), &s);
    m.m_speed = 0;
    // Set by hand to show that the first frame's projection clears it.
    m.m_hasReachedEnd = true;
    Frames(1);
    // The snap also moves the rider from the holder to the spline's own object.
    EXPECT_EQ(go.GetTransform().Parent(), &s.GetTransform());
    ExpectNear(go.GetTransform().Position(), Vec3(0, 0, 4));
    EXPECT_NEAR(m.m_currentDistance, 4, 1e-3f);
    EXPECT_FALSE(m.m_hasReachedEnd);
    EXPECT_NEAR(m.m_splineLength, 10, 1e-4f);
    EXPECT_NEAR(m.m_progress, 0.4f, 1e-4f);
}

// At speed 60 a frame moves 1 unit on a path of 10. From 9.5 that gives 10.5, which is either held
// at 9.999 or wrapped to 0, with the extra 0.5 dropped. Backwards from 0.5 it gives -0.5, held at
// 0 or wrapped to 9.999. Reaching the far end with m_stopAtEnd raises the flag; wrapping and
// reaching the start leave it as it was.
TEST_F(Spline3DMovementTest, StepStopsWrapsOrMovesBackAtTheEnds) {
    struct Case {
        const char* name;
        bool stopAtEnd;
        float start, speed;  // one frame of 1/60 s moves speed / 60
        bool reachedBefore;
        float distance;
        bool reachedAfter;
    };
    const Case cases[] = {
        {"rides on", true, 5.0f, 60, false, 6.0f, false},
        {"stops at the far end", true, 9.5f, 60, false, 9.999f, true},
        {"stops at the start", true, 0.5f, -60, false, 0.0f, false},
        {"start keeps the end flag", true, 0.5f, -60, true, 0.0f, true},
        {"moving back keeps the end flag", true, 8.0f, -60, true, 7.0f, true},
        {"wraps to the start, overshoot dropped", false, 9.5f, 60, false, 0.0f, false},
        {"wraps to the far end", false, 0.5f, -60, false, 9.999f, false},
    };
    Spline& s = Path(Vec3(0), Vec3(0, 0, 10));
    for (const Case& c : cases) {
        auto& m = Rider(s, Vec3(0));
        m.m_stopAtEnd = c.stopAtEnd;
        // These fields must be set after Rider has run its first frame, because the snap writes
        // the distance and clears the end flag.
        m.m_currentDistance = c.start;
        m.m_hasReachedEnd = c.reachedBefore;
        m.m_speed = c.speed;
        Frames(1);
        EXPECT_NEAR(m.m_currentDistance, c.distance, 1e-4f) << c.name;
        EXPECT_EQ(m.m_hasReachedEnd, c.reachedAfter) << c.name;
        ExpectNear(m.GetTransform().Position(), Vec3(0, 0, c.distance));
        EXPECT_NEAR(m.m_progress, c.distance / 10, 1e-5f) << c.name;
        EXPECT_LT(m.m_progress, 1.0f) << c.name;
        Destroy(m.GetGameObject());
        Frames(1);
    }
}

TEST_F(Spline3DMovementTest, EndFlagStaysThroughRidingBackUntilANewProjection) {
    Spline& s = Path(Vec3(0), Vec3(0, 0, 2));
    auto& m = Rider(s, Vec3(0, 0, 1.5f));
    m.m_stopAtEnd = true;
    m.m_speed = 3;
    // 0.05 per frame for 20 frames would lead from 1.5 to 2.5, so the rider is stopped at 1.999.
    Frames(20);
    EXPECT_TRUE(m.m_hasReachedEnd);
    EXPECT_NEAR(m.m_currentDistance, 1.999f, 1e-4f);
    m.m_speed = -3;
    // 45 frames cover 2.25, more than the way back, so the rider rests at exactly 0 with the flag
    // still set.
    Frames(45);
    EXPECT_TRUE(m.m_hasReachedEnd);
    EXPECT_EQ(m.m_currentDistance, 0);
    m.ProjectOntoSpline(s);
    EXPECT_FALSE(m.m_hasReachedEnd);
}

TEST_F(Spline3DMovementTest, RideScalesWithTimeAndFreezesWhenDisabled) {
    Spline& s = Path(Vec3(0), Vec3(0, 0, 100));
    auto& m = Rider(s, Vec3(0));
    m.m_speed = 6;
    Time::SetTimeScale(0.5f);
    // 60 frames at half time scale are half a second of scaled time, so speed 6 covers 3 units.
    Frames(60);
    Time::SetTimeScale(1);
    EXPECT_NEAR(m.m_currentDistance, 3, 1e-3f);
    m.SetEnabled(false);
    Frames(30);
    EXPECT_NEAR(m.m_currentDistance, 3, 1e-3f);
    ExpectNear(m.GetTransform().Position(), Vec3(0, 0, 3));
    m.SetEnabled(true);
    Frames(10);
    // Riding resumes from 3: ten frames at 6 / 60 add 1. The 30 disabled frames are not made up
    // for.
    EXPECT_NEAR(m.m_currentDistance, 4, 1e-3f);
}

TEST_F(Spline3DMovementTest, RotationFollowsThePathOnlyWhenAsked) {
    // The path runs along +x so that a rider turned to follow it differs from one left facing
    // kForward.
    Spline& s = Path(Vec3(0), Vec3(10, 0, 0));
    for (bool setRotation : {true, false}) {
        GameObject& go = GameObject::Create("Rider", s.GetTransform());
        auto& m = go.AddComponent<kit::Spline3DMovement>();
        m.m_setRotation = setRotation;
        Frames(3);
        ExpectNear(go.GetTransform().Forward(), setRotation ? Vec3(1, 0, 0) : kForward);
        Destroy(go);
        Frames(1);
    }
}

TEST_F(Spline3DMovementTest, FinalLocationOffsetsUpAndToTheRightOfTravel) {
    // Sideways = -(tangent x up) * offset: a full unit on level ground, less where the path climbs.
    struct Case {
        const char* name;
        Vec3 to;
        Vec3 expectedShift;  // for m_yPosOffset 1, m_horizontalPosOffset 2
    };
    // At 45 degrees the tangent is (0, r, r), and its cross product with up has length r, so an
    // offset of 2 shifts by 2r. Straight up the product is zero and the sideways shift vanishes.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {"forward", Vec3(0, 0, 10), Vec3(2, 1, 0)},
        {"along +x", Vec3(10, 0, 0), Vec3(0, 1, -2)},
        {"climbing at 45 degrees", Vec3(0, 10, 10), Vec3(2 * r, 1, 0)},
        {"straight up", Vec3(0, 10, 0), Vec3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        Spline& s = Path(Vec3(0), c.to);
        auto& m = Rider(s, Vec3(0));
        m.m_yPosOffset = 1;
        m.m_horizontalPosOffset = 2;
        SplineSample sample = s.SampleAtDistance(2);
        SCOPED_TRACE(c.name);
        ExpectNear(m.GetFinalLocation(sample) - sample.location, c.expectedShift);
        // Puts the rider on the sampled point. It stands still, so the frame must place it at the
        // same location that GetFinalLocation gave.
        m.m_currentDistance = 2;
        Frames(1);
        ExpectNear(m.GetTransform().Position(), sample.location + c.expectedShift);
        Destroy(s.GetGameObject());
        Frames(1);
    }
}

TEST_F(Spline3DMovementTest, ProjectionResultMovesNothingAndMatchesTheProjection) {
    Spline& s = Path(Vec3(0), Vec3(0, 0, 10));
    GameObject& go = GameObject::Create("Rider");
    auto& m = go.AddComponent<kit::Spline3DMovement>();
    // With the component disabled and no frame run, only the two calls below could move the
    // object.
    m.SetEnabled(false);
    m.m_yPosOffset = 0.5f;
    go.GetTransform().SetPosition(Vec3(-2, 1, 7));
    Vec3 position;
    Quat rotation;
    float distance = -1;
    m.GetProjectOntoSplineResult(s, position, rotation, distance);
    ExpectNear(go.GetTransform().Position(), Vec3(-2, 1, 7));
    EXPECT_EQ(go.GetTransform().Parent(), nullptr);
    // The nearest path point is (0, 0, 7). The object's own height of 1 is dropped and the offset
    // of 0.5 counts from the path.
    ExpectNear(position, Vec3(0, 0.5f, 7));
    EXPECT_NEAR(distance, 7, 1e-3f);
    // Applies the projection for real; it must land where the query said, since both start from
    // the same untouched position.
    m.ProjectOntoSpline(s);
    ExpectNear(go.GetTransform().Position(), position);
    EXPECT_NEAR(Angle(go.GetTransform().Rotation(), rotation), 0, 1e-2f);
    EXPECT_NEAR(m.m_currentDistance, distance, 1e-6f);
}

TEST_F(Spline3DMovementTest, ProjectionSampleKeepsItsCurvesDistance) {
    GameObject& go = GameObject::Create("Path");
    auto& s = go.AddComponent<Spline>();
    SplineKnot a, b, c;
    b.position = Vec3(0, 0, 4);
    c.position = Vec3(6, 0, 4);
    s.SetKnots({a, b, c});
    float distance = 0;
    // The path goes 4 along z and then 6 along x, and the nearest point is (2, 0, 4). The sample's
    // distance counts from the start of its curve, so it is 2, while the output argument counts
    // from the start of the path: 4 + 2 = 6. A rider's m_currentDistance is of the second kind.
    SplineSample sample = kit::Spline3DFunctions::GetProjectionSample(s, Vec3(2, 1, 5), distance);
    EXPECT_EQ(sample.curveIndex, 1);
    EXPECT_NEAR(sample.distance, 2, 1e-3f);
    EXPECT_NEAR(distance, 6, 1e-3f);
}

TEST_F(Spline3DMovementTest, WithoutASplineItLogsAndStaysPut) {
    LogCapture log;
    GameObject& go = GameObject::Create("Lonely");
    go.GetTransform().SetPosition(Vec3(1, 2, 3));
    auto& m = go.AddComponent<kit::Spline3DMovement>();
    Frames(5);
    // Five frames give one message, so the missing spline is not reported again on each frame.
    EXPECT_EQ(log.Count("Object 'Lonely' with SplineMovement Component needs to have a parent with Spline "
                        "Component!"),
              1);
    ExpectNear(go.GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(m.m_currentDistance, 0);
}

TEST_F(Spline3DMovementTest, ZeroLengthSplineGivesProgressZeroAndStaysInRange) {
    // Both knots coincide, so the length is 0 and a plain distance / length would give NaN for the
    // progress.
    Spline& s = Path(Vec3(1, 0, 1), Vec3(1, 0, 1));
    for (bool stopAtEnd : {true, false}) {
        auto& m = Rider(s, Vec3(5));
        m.m_stopAtEnd = stopAtEnd;
        m.m_speed = 1;
        Frames(3);
        EXPECT_EQ(m.m_splineLength, 0);
        EXPECT_EQ(m.m_currentDistance, 0) << stopAtEnd;
        EXPECT_EQ(m.m_progress, 0) << stopAtEnd;
        // With stopping on, the far end is reached at once and the flag is set; with wrapping the
        // distance returns to 0 and the flag stays clear.
        EXPECT_EQ(m.m_hasReachedEnd, stopAtEnd);
        ExpectNear(m.GetTransform().Position(), Vec3(1, 0, 1));
        Destroy(m.GetGameObject());
        Frames(1);
    }
}

}  // namespace

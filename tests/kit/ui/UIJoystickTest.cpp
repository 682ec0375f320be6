// The on-screen sticks, driven by injected pointer input on a 1920 x 1080 canvas at scale 1.
#include "kit/ui/UIJoystick.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Input;
using engine::PointerPhase;
using engine::Vec2;

// Drops the depth. At canvas scale 1 these positions are in the same units as the injected
// pointer, so both can be compared directly.
Vec2 WorldOf(const engine::RectTransform& rt) {
    return Vec2(rt.GetTransform().Position());
}

// A 300 x 300 base in the lower left (radius 150 px), a centre and a knob inside it.
class JoystickTest : public test::UiTest {
  protected:
    JoystickTest() {
        m_canvas = &MakeCanvas();
        m_base = &MakeBox(m_canvas->GetTransform(), "Stick", {-600, -300}, {300, 300});
        AddImage(*m_base);
        m_centre = &MakeBox(m_base->GetTransform(), "Centre", {0, 0}, {10, 10});
        m_knob = &MakeBox(m_base->GetTransform(), "Knob", {0, 0}, {120, 120});
        AddImage(*m_knob);
    }
    // The knob and centre are assigned before the first frame runs, so the stick never updates
    // without them.
    kit::UIJoystick& MakeStick() {
        auto& stick = m_base->GetGameObject().AddComponent<kit::UIJoystick>();
        stick.StickRect = m_knob;
        stick.CenterReference = m_centre;
        Frames(1);
        return stick;
    }
    // Each injected phase gets a frame of its own, so that press, move and release are seen one
    // after another and not merged into one update.
    void Press(Vec2 at) {
        Input::InjectPointer(at, PointerPhase::Down);
        Frames(1);
    }
    void MoveTo(Vec2 at) {
        Input::InjectPointer(at, PointerPhase::Move);
        Frames(1);
    }
    void Release(Vec2 at) {
        Input::InjectPointer(at, PointerPhase::Up);
        Frames(1);
    }

    engine::Canvas* m_canvas = nullptr;
    engine::RectTransform* m_base = nullptr;
    engine::RectTransform* m_centre = nullptr;
    engine::RectTransform* m_knob = nullptr;
};

// The offset (30, 40) is 50 long and stays as it is. (300, 400) is 500 long, so for radius 100 it
// shrinks to a fifth, (60, 80). With radius 0 the knob sits on the centre and the axes read zero,
// with no division by the radius.
TEST(JoystickMath, TheKnobStaysWithinTheRadiusAndAZeroRadiusReadsNothing) {
    EXPECT_EQ(kit::ClampKnob({10, 10}, {40, 50}, 100), Vec2(40, 50));
    Vec2 clamped = kit::ClampKnob({0, 0}, {300, 400}, 100);
    EXPECT_NEAR(clamped.x, 60, 1e-4);
    EXPECT_NEAR(clamped.y, 80, 1e-4);
    EXPECT_EQ(kit::ClampKnob({5, 5}, {300, 400}, 0), Vec2(5, 5));
    EXPECT_EQ(kit::StickAxes({300, 400}, {0, 0}, 0), Vec2(0));
}

// The unclamped axes are the drag divided by the radius of 150, and the plain ones are cut to
// length 1. A drag of (-300, -400) reads (-2, -2.667) unclamped; its length of 500 brings the
// plain axes to (-0.6, -0.8).
TEST_F(JoystickTest, ADragGivesDirectionAndMagnitudeWithinTheRadius) {
    struct Case {
        Vec2 drag;
        Vec2 axes, unclamped;
    } cases[] = {
        {{75, 0}, {0.5f, 0}, {0.5f, 0}},
        {{0, -150}, {0, -1}, {0, -1}},
        {{90, 120}, {0.6f, 0.8f}, {0.6f, 0.8f}},
        {{300, 0}, {1, 0}, {2, 0}},
        {{-300, -400}, {-0.6f, -0.8f}, {-2, -8.0f / 3}},
    };
    auto& stick = MakeStick();
    EXPECT_FLOAT_EQ(stick.Radius(), 150);
    for (const Case& c : cases) {
        Vec2 from{1000, 500};
        Press(from);
        EXPECT_EQ(WorldOf(*m_base), from) << "the base floats to the press";
        MoveTo(from + c.drag);
        EXPECT_TRUE(stick.JoystickDown);
        EXPECT_NEAR(stick.Horizontal(), c.axes.x, 1e-4) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(stick.Vertical(), c.axes.y, 1e-4) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(stick.HorizontalUnclamped(), c.unclamped.x, 1e-4);
        EXPECT_NEAR(stick.VerticalUnclamped(), c.unclamped.y, 1e-4);
        Release(from + c.drag);
        EXPECT_EQ(stick.Horizontal(), 0) << "nothing reads while the pointer is up";
        EXPECT_EQ(stick.HorizontalUnclamped(), 0);
        // Two seconds for the knob to glide back and the base to go home, so the next case starts
        // from rest.
        Frames(120);
    }
}

TEST_F(JoystickTest, OnReleaseTheKnobGlidesBackAndOnlyThenTheBaseGoesHome) {
    auto& stick = MakeStick();
    Vec2 home = WorldOf(*m_base);
    Vec2 from{1000, 500};
    Press(from);
    MoveTo(from + Vec2(150, 0));
    Release(from + Vec2(150, 0));
    // Still outside the reset distance after a few frames: the base stays where the press put it.
    Frames(3);
    // Knob and centre are both children of the base, so this distance shows the glide alone,
    // wherever the base stands.
    float gap = glm::length(WorldOf(*m_knob) - WorldOf(*m_centre));
    EXPECT_GT(gap, stick.m_minDistanceToReset);
    EXPECT_LT(gap, 150);
    EXPECT_EQ(WorldOf(*m_base), from);
    Frames(120);
    EXPECT_LT(glm::length(WorldOf(*m_knob) - WorldOf(*m_centre)), stick.m_minDistanceToReset);
    EXPECT_NEAR(WorldOf(*m_base).x, home.x, 1e-3);
    EXPECT_NEAR(WorldOf(*m_base).y, home.y, 1e-3);
}

// At time scale 0 neither the press nor the drag takes hold, and the base does not float to the
// finger.
TEST_F(JoystickTest, AStoppedClockIgnoresTheFinger) {
    auto& stick = MakeStick();
    Vec2 home = WorldOf(*m_base);
    engine::Time::SetTimeScale(0);
    Press({1000, 500});
    MoveTo({1100, 500});
    EXPECT_FALSE(stick.JoystickDown);
    EXPECT_EQ(stick.Horizontal(), 0);
    EXPECT_EQ(WorldOf(*m_base), home);
    // The time scale is global and would stop the clock for later tests too. The release then ends
    // the injected press.
    engine::Time::SetTimeScale(1);
    Release({1100, 500});
}

TEST_F(JoystickTest, TheAnimatedStickTakesPressesOnlyInItsAreaAndHidesAfterItsBackAnimation) {
    // Anchored from 0 to half the canvas width, so it covers x from 0 to 960: the press at 1500 is
    // outside it and the one at 600 inside.
    auto& area = MakeRect(m_canvas->GetTransform(), "Area", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& stick = m_base->GetGameObject().AddComponent<kit::UIJoystickAnimated>();
    stick.m_stickRect = m_knob;
    stick.m_centerReference = m_centre;
    stick.m_touchArea = &area;
    auto* knobImage = m_knob->GetGameObject().GetComponent<engine::UiImage>();
    Frames(1);

    Press({1500, 500});  // the right half is outside the area
    MoveTo({1600, 500});
    EXPECT_FALSE(stick.JoystickDown);
    Release({1600, 500});

    Press({600, 500});
    MoveTo({675, 500});
    EXPECT_TRUE(stick.JoystickDown);
    EXPECT_TRUE(stick.StickVisible());
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4);
    Release({675, 500});
    EXPECT_FALSE(stick.JoystickDown);
    // The unclamped value follows the finger and drops to zero on release, unlike the clamped one,
    // which is taken from the knob.
    EXPECT_EQ(stick.HorizontalUnclamped(), 0);
    EXPECT_GT(stick.Horizontal(), 0) << "the animated stick reads the gliding knob";

    // Nearly home, the back animation keeps it visible for its duration, then it hides.
    for (int i = 0; i < 120 && stick.BackAnimTimer().State() != kit::TimerState::Running; ++i) Frames(1);
    // The wait above gives up after 120 frames, so this tells a started back animation from a
    // timeout.
    ASSERT_EQ(stick.BackAnimTimer().State(), kit::TimerState::Running);
    EXPECT_TRUE(stick.StickVisible());
    // The cast cuts off a part of a frame, and the two extra frames cover that and the hiding
    // itself. A duration of 0.25 s would give 15 + 2 frames.
    Frames(static_cast<int>(stick.m_backAnimDuration * 60) + 2);
    EXPECT_FALSE(stick.StickVisible());
    EXPECT_FALSE(knobImage->Enabled());
}

}  // namespace

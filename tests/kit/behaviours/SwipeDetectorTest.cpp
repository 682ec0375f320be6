/*
 * Tests swipe recognition at two levels. The classifier is called directly with positions, a time
 * and thresholds, and yields a direction or nothing. The detector component is then fed pointer
 * events frame by frame, and its swipe events are collected in a vector for inspection. Times in
 * the second group come from the fixture's clock, so a slow drag is made by running more frames.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/Input.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/behaviours/SwipeDetector.h"

using namespace engine;
using kit::SwipeDetector;

namespace {

TEST(SwipeClassifyTest, DirectionsAndThresholds) {
    const Vec2 view(1000, 500);
    const Vec2 o(500, 250);
    struct Case {
        const char* what;
        Vec2 delta;
        double seconds;
        float swipe, time;
        std::optional<Vec2> expected;
    };
    // Each axis is divided by its own viewport size and the larger fraction picks the direction; a
    // tie gives none. The distance must exceed the threshold: 50 / 1000 = 0.05 is rejected, 51 /
    // 1000 passes. The time limit is inclusive, and a limit of 0 switches it off.
    Case cases[] = {
        {"right", {100, 10}, 0.1, 0.01f, 0.3f, Vec2(1, 0)},
        {"left", {-100, 10}, 0.1, 0.01f, 0.3f, Vec2(-1, 0)},
        {"up", {10, 100}, 0.1, 0.01f, 0.3f, Vec2(0, 1)},
        {"down", {10, -100}, 0.1, 0.01f, 0.3f, Vec2(0, -1)},
        // Fractions of the viewport decide: 100 px across is 0.1, 60 px up is 0.12.
        {"aspect", {100, 60}, 0.1, 0.01f, 0.3f, Vec2(0, 1)},
        {"equal fractions", {100, 50}, 0.1, 0.01f, 0.3f, std::nullopt},
        {"below threshold", {40, 0}, 0.1, 0.05f, 0.3f, std::nullopt},
        {"at threshold", {50, 0}, 0.1, 0.05f, 0.3f, std::nullopt},
        {"just above", {51, 0}, 0.1, 0.05f, 0.3f, Vec2(1, 0)},
        {"too slow", {300, 0}, 0.31, 0.01f, 0.3f, std::nullopt},
        {"exactly in time", {300, 0}, 0.3, 0.01f, 0.3f, Vec2(1, 0)},
        {"no time limit", {300, 0}, 9.0, 0.01f, 0.0f, Vec2(1, 0)},
        {"no movement", {0, 0}, 0.1, 0.0f, 0.3f, std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = SwipeDetector::Classify(o, o + c.delta, c.seconds, view, c.swipe, c.time);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // An empty viewport gives no fractions to compare, so the result is no swipe.
    EXPECT_EQ(SwipeDetector::Classify(o, o + Vec2(100, 0), 0.1, Vec2(0), 0.01f, 0.3f), std::nullopt);
}

class SwipeDetectorTest : public kittest::FrameTest {
  protected:
    SwipeDetectorTest() {
        Input::Reset();
        Input::SetScreenSize({800, 600});
        GameObject& go = GameObject::Create("swipes");
        detector = &go.AddComponent<SwipeDetector>();
        connection =
            detector->OnSwipeEvent.Connect([this](const kit::SwipeEventData& e) { seen.push_back(e); });
    }
    ~SwipeDetectorTest() override { Input::Reset(); }
    void Pointer(Vec2 p, PointerPhase phase) {
        Input::InjectPointer(p, phase);
        Frame();
    }
    // NewFrame must come before Step, otherwise the detector would not see the event just
    // injected.
    void Frame() {
        Input::NewFrame();  // no render module here to start the input frame
        runtime.Step();
    }
    SwipeDetector* detector;
    std::vector<kit::SwipeEventData> seen;
    Connection connection;
};

TEST_F(SwipeDetectorTest, ReleaseReportsOneSwipeWithItsEnds) {
    Pointer({100, 100}, PointerPhase::Down);
    Pointer({200, 110}, PointerPhase::Move);
    // By default a swipe is reported on release only, however far the pointer has already moved.
    EXPECT_TRUE(seen.empty());
    Pointer({300, 120}, PointerPhase::Up);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].direction, Vec2(1, 0));
    EXPECT_EQ(seen[0].startMousePos, Vec2(100, 100));
    EXPECT_EQ(seen[0].endMousePos, Vec2(300, 120));
}

TEST_F(SwipeDetectorTest, SlowDragIsNotASwipe) {
    Pointer({100, 100}, PointerPhase::Down);
    for (int i = 0; i < 30; ++i) Frame();  // half a second on the clock
    // The distance is ample, 300 of 600 pixels, so only the half second on the clock can rule this
    // out.
    Pointer({100, 400}, PointerPhase::Up);
    EXPECT_TRUE(seen.empty());
}

TEST_F(SwipeDetectorTest, HoldingChainsSwipesFromEachEnd) {
    detector->m_triggerOnHold = true;
    Pointer({100, 100}, PointerPhase::Down);
    Pointer({100, 200}, PointerPhase::Move);
    // 2 / 600 is about 0.003 of the height. A rejected move leaves the start at (100, 200), which
    // is why the second swipe begins there and not at (100, 202).
    Pointer({100, 202}, PointerPhase::Move);  // too short from the new start
    Pointer({300, 202}, PointerPhase::Move);
    ASSERT_EQ(seen.size(), 2u);
    // The first swipe covers 100 / 600, about 0.17 of the height; the second covers 200 / 800 =
    // 0.25 of the width.
    EXPECT_EQ(seen[0].direction, Vec2(0, 1));
    EXPECT_EQ(seen[1].direction, Vec2(1, 0));
    EXPECT_EQ(seen[1].startMousePos, Vec2(100, 200));
}

}  // namespace

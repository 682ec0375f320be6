/*
 * Exercises kit::UIScrollView on a real canvas: grid layout, bounds, dragging, flicks, snapping,
 * animated scrolling, element scaling and the page dots that follow it. MakeView builds a view
 * from JSON, and a test then moves it by setting the content position, by feeding pointer events
 * to its handlers through Drag, or by a gesture on the screen. Scrolling right makes the content's
 * x negative and scrolling down makes its y positive, both held within the content's bounds.
 * Positions change at once, whereas snapping, coasting, animation and centre notifications need
 * frames to pass, so a check without Frames sees the state before any of them.
 */
#include "kit/ui/UIScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiFixture.h"
#include "kit/ui/UIScrollViewPageDots.h"

namespace {

using engine::Vec2;

// A 1920 x 1080 screen at canvas scale 1, a 600 x 400 view in the middle and 200 x 300 cells.
class ScrollViewTest : public test::UiTest {
  protected:
    // The asset roots are global, so the old ones are saved before they are replaced. The cache is
    // cleared on both changes, or a template loaded under one set of roots could be served under
    // the other.
    ScrollViewTest() : m_roots(engine::Assets::Roots()) {
        engine::Assets::SetRoots(
            {SLICEWAY_CONTENT_DIR, std::string(SLICEWAY_TEST_FIXTURES) + "/kit/ui/fixtures"});
        engine::Assets::ClearCache();
        m_canvas = &MakeCanvas();
    }
    ~ScrollViewTest() override {
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
    }

    /// The view, created from a template so its settings are in place when it is created; `fields` is more
    /// JSON for the UIScrollView (after a comma).
    kit::UIScrollView& MakeView(const std::string& fields = "", int elements = 0,
                                const std::string& elementTemplate = "scroll_cell") {
        // `fields` is pasted in as raw JSON without a leading comma: "\"m_snapEnabled\": false"
        // becomes one more member after the element template. An empty `elementTemplate` is
        // written as null, not as an empty name, which gives a view without a template.
        std::string json = R"({"name": "View", "components": [
            {"type": "RectTransform", "m_sizeDelta": [600, 400]}, {"type": "UiImage"},
            {"type": "UIScrollView", "m_elementTemplate": )" +
                           (elementTemplate.empty() ? std::string("null") : "\"" + elementTemplate + "\"") +
                           (fields.empty() ? "" : ", " + fields) + "}]}";
        engine::LoadContext ctx("test/view");
        auto tmpl = engine::Template::FromJson("test/view", engine::Json::parse(json), ctx);
        EXPECT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
        // Keeps the template alive for the rest of the test, beyond this function's own pointer.
        m_templates.push_back(tmpl);
        auto& view = *engine::Instantiate(*tmpl, &m_canvas->GetTransform()).GetComponent<kit::UIScrollView>();
        for (int i = 0; i < elements; ++i) view.AddElement();
        return view;
    }

    static engine::PointerEventData At(Vec2 position, Vec2 delta = {0, 0}, Vec2 press = {0, 0}) {
        engine::PointerEventData e;
        e.position = position;
        e.delta = delta;
        e.pressPosition = press;
        return e;
    }
    /// A drag from `from` in `steps` equal frame-long steps of `step` each, released after `holdFrames`.
    void Drag(kit::UIScrollView& view, Vec2 from, Vec2 step, int steps, int holdFrames = 0) {
        auto begin = At(from, {0, 0}, from);
        view.OnBeginDrag(begin);
        Vec2 at = from;
        for (int i = 0; i < steps; ++i) {
            // The frame comes before the step, so each move falls into a frame of its own and no
            // time passes between the last move and the release unless `holdFrames` asks for it.
            Frames(1);
            at += step;
            auto e = At(at, step, from);
            view.OnDrag(e);
        }
        Frames(holdFrames);
        // The release carries no delta, so any velocity it adds must come from the drag steps
        // before it.
        auto end = At(at, {0, 0}, from);
        view.OnEndDrag(end);
    }

    engine::Canvas* m_canvas = nullptr;
    std::vector<std::shared_ptr<engine::Template>> m_templates;
    std::vector<std::filesystem::path> m_roots;
};

Vec2 AnchoredOf(engine::GameObject* go) {
    return engine::RectTransform::Of(*go)->AnchoredPosition();
}

// Columns 0 means one endless row: element 3 is at 150 + 3 * 300 = 1050. With 2 columns, element 3
// is column 1 of row 1, at 150 + 300 = 450 and -150 - 325 = -475. With 1 column, element 2 is at
// -150 - 2 * 325 = -800.
TEST_F(ScrollViewTest, PlacesElementsOnTheGridAndGrowsTheContent) {
    struct Case {
        int columns;
        int index;
        Vec2 position;
        // Lower bounds, not exact sizes. In the row, four pitches of 300 make 1200; in the
        // columns, the last cell's lower edge is its centre plus half its height, 475 + 150 = 625.
        // The content is never expected to be smaller than the 600 x 400 view.
        Vec2 minContent;
    };
    // Pitch with the defaults: 200 x 300 + (100, 25) = 300 x 325; element 0 at (150, -150).
    const Case cases[] = {
        {0, 3, {1050, -150}, {1200, 400}},
        {2, 3, {450, -475}, {600, 625}},
        {1, 2, {150, -800}, {600, 950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("columns " + std::to_string(c.columns));
        auto& view = MakeView("\"m_maxHorizontalElements\": " + std::to_string(c.columns), c.index + 1);
        EXPECT_EQ(view.Pitch(), Vec2(300, 325));
        EXPECT_EQ(AnchoredOf(view.GetElement(c.index)), c.position);
        EXPECT_GE(view.ContentSize().x, c.minContent.x);
        EXPECT_GE(view.ContentSize().y, c.minContent.y);
    }
}

// The index is -x / 300, rounded: 450 gives 1.5 and goes up to 2, 750 gives 2.5 and goes down to
// 2, 751 goes to 3. Rounding halves upwards would fail at 750. No frame runs, so snapping cannot
// move the content before the check.
TEST_F(ScrollViewTest, CentreIndexRoundsHalvesToEven) {
    auto& view = MakeView("", 8);
    struct Case {
        float x;
        int index;
    };
    const Case cases[] = {{0, 0}, {-149, 0}, {-450, 2}, {-750, 2}, {-749, 2}, {-751, 3}, {-1050, 4}};
    for (const Case& c : cases) {
        view.SetContentPosition({c.x, 0});
        EXPECT_EQ(view.ElementIndexHorizontalCenter(), c.index) << "x = " << c.x;
    }
}

TEST_F(ScrollViewTest, ContentStaysWithinTheViewAndHittingABoundStopsThatAxis) {
    auto& view = MakeView("\"m_maxHorizontalElements\": 2", 8);  // content 600 x 1450 in a 600 x 400 view
    // The content may move up until its lower edge meets the view's: 1450 - 400 = 1050. It is
    // exactly as wide as the view, so x has no room and stays 0.
    const float maxY = view.ContentSize().y - 400;
    struct Case {
        Vec2 asked;
        Vec2 expected;
    };
    const Case cases[] = {
        {{50, 10}, {0, 10}}, {{-50, -10}, {0, 0}}, {{0, 5000}, {0, maxY}}, {{0, 300}, {0, 300}}};
    for (const Case& c : cases) {
        view.SetContentPosition(c.asked);
        EXPECT_EQ(view.ContentPosition(), c.expected) << c.asked.x << ", " << c.asked.y;
    }
    // Relies on the last case having left y at 300. The position is divided by the whole content
    // size, not by the distance it can travel.
    EXPECT_NEAR(view.NormalizedInvertedContentPosition().y, 300 / view.ContentSize().y, 1e-6f);
    auto& row = MakeView("", 3);  // content 900 wide
    row.SetContentPosition({-5000, 0});
    // 600 - 900 = -300. The next line gives 300 / 900, a third, although the row is scrolled to
    // its very end.
    EXPECT_EQ(row.ContentPosition().x, 600 - row.ContentSize().x);
    EXPECT_NEAR(row.NormalizedInvertedContentPosition().x, 300.0f / 900.0f, 1e-6f);
}

// Snapping goes to the nearest element: -420 / -300 is 1.4, so element 1; -480 gives 1.6, so
// element 2. The flick of 240 would snap to element 1 from where it is released, and it is the
// added velocity that carries it on to -600. With eight elements the content is 2400 wide, which
// puts the bound at 600 - 2400 = -1800.
TEST_F(ScrollViewTest, SlowContentSnapsToTheNearestElementAndFastContentCoastsFirst) {
    struct Case {
        const char* name;
        std::string fields;
        float start;
        float flick;  // screen pixels of a quick drag to the left, 0 for none
        float expected;
    };
    const Case cases[] = {
        {"a bit past element 1", "", -420, 0, -300},
        {"nearer element 2", "", -480, 0, -600},
        {"snapping off keeps the position", "\"m_snapEnabled\": false", -420, 0, -420},
        {"a flick coasts past the next element", "", 0, 240, -600},
        {"a flick cannot leave the content", "", -1800, 400, -1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& view = MakeView(c.fields, 8);
        view.SetContentPosition({c.start, 0});
        if (c.flick != 0) {
            // One step, so the threshold-free drag moves it by the flick and the release adds velocity.
            Drag(view, {1000, 500}, {-c.flick, 0}, 1);
            EXPECT_LT(view.ScrollVelocity().x, 0);
        }
        // Ten seconds at 60 frames a second, enough for coasting and snapping to settle.
        Frames(600);
        EXPECT_NEAR(view.ContentPosition().x, c.expected, 0.5f);
    }
}

TEST_F(ScrollViewTest, OnlyAQuickReleaseAddsVelocity) {
    struct Case {
        int holdFrames;
        bool adds;
    };
    // 0.2 s is the flick window: 6 frames is 0.1 s, 18 frames 0.3 s.
    const Case cases[] = {{0, true}, {6, true}, {18, false}};
    for (const Case& c : cases) {
        auto& view = MakeView("\"m_snapEnabled\": false", 8);
        // Three steps of -20 end at -660, well away from the bounds at 0 and -1800, where the
        // velocity of that axis would be stopped.
        view.SetContentPosition({-600, 0});
        // Holding passes frames without a move, so the release comes that much later than the last
        // step.
        Drag(view, {1000, 500}, {-20, 0}, 3, c.holdFrames);
        EXPECT_EQ(view.ScrollVelocity().x != 0, c.adds) << c.holdFrames << " frames held";
        EXPECT_FALSE(view.IsDragging);
    }
}

// The release velocity equals the drag's last step in reference units, up to a cap: 1200 is cut to
// 500, while 200 stays as it is. It is read right after the release, before a frame can slow it
// down.
TEST_F(ScrollViewTest, FlickIsCappedAndScaledToTheReferenceScreen) {
    auto& view = MakeView("\"m_snapEnabled\": false", 8);
    view.SetContentPosition({-900, 0});
    Drag(view, {1500, 500}, {-1200, 0}, 1);
    EXPECT_NEAR(view.ScrollVelocity().x, -500, 1e-3f);  // capped at m_endDragMaxDeltaMagnitude

    // Half the reference width: screen pixels count twice.
    engine::Input::SetScreenSize({960, 540});
    auto& small = MakeView("\"m_snapEnabled\": false", 8);
    small.SetContentPosition({-900, 0});
    Drag(small, {700, 270}, {-100, 0}, 1);
    // The screen is 960 wide against the reference 1920, a factor of 2: 100 pixels move the
    // content by 200, from -900 to -1100.
    EXPECT_EQ(small.ContentPosition().x, -1100);
    EXPECT_NEAR(small.ScrollVelocity().x, -200, 1e-3f);
}

// A single row moves sideways only and a single column up and down only. With 2 columns the larger
// part of the step decides: {-30, 20} moves x by -30, {-10, 30} moves y by 30, and the smaller
// part is dropped.
TEST_F(ScrollViewTest, DragDirectionFollowsTheColumnCount) {
    struct Case {
        int columns;
        Vec2 step;
        Vec2 moved;
    };
    const Case cases[] = {
        {0, {-30, 0}, {-30, 0}}, {0, {0, 30}, {0, 0}},    {0, {-30, 20}, {-30, 0}}, {1, {-30, 0}, {0, 0}},
        {1, {0, 30}, {0, 30}},   {1, {-30, 20}, {0, 20}}, {2, {-30, 20}, {-30, 0}}, {2, {-10, 30}, {0, 30}},
    };
    for (const Case& c : cases) {
        // Wide gaps and a deep first row, so every layout has room to move on both axes it allows.
        auto& view = MakeView("\"m_maxHorizontalElements\": " + std::to_string(c.columns) +
                                  ", \"m_snapEnabled\": false, \"m_offsetBetween\": [500, 25], "
                                  "\"m_topLeftOffset\": [150, -400]",
                              12);
        view.SetContentPosition({-300, 300});
        // Read back instead of assumed, since the bounds may have changed the position asked for.
        Vec2 before = view.ContentPosition();
        Drag(view, {900, 500}, c.step, 1);
        EXPECT_EQ(view.ContentPosition() - before, c.moved)
            << "columns " << c.columns << ", step " << c.step.x << ", " << c.step.y;
    }
}

// Distance is measured from the press and must exceed the threshold. At 5 px a step the eighth
// reaches exactly 40 and does not count; the ninth and tenth move the content by -10 each, to
// -320. The sideways travel of 1200 px does not help, as that axis has no threshold here.
TEST_F(ScrollViewTest, DragWithinTheVerticalThresholdNeverMovesTheContent) {
    auto& view = MakeView("\"m_dragVerticalThreshold\": 40, \"m_snapEnabled\": false", 8);
    view.SetContentPosition({-300, 0});
    Drag(view, {1500, 500}, {-60, 1}, 20);  // 1200 px to the left, 20 px up
    EXPECT_EQ(view.ContentPosition(), Vec2(-300, 0));
    Drag(view, {1500, 500}, {-10, 5}, 10);  // passes 40 px up on the ninth step
    EXPECT_EQ(view.ContentPosition(), Vec2(-320, 0));
}

// Steps taken before the drag starts are lost, not made up for. In the first case 40 px across on
// the fourth step exceeds 30, so steps four and five move the content by -20 out of the 50
// dragged.
TEST_F(ScrollViewTest, ADragStartsOnceEitherAxisPassesItsThreshold) {
    struct Case {
        float horizontal, vertical;
        Vec2 step;
        int steps;
        float movedX;
    };
    const Case cases[] = {
        {30, 40, {-10, 0}, 5, -20},  // passes 30 px across on the fourth step
        {30, 40, {-1, 10}, 5, -1},   // passes 40 px up on the fifth step, having gone 5 px across
        {30, 40, {-5, 5}, 5, 0},     // within both
        {30, 0, {-5, 20}, 5, 0},     // an axis without a threshold never starts a drag
        {30, 0, {-10, 20}, 5, -20}, {0, 0, {-10, 0}, 3, -30},  // without thresholds the first step moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.horizontal << " / " << c.vertical << ", step " << c.step.x << ", " << c.step.y);
        auto& view = MakeView("\"m_dragHorizontalThreshold\": " + std::to_string(c.horizontal) +
                                  ", \"m_dragVerticalThreshold\": " + std::to_string(c.vertical) +
                                  ", \"m_snapEnabled\": false",
                              8);
        view.SetContentPosition({-300, 0});
        Drag(view, {1500, 500}, c.step, c.steps);
        EXPECT_EQ(view.ContentPosition(), Vec2(-300 + c.movedX, 0));
        view.GetGameObject().SetActive(false);
    }
}

TEST_F(ScrollViewTest, RemovingAnElementClosesTheGapAndKeepsTheContentSize) {
    auto& view = MakeView("", 5);
    const float width = view.ContentSize().x;
    engine::GameObject* second = view.GetElement(1);
    view.RemoveElement(0);
    ASSERT_EQ(view.NumElements(), 4);
    // The same object moves down from index 1 to 0; elements are shifted, not created anew.
    EXPECT_EQ(view.GetElement(0), second);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AnchoredOf(view.GetElement(i)), view.GridPosition(i));
    EXPECT_EQ(view.ContentSize().x, width);

    // Four elements are left, so 4 is one past the last index. It and -1 are ignored.
    view.RemoveElement(4);
    view.RemoveElement(-1);
    EXPECT_EQ(view.NumElements(), 4);

    // Scrolls away first, so that removing everything has a position to reset. The content then
    // shrinks to the view's size, which leaves 0, 0 as the one possible position.
    view.SetContentPosition({-900, 0});
    view.RemoveAllElements();
    EXPECT_EQ(view.NumElements(), 0);
    EXPECT_EQ(view.ContentSize(), Vec2(600, 400));
    EXPECT_EQ(view.ContentPosition(), Vec2(0, 0));
    Frames(2);
    // An empty view still reports index 0, even after frames have run.
    EXPECT_EQ(view.ElementIndexHorizontalCenter(), 0);
}

TEST_F(ScrollViewTest, CentreChangesRaiseOneNotificationEach) {
    auto& view = MakeView("", 8);
    int horizontal = 0, vertical = 0;
    auto h = view.OnElementAtHorizontalCenterChangedEvent.Connect([&] { ++horizontal; });
    auto v = view.OnElementAtVerticalCenterChangedEvent.Connect([&] { ++vertical; });
    Frames(3);
    EXPECT_EQ(horizontal, 0);

    // Without animation the content is at the target before any frame; the notification follows
    // with the frames.
    view.SetTargetPositionByIndex(3, 0, false);
    EXPECT_EQ(view.ContentPosition(), view.CalculateTargetPos(3, 0));
    Frames(3);
    // Going from 0 straight to 3 counts as one change; elements 1 and 2 were never at the centre.
    EXPECT_EQ(horizontal, 1);

    view.SetTargetPositionByIndex(1, 0, true);
    EXPECT_TRUE(view.IsAnimating);
    Frames(300);
    EXPECT_FALSE(view.IsAnimating);
    EXPECT_EQ(view.ElementIndexHorizontalCenter(), 1);
    EXPECT_NEAR(view.ContentPosition().x, -300, 0.5f);
    EXPECT_EQ(horizontal, 3);  // through element 2 to element 1
    EXPECT_EQ(vertical, 0);
}

// Element 10 would need x = -3000, but three elements allow -300 at most. The animation must end
// there instead of running on towards a target it cannot reach.
TEST_F(ScrollViewTest, AnimationToAnIndexBeyondTheContentEndsAtTheBound) {
    auto& view = MakeView("", 3);
    view.SetTargetPositionByIndex(10, 0, true);
    Frames(300);
    EXPECT_FALSE(view.IsAnimating);
    EXPECT_EQ(view.ContentPosition().x, 600 - view.ContentSize().x);
}

// 700 / 325 is about 2.15, so row 2 is the nearest and the content settles at 2 * 325 = 650.
TEST_F(ScrollViewTest, VerticalGridSnapsToTheNearestRowBelowTheTop) {
    auto& view = MakeView("\"m_maxHorizontalElements\": 2", 10);
    view.SetContentPosition({0, 700});  // row 2 is at 650
    Frames(300);
    EXPECT_EQ(view.ElementIndexVerticalCenter(), 2);
    EXPECT_NEAR(view.ContentPosition().y, 650, 0.5f);
    // The target is computed from the grid alone and is not limited to the bounds: with two
    // columns the content cannot actually move to x = -300.
    EXPECT_EQ(view.CalculateTargetPos(1, 2), Vec2(-300, 650));
}

TEST_F(ScrollViewTest, EmptyViewsAndViewsWithoutATemplateStayPut) {
    auto& empty = MakeView("", 0);
    auto& bare = MakeView("", 0, "");
    EXPECT_EQ(bare.AddElement(), nullptr);
    // With no template the cell size counts as zero and just the gaps of 100 and 25 remain.
    EXPECT_EQ(bare.Pitch(), Vec2(100, 25));
    // The content is no wider than the view, so this request, like the drags below, ends at 0.
    bare.SetContentPosition({-300, 0});
    for (auto* view : {&empty, &bare}) {
        Drag(*view, {1000, 500}, {-300, 0}, 2);
        Frames(60);
        EXPECT_EQ(view->ContentPosition(), Vec2(0, 0));
        EXPECT_EQ(view->ElementIndexHorizontalCenter(), 0);
        EXPECT_EQ(view->NumElements(), 0);
    }
}

// The scale falls from 1.25 at the centre to 0.5 at 600 away. Element 0 is 150 away, a quarter of
// that: 1.25 - 0.75 * 0.25 = 1.0625. Element 3 is 750 away and stays at the minimum. The offset of
// -200 puts the cells halfway down the 400-high view, so there is no vertical distance.
TEST_F(ScrollViewTest, ElementsScaleByDistanceFromTheViewCentre) {
    // Element 0 sits 150 to the left of the 600-wide view's centre, element 1 at 150 to the right.
    auto& view = MakeView(
        "\"m_elementScaleOffsetMaxDistance\": 600, \"m_snapEnabled\": false, \"m_topLeftOffset\": [150, "
        "-200]",
        4);
    Frames(1);
    EXPECT_NEAR(view.GetElement(0)->GetTransform().LocalScale().x, 1.25f - 0.75f * 0.25f, 1e-4f);
    EXPECT_NEAR(view.GetElement(3)->GetTransform().LocalScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(view.GetElement(3)->GetTransform().LocalScale().z, 1.0f);
}

// Goes through screen input, unlike Drag, which calls the handlers itself. The swipe covers 200 px
// and the check asks for more than half of it.
TEST_F(ScrollViewTest, ASwipeOnScreenReachesTheView) {
    auto& view = MakeView("\"m_snapEnabled\": false", 8);
    // The view covers x 660..1260, y 340..740 on the screen.
    Gesture({1200, 540}, {{1150, 540}, {1100, 540}, {1050, 540}, {1000, 540}});
    EXPECT_LT(view.ContentPosition().x, -100);
}

TEST_F(ScrollViewTest, PageDotsFollowTheElementsAndTheCentre) {
    auto& view = MakeView("", 5);
    engine::GameObject& dotsObject = engine::GameObject::Create("Dots", m_canvas->GetTransform());
    dotsObject.AddComponent<engine::RectTransform>();
    auto& dots = dotsObject.AddComponent<kit::UIScrollViewPageDots>();
    // The dots lie beside the view on the canvas, not inside it, and this reference is their one
    // link to it.
    dots.m_scrollView = engine::Ref<kit::UIScrollView>(&view);
    Frames(2);
    EXPECT_EQ(dots.NumDots(), 5);
    EXPECT_EQ(dots.ActiveDot(), 0);
    view.SetTargetPositionByIndex(3, 0, false);
    Frames(2);
    EXPECT_EQ(dots.ActiveDot(), 3);
    view.RemoveAllElements();
    Frames(2);
    EXPECT_EQ(dots.NumDots(), 0);
    // -1 means no active dot, although the empty view itself still gives 0 as its centre index.
    EXPECT_EQ(dots.ActiveDot(), -1);
}

}  // namespace

namespace {

TEST_F(ScrollViewTest, TheSkinCarouselTemplateCentresItsFirstCardAndShowsItsDots) {
    engine::Input::SetScreenSize({1080, 1920});
    auto tmpl = engine::Assets::Load<engine::Template>("ui/scroll/skin_carousel");
    ASSERT_TRUE(tmpl);
    engine::GameObject& carousel = engine::Instantiate(*tmpl, &m_canvas->GetTransform());
    auto* view = carousel.GetComponentInChildren<kit::UIScrollView>();
    auto* dots = carousel.GetComponentInChildren<kit::UIScrollViewPageDots>();
    ASSERT_TRUE(view && dots);
    // The reference stored in the template must lead to the view of this instance.
    EXPECT_EQ(dots->m_scrollView.Get(), view);
    // The template brings no cards of its own, so the four added here account for all four dots.
    for (int i = 0; i < 4; ++i) view->AddElement();
    Frames(2);
    EXPECT_EQ(dots->NumDots(), 4);
    // Card 0 sits on the view's pivot, at full size.
    engine::Vec3 viewCentre = view->GetTransform().Position();
    engine::Vec3 cardCentre = view->GetElement(0)->GetTransform().Position();
    EXPECT_NEAR(cardCentre.x, viewCentre.x, 0.5f);
    EXPECT_NEAR(cardCentre.y, viewCentre.y, 0.5f);
    // The maximum scale is reached at distance 0, so this also confirms that card 0 is centred.
    EXPECT_NEAR(view->GetElement(0)->GetTransform().LocalScale().x, view->m_elementScaleMax, 1e-4f);
}

}  // namespace

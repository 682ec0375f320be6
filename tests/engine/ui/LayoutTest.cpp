/*
 * Checks where UI rectangles land on screen, from the canvas scale down to the layout groups,
 * against positions worked out by hand. The tests on the shared fixture build a canvas, hang
 * elements under it, run UpdateLayout or a whole frame, and then read the rectangles back. Screen
 * pixels start at the bottom left with y pointing up, so a higher row has the larger y. On the
 * fixture's 1920 x 1080 screen one canvas unit is one pixel, so expected values follow directly
 * from the sizes in the setup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

using namespace engine;
using test::UiTest;

namespace {

// Allows a thousandth of a unit on each side, because the values have passed through float scaling
// and transforms, where exact equality could fail.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// Counts the callbacks instead of setting a flag, so a test can tell a single report from a
// repeated one.
class DimensionRecorder final : public Component, public IRectDimensionsHandler {
  public:
    int calls = 0;
    void OnRectTransformDimensionsChange() override { ++calls; }
};

TEST(CanvasScalerTest, ScaleFollowsWidthHeightOrALogBlend) {
    struct Case {
        Vec2 screen;
        float match, expected;
    };
    // Match 0 follows the width ratio and match 1 the height ratio. For 3840 x 540 the ratios are
    // 2 and 0.5: their base-2 logarithms, 1 and -1, average to 0, and 2^0 = 1. A plain average
    // would give 1.25, so this row tells the two kinds of blend apart.
    const Case cases[] = {
        {{1920, 1080}, 0.0f, 1.0f},
        {{960, 540}, 0.0f, 0.5f},
        {{960, 1080}, 0.0f, 0.5f},
        {{960, 1080}, 1.0f, 1.0f},
        {{3840, 540}, 0.5f, 1.0f},  // twice as wide, half as high
        {{1080, 1920}, 1.0f, 1920.0f / 1080.0f},
    };
    CanvasScaler scaler;
    scaler.m_referenceResolution = {1920, 1080};
    for (const Case& c : cases) {
        scaler.m_matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y;
    }
    // In this mode neither the screen nor the reference size matters. The factor set by hand comes
    // back unchanged, hence the exact comparison.
    scaler.m_uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    scaler.m_scaleFactor = 2.0f;
    EXPECT_EQ(scaler.ComputeScaleFactor({100, 100}), 2.0f);
}

TEST_F(UiTest, AnchorsPivotsAndSizesAtTwoScreenSizes) {
    Canvas& canvas = MakeCanvas(0.0f);  // match width: 1920 canvas units across
    Transform& root = canvas.GetTransform();
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect wide, narrow;  // screen pixels at 1920 x 1080 (scale 1) and 960 x 1080 (scale 0.5)
    };
    // The size is added to the span between the anchors. The stretched bar is 1920 - 40 = 1880
    // units wide and starts at 20; at scale 0.5 that becomes 940 pixels from 10. The code below
    // picks rows 2, 3 and 4 by index, so keep their order.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {860, 490, 200, 100},
         {430, 515, 100, 50}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}, {5, 10, 50, 25}},
        {"top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 100},
         {1810, 970, 100, 100},
         {905, 1025, 50, 50}},
        {"stretched across",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-40, 100},
         {20, 490, 1880, 100},
         {10, 515, 940, 50}},
        {"inset on all sides",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -100},
         {50, 50, 1820, 980},
         {25, 25, 910, 1030}},
    };
    std::vector<RectTransform*> rects;
    for (const Case& c : cases)
        rects.push_back(&MakeRect(root, c.name, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size));
    // A child anchored to the bottom centre of the top-right box.
    RectTransform& child =
        MakeRect(rects[2]->GetTransform(), "child", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {20, 20});
    auto& recorder = rects[3]->GetGameObject().AddComponent<DimensionRecorder>();

    canvas.UpdateLayout();
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.0f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectRect(rects[i]->ScreenRect(), cases[i].wide);
    }
    ExpectRect(child.ScreenRect(), {1850, 980, 20, 20});
    // Receiving a size in the first layout pass does not count as a change.
    EXPECT_EQ(recorder.calls, 0);

    Input::SetScreenSize({960, 1080});
    canvas.UpdateLayout();
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectRect(rects[i]->ScreenRect(), cases[i].narrow);
    }
    ExpectRect(child.ScreenRect(), {925, 1030, 10, 10});
    // Matching the width keeps the canvas 1920 units wide: the bar keeps its size in canvas units, so no
    // dimension change; the inset box grew with the canvas height.
    EXPECT_EQ(recorder.calls, 0);
    // At scale 0.5 the canvas is 1920 x 2160 units, which leaves 1820 x 2060 inside the insets.
    // GetRect measures from the pivot in canvas units, so with a centred pivot the corner lies at
    // minus half of each.
    ExpectRect(rects[4]->GetRect(), {-910, -1030, 1820, 2060});
}

TEST_F(UiTest, DimensionChangeIsReportedOncePerChange) {
    Canvas& canvas = MakeCanvas(0.0f);
    RectTransform& full =
        MakeRect(canvas.GetTransform(), "full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& recorder = full.GetGameObject().AddComponent<DimensionRecorder>();
    canvas.UpdateLayout();
    Input::SetScreenSize({1920, 1440});  // taller: the canvas grows to 1920 x 1440 units
    canvas.UpdateLayout();
    // A second pass at the same size must stay silent; the count of 1 covers all three passes.
    canvas.UpdateLayout();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_FLOAT_EQ(full.Size().y, 1440.0f);
}

TEST_F(UiTest, SettersKeepTheRectangleWhereItShouldBe) {
    Canvas& canvas = MakeCanvas();
    canvas.UpdateLayout();
    RectTransform& box = MakeBox(canvas.GetTransform(), "box", {0, 0}, {100, 100});
    // ScreenRect is read with no layout pass in between, so the setters must take effect at once.
    // The centred pivot stays at x = 960, and 300 units around it start at 810.
    box.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 300);
    ExpectRect(box.ScreenRect(), {810, 490, 300, 100});
    box.SetInsetAndSizeFromParentEdge(RectEdge::Left, 20, 50);
    ExpectRect(box.ScreenRect(), {20, 490, 50, 100});
    // The inset runs inwards from the named edge: 1080 - 30 - 60 puts the bottom at 990. The
    // horizontal placement from the previous call stays as it was.
    box.SetInsetAndSizeFromParentEdge(RectEdge::Top, 30, 60);
    ExpectRect(box.ScreenRect(), {20, 1080 - 90, 50, 60});
    // A position written onto the Transform (a world-position tween, a re-parent) is read back.
    box.GetTransform().SetPosition({500, 400, 0});
    // Taken before the layout pass, to prove afterwards that the pass did not restore an older
    // anchored position.
    Vec2 anchored = box.AnchoredPosition();
    ExpectRect(box.ScreenRect(), {475, 370, 50, 60});
    canvas.UpdateLayout();  // and the next layout pass keeps it
    ExpectRect(box.ScreenRect(), {475, 370, 50, 60});
    EXPECT_EQ(box.AnchoredPosition(), anchored);
    box.SetAnchoredPosition3D({0, -100, 5});
    EXPECT_FLOAT_EQ(box.GetTransform().LocalPosition().z, 5.0f);
    EXPECT_EQ(box.AnchoredPosition(), Vec2(0, -100));
}

TEST_F(UiTest, ScreenToLocalWorksOnRotatedAndFlattenedRectangles) {
    Canvas& canvas = MakeCanvas();
    canvas.UpdateLayout();
    RectTransform& box = MakeBox(canvas.GetTransform(), "box", {0, 0}, {200, 100});
    // A quarter turn anticlockwise carries the local point (90, 40) to the offset (-40, 90) from
    // the centre, which is the screen point used below.
    box.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // A zero z scale leaves the full 3D matrix without an inverse, yet x and y still map one to
    // one, so the conversion must succeed.
    box.GetTransform().SetLocalScale({1, 1, 0});  // what window animations do
    Vec2 local;
    ASSERT_TRUE(box.ScreenPointToLocal({960 - 40, 540 + 90}, local));
    EXPECT_NEAR(local.x, 90, 1e-3f);
    EXPECT_NEAR(local.y, 40, 1e-3f);
    EXPECT_TRUE(box.ContainsScreenPoint({960 - 40, 540 + 90}));
    // This point maps back to local (0, -90), beyond the half height of 50.
    EXPECT_FALSE(box.ContainsScreenPoint({960 + 90, 540}));  // inside before the rotation only
    box.GetTransform().SetLocalScale({0, 1, 1});             // no area on screen: nothing maps or hits
    EXPECT_FALSE(box.ScreenPointToLocal({960, 540}, local));
    EXPECT_FALSE(box.ContainsScreenPoint({960, 540}));
}

TEST_F(UiTest, SafeAreaFitsItsAnchorsToTheScreen) {
    Canvas& canvas = MakeCanvas();
    // Leaves 96 pixels free at the bottom and 48 at the top.
    UiScreen::SetSafeArea({0, 96, 1920, 1080 - 96 - 48});
    RectTransform& safe =
        MakeRect(canvas.GetTransform(), "safe", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    safe.GetGameObject().AddComponent<SafeArea>();
    Frames(1);
    ExpectRect(safe.ScreenRect(), {0, 96, 1920, 936});
    UiScreen::SetSafeArea({-50, -50, 5000, 5000});  // clamped to the screen
    Frames(1);
    ExpectRect(safe.ScreenRect(), {0, 0, 1920, 1080});
}

// --- layout groups ----------------------------------------------------------------------------------------

TEST_F(UiTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    Canvas& canvas = MakeCanvas();
    RectTransform& list =
        MakeRect(canvas.GetTransform(), "list", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 400});
    auto& group = list.GetGameObject().AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom: the rows end up 300 - 10 - 10 = 280 wide and start 20 below the
    // top.
    group.m_padding = {10, 10, 20, 0};
    group.m_spacing = 5;
    group.m_childControlWidth = true;  // width: fill the column
    group.m_childForceExpandWidth = true;
    group.m_childForceExpandHeight = false;
    std::vector<RectTransform*> rows;
    // The rows are 40, 50 and 60 high. Heights are not controlled by the group, so each row keeps
    // its own.
    for (int i = 0; i < 3; ++i)
        rows.push_back(&MakeBox(list.GetTransform(), "row", {0, 0}, {50, 40 + 10.0f * i}));
    RectTransform& ignored = MakeBox(list.GetTransform(), "ignored", {0, 0}, {10, 10});
    ignored.GetGameObject().AddComponent<LayoutElement>().m_ignoreLayout = true;
    rows[1]->GetGameObject().SetActive(false);  // inactive children take no room
    canvas.UpdateLayout();
    // Top of the list is at y = 500; rows go down from 500 - 20.
    ExpectRect(rows[0]->ScreenRect(), {110, 440, 280, 40});
    // With the middle row inactive, only one gap of 5 separates the first row from the third.
    ExpectRect(rows[2]->ScreenRect(), {110, 440 - 5 - 60, 280, 60});
    // Still centred on the list at (250, 300), as its own anchors place it.
    ExpectRect(ignored.ScreenRect(), {245, 295, 10, 10});
    // Controlled widths prefer 0 without a LayoutElement, so only the padding counts across.
    EXPECT_EQ(group.PreferredSize(list), Vec2(20, 20 + 40 + 5 + 60));
}

TEST_F(UiTest, HorizontalGroupSharesFreeSpaceAndAlignsTheBlock) {
    Canvas& canvas = MakeCanvas();
    RectTransform& bar = MakeRect(canvas.GetTransform(), "bar", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100});
    auto& group = bar.GetGameObject().AddComponent<HorizontalLayoutGroup>();
    group.m_childControlWidth = true;
    group.m_childControlHeight = true;
    group.m_spacing = 10;
    RectTransform& a = MakeBox(bar.GetTransform(), "a", {0, 0}, {0, 0});
    RectTransform& b = MakeBox(bar.GetTransform(), "b", {0, 0}, {0, 0});
    auto& fixed = a.GetGameObject().AddComponent<LayoutElement>();
    fixed.m_preferredWidth = 90;
    canvas.UpdateLayout();
    // Both expand: 400 - 10 - 90 = 300 free, half each on top of the preferred widths.
    ExpectRect(a.ScreenRect(), {0, 0, 240, 100});
    // No preferred width here, so b gets just its half of the free space, 150, after a's 240 and
    // the gap of 10.
    ExpectRect(b.ScreenRect(), {250, 0, 150, 100});

    group.m_childForceExpandWidth = false;
    group.m_childForceExpandHeight = false;
    group.m_childAlignment = TextAnchor::MiddleRight;
    auto& bPreferred = b.GetGameObject().AddComponent<LayoutElement>();
    bPreferred.m_preferredWidth = 50;
    bPreferred.m_preferredHeight = 30;
    canvas.UpdateLayout();
    // Without expansion the block is 90 + 10 + 50 = 150 wide and sits against the right edge, from
    // 250. No preferred height was given for a, so it collapses to 0 on the middle line, y = 50.
    ExpectRect(a.ScreenRect(), {400 - 50 - 10 - 90, 50, 90, 0});
    ExpectRect(b.ScreenRect(), {350, 35, 50, 30});
}

TEST_F(UiTest, GridGroupFillsRowsFromTheStartCorner) {
    Canvas& canvas = MakeCanvas();
    RectTransform& grid = MakeRect(canvas.GetTransform(), "grid", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {330, 500});
    auto& group = grid.GetGameObject().AddComponent<GridLayoutGroup>();
    // The cell size replaces the children's own 1 x 1. Three columns need 3 * 100 + 2 * 10 = 320
    // of the 330 units; a fourth would need 430.
    group.m_cellSize = {100, 50};
    group.m_spacing = {10, 5};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(&MakeBox(grid.GetTransform(), "cell", {0, 0}, {1, 1}));
    canvas.UpdateLayout();  // flexible: three columns fit 330
    ExpectRect(cells[0]->ScreenRect(), {0, 450, 100, 50});
    ExpectRect(cells[2]->ScreenRect(), {220, 450, 100, 50});
    ExpectRect(cells[3]->ScreenRect(), {0, 395, 100, 50});
    EXPECT_EQ(group.PreferredSize(grid), Vec2(320, 105));

    group.m_constraint = GridConstraint::FixedColumnCount;
    group.m_constraintCount = 2;
    group.m_startCorner = GridCorner::UpperRight;
    canvas.UpdateLayout();
    // Two columns form a block 210 wide that stays at the left of the grid. The start corner only
    // reverses the filling order inside it, so the first cell takes x = 110 and the second x = 0.
    ExpectRect(cells[0]->ScreenRect(), {110, 450, 100, 50});
    ExpectRect(cells[1]->ScreenRect(), {0, 450, 100, 50});
    // The fifth cell opens the third row, two steps of 55 below the first: 450 - 110 = 340.
    ExpectRect(cells[4]->ScreenRect(), {110, 340, 100, 50});
}

TEST_F(UiTest, ContentSizeFitterGrowsWithItsLayout) {
    Canvas& canvas = MakeCanvas();
    RectTransform& content =
        MakeRect(canvas.GetTransform(), "content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {200, 0});
    auto& group = content.GetGameObject().AddComponent<VerticalLayoutGroup>();
    group.m_spacing = 10;
    group.m_childForceExpandHeight = false;
    auto& fitter = content.GetGameObject().AddComponent<ContentSizeFitter>();
    fitter.m_verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) MakeBox(content.GetTransform(), "row", {0, 0}, {200, 50});
    // The height starts at 0, and a single pass must both measure the rows and resize the content.
    // The horizontal fit is left unset, so the width remains 200.
    canvas.UpdateLayout();
    EXPECT_FLOAT_EQ(content.Size().y, 4 * 50 + 3 * 10);
    EXPECT_FLOAT_EQ(content.Size().x, 200);
}

}  // namespace

/*
 * Builds small element trees on a canvas and checks the vertices, texture coordinates and draw
 * commands that come out, without rendering anything. Each test places boxes around the canvas
 * centre at (960, 540), calls Draw() and compares the result with numbers worked out by hand.
 * Plain images give four vertices each, in drawing order, so an index tells which element a vertex
 * belongs to. Where the exact triangles do not matter, the covered area is compared instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UiFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

using namespace engine;
using test::UiTest;

namespace {

class DrawTest : public UiTest {
  protected:
    // The base fixture is built first and makes the canvas; this class just keeps a reference to
    // it.
    DrawTest() : canvas(MakeCanvas()) { canvas.UpdateLayout(); }
    // Lays out again and fills a new list on each call, so a test can change a member directly and
    // see the effect in its next Draw().
    DrawList2D Draw() {
        canvas.UpdateLayout();
        DrawList2D list;
        canvas.BuildDrawList(list);
        return list;
    }
    // Inside the fixture this name hides the pixel image class, which is why the tests below write
    // engine::Image for that one.
    UiImage& Image(Transform& parent, const char* name, Vec2 pos, Vec2 size, Color color = Color::White()) {
        UiImage& img = AddImage(MakeBox(parent, name, pos, size));
        img.m_color = color;
        return img;
    }
    // Area covered by the triangles of the list (every triangle counted once).
    static float Area(const DrawList2D& list) {
        float area = 0;
        auto& v = list.Vertices();
        auto& idx = list.Indices();
        // Written as i + 2 < size because size - 2 would wrap around for an empty list, as sizes
        // are unsigned.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
            // Half the cross product of two edges; the absolute value makes the winding
            // irrelevant. A 200 x 200 quad gives 2 * 20000 = 40000. Overlapping triangles add up,
            // so a piece drawn twice shows as too much area.
            area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        return area;
    }
    Canvas& canvas;
};

TEST_F(DrawTest, HierarchyOrderIsDrawOrderAndGroupsFade) {
    Transform& root = canvas.GetTransform();
    UiImage& back = Image(root, "back", {0, 0}, {400, 400}, Color(1, 0, 0, 1));
    UiImage& child = Image(back.GetTransform(), "child", {0, 0}, {100, 100}, Color(0, 1, 0, 1));
    UiImage& front = Image(root, "front", {0, 0}, {200, 200}, Color(0, 0, 1, 0.5f));
    auto& group = back.GetGameObject().AddComponent<CanvasGroup>();
    group.m_alpha = 0.5f;
    DrawList2D list = Draw();
    // Three quads: vertices 0 to 3 are back, 4 to 7 its child and 8 to 11 front.
    ASSERT_EQ(list.Vertices().size(), 12u);
    EXPECT_EQ(list.Vertices()[0].color, Color(1, 0, 0, 0.5f));  // back, faded by its group
    EXPECT_EQ(list.Vertices()[4].color, Color(0, 1, 0, 0.5f));  // its child, faded too
    EXPECT_EQ(list.Vertices()[8].color, Color(0, 0, 1, 0.5f));  // front: not in the group
    EXPECT_EQ(list.Commands().size(), 1u);                      // one texture, no clip: one draw call

    // Takes out each element in a different way: a disabled component, an inactive object and a
    // group with zero alpha.
    child.SetEnabled(false);
    front.GetGameObject().SetActive(false);
    group.m_alpha = 0.0f;  // a fully faded subtree emits nothing
    EXPECT_TRUE(Draw().Empty());
    group.m_alpha = 1.0f;
    // Only back is left, as child and front are still switched off.
    EXPECT_EQ(Draw().Vertices().size(), 4u);
}

TEST_F(DrawTest, MaskClipsItsChildrenToItsRectangle) {
    Transform& root = canvas.GetTransform();
    UiImage& viewport = Image(root, "viewport", {0, 0}, {200, 100});
    auto& mask = viewport.GetGameObject().AddComponent<Mask>();
    Image(viewport.GetTransform(), "inside", {0, 0}, {400, 400});
    Image(root, "after", {0, 0}, {50, 50});
    DrawList2D list = Draw();
    // A change of clipping ends a draw command: the mask's graphic, the clipped child and the
    // sibling after it.
    ASSERT_EQ(list.Commands().size(), 3u);
    EXPECT_FALSE(list.Commands()[0].clipped);  // the mask's own graphic
    EXPECT_TRUE(list.Commands()[1].clipped);
    // The 200 x 100 viewport around (960, 540) starts at 960 - 100 and 540 - 50.
    EXPECT_EQ(list.Commands()[1].clipRect, (Rect{860, 490, 200, 100}));
    EXPECT_FALSE(list.Commands()[2].clipped);  // a sibling after the mask is not clipped

    // Hides just the mask's own quad, which leaves two quads. Its child is still clipped and now
    // comes first.
    mask.m_showMaskGraphic = false;
    list = Draw();
    EXPECT_EQ(list.Vertices().size(), 8u);
    EXPECT_TRUE(list.Commands()[0].clipped);
}

TEST_F(DrawTest, RadialFillCoversTheSweptPart) {
    UiImage& img = Image(canvas.GetTransform(), "pie", {0, 0}, {200, 200});
    img.m_type = ImageType::Filled;
    img.m_fillMethod = FillMethod::Radial360;
    struct Case {
        float amount;
        int origin;
        bool clockwise;
        float area;
        Vec2 side;  // sign every vertex keeps relative to the centre (0: either)
    };
    // The whole image covers 200 * 200 = 40000. Origins 0 to 3 are bottom, right, top and left. An
    // eighth from the left ends exactly at the corner: half of a 100 x 100 quarter, 5000.
    const Case cases[] = {
        {0.0f, 0, true, 0, {0, 0}},
        {0.25f, 0, true, 10000, {-1, -1}},  // from the bottom, clockwise: the lower-left quarter
        {0.25f, 0, false, 10000, {1, -1}},  // counter-clockwise: the lower-right quarter
        {0.5f, 1, true, 20000, {0, -1}},    // from the right, clockwise: the lower half
        {0.5f, 2, false, 20000, {-1, 0}},   // from the top, counter-clockwise: the left half
        {0.125f, 3, true, 5000, {-1, 1}},   // from the left, clockwise: towards the top-left corner
        {1.0f, 0, true, 40000, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " origin " << c.origin << " cw " << c.clockwise);
        img.m_fillAmount = c.amount;
        img.m_fillOrigin = c.origin;
        img.m_fillClockwise = c.clockwise;
        DrawList2D list = Draw();
        EXPECT_NEAR(Area(list), c.area, 1.0f);
        for (auto& v : list.Vertices()) {
            if (c.side.x != 0) {
                // Multiplying by the wanted sign lets one comparison serve both sides. The small
                // tolerance accepts vertices on the centre line itself.
                EXPECT_GE((v.position.x - 960) * c.side.x, -1e-3f);
            }
            if (c.side.y != 0) {
                EXPECT_GE((v.position.y - 540) * c.side.y, -1e-3f);
            }
        }
    }
}

TEST_F(DrawTest, LinearFillsTrimGeometryAndTextureTogether) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = Texture::FromImage(engine::Image(4, 4, Rgba8{255, 255, 255, 255}));
    sprite->rect = {0, 0, 4, 4};
    UiImage& img = Image(canvas.GetTransform(), "bar", {0, 0}, {200, 100});
    img.m_sprite = sprite;
    img.m_type = ImageType::Filled;
    img.m_fillMethod = FillMethod::Horizontal;
    img.m_fillOrigin = 1;  // from the right
    // A quarter of 200 is 50 units, measured from the right edge at 1060. The texture starts at
    // 0.75 accordingly: the picture is cut off, not squeezed.
    img.SetFillAmount(0.25f);
    DrawList2D list = Draw();
    ASSERT_EQ(list.Vertices().size(), 4u);
    EXPECT_NEAR(list.Vertices()[0].position.x, 1060 - 50, 1e-3f);
    EXPECT_NEAR(list.Vertices()[0].uv.x, 0.75f, 1e-5f);
    EXPECT_NEAR(list.Vertices()[2].uv.x, 1.0f, 1e-5f);
    img.m_fillMethod = FillMethod::Vertical;
    img.m_fillOrigin = 0;     // from the bottom
    // Clamped to 1, so the whole 200 x 100 bar is covered.
    img.SetFillAmount(2.0f);  // clamped
    list = Draw();
    EXPECT_NEAR(Area(list), 200 * 100, 1e-2f);
}

TEST_F(DrawTest, SlicedImageKeepsItsBordersAndShrinksThemWhenTooSmall) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = Texture::FromImage(engine::Image(32, 32, Rgba8{255, 255, 255, 255}));
    sprite->rect = {0, 0, 32, 32};
    sprite->border = {8, 8, 8, 8};
    UiImage& img = Image(canvas.GetTransform(), "panel", {0, 0}, {200, 100});
    img.m_sprite = sprite;
    img.m_type = ImageType::Sliced;
    DrawList2D list = Draw();
    // Three columns by three rows, each piece with its own four vertices.
    ASSERT_EQ(list.Vertices().size(), 9u * 4u);
    // The bottom-left corner piece: 8 x 8 units with the sprite's first 8 texels.
    EXPECT_EQ(list.Vertices()[2].position, Vec3(860 + 8, 490 + 8, 0));
    // 8 of the 32 texels: 8 / 32 = 0.25.
    EXPECT_NEAR(list.Vertices()[2].uv.x, 0.25f, 1e-5f);
    EXPECT_NEAR(Area(list), 200 * 100, 1e-2f);

    img.m_fillCenter = false;
    // The centre piece is what both borders leave over: 200 - 16 = 184 by 100 - 16 = 84.
    EXPECT_NEAR(Area(Draw()), 200 * 100 - 184 * 84, 1e-2f);

    img.m_fillCenter = true;
    // The two side borders need 16 units but get 8, so each shrinks to 4. The left edge is at 960
    // - 4 = 956 and the corner piece ends at 960.
    img.GetGameObject().GetComponent<RectTransform>()->SetSizeDelta({8, 100});  // narrower than both borders
    list = Draw();
    EXPECT_NEAR(Area(list), 8 * 100, 1e-2f);
    EXPECT_NEAR(list.Vertices()[2].position.x, 956 + 4, 1e-3f);
}

TEST_F(DrawTest, TextEmitsGlyphsInsideItsBox) {
    RectTransform& rt = MakeBox(canvas.GetTransform(), "label", {0, 0}, {400, 100});
    auto& text = rt.GetGameObject().AddComponent<Text>();
    // Five letters but seven bytes in UTF-8. The 5 * 4 vertices expected below show that glyphs
    // are made per character and not per byte.
    text.SetText("Größe");
    text.m_fontSize = 40;
    text.m_alignment = TextAnchor::MiddleCenter;
    // Without the font there are no glyphs to check, so the test is skipped on such machines
    // instead of failing.
    if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans is not installed";
    DrawList2D list = Draw();
    ASSERT_EQ(list.Vertices().size(), 5u * 4u);
    // The 400 x 100 box spans 760 to 1160 and 490 to 590.
    for (auto& v : list.Vertices()) {
        EXPECT_GT(v.position.x, 760);
        EXPECT_LT(v.position.x, 1160);
        EXPECT_GT(v.position.y, 490);
        EXPECT_LT(v.position.y, 590);
    }
    Vec2 preferred = text.PreferredSize();
    // A wide range, because the exact width depends on the installed font.
    EXPECT_GT(preferred.x, 60);
    EXPECT_LT(preferred.x, 200);
    // The same frame drawn again reuses the layout: same glyphs.
    DrawList2D again = Draw();
    EXPECT_EQ(again.Vertices()[0].position, list.Vertices()[0].position);
}

}  // namespace

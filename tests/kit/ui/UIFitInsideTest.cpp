// A block laid out for a tall screen with a second, wide arrangement: it takes whichever fits larger and its
// moved children stand where that arrangement puts them, back and forth as the space around it changes.
#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"
#include "kit/ui/UIFitInside.h"

namespace {

using engine::Vec2;

class UIFitInsideTest : public test::UiTest {};

TEST_F(UIFitInsideTest, TheArrangementThatFitsLargerIsUsedAndItsChildrenMove) {
    engine::Canvas& canvas = MakeCanvas();
    engine::RectTransform& area = MakeBox(canvas.GetTransform(), "Area", {0, 0}, {1800, 700});
    engine::RectTransform& body = MakeBox(area.GetTransform(), "Body", {0, 0}, {1000, 1600});
    engine::RectTransform& strip = MakeBox(body.GetTransform(), "Strip", {0, 300}, {1000, 700});
    engine::RectTransform& still = MakeBox(body.GetTransform(), "Still", {0, -500}, {200, 100});
    auto& fit = body.GetGameObject().AddComponent<kit::UIFitInside>();
    fit.m_designSize = {1000, 1600};
    fit.m_wideDesignSize = {2000, 800};
    fit.m_wideMoved = {engine::Ref<engine::RectTransform>(strip)};
    fit.m_widePositions = {{-500, 0}};
    Frames(1);

    struct Case {
        Vec2 area;
        bool wide;
        float scale;
        Vec2 strip;
    };
    const Case cases[] = {
        {{1800, 700}, true, 0.875f, {-500, 0}},  // wide: 0.875 against 0.4375 for the tall one
        {{900, 1600}, false, 0.9f, {0, 300}},    // tall: 0.9 against 0.45, the strip back where it was
        {{1800, 700}, true, 0.875f, {-500, 0}},  // and wide again
        {{4000, 4000}, true, 1.0f, {-500, 0}},   // both capped at 1: the wide one is not larger, kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.x << " x " << c.area.y);
        area.SetSizeDelta(c.area);
        Frames(1);
        EXPECT_EQ(fit.IsWide(), c.wide);
        EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().x, c.scale);
        EXPECT_EQ(strip.m_anchoredPosition, c.strip);
        EXPECT_EQ(still.m_anchoredPosition, Vec2(0, -500)) << "a child the wide arrangement does not name";
    }
}

TEST_F(UIFitInsideTest, WithoutAWideArrangementTheBlockOnlyScales) {
    engine::Canvas& canvas = MakeCanvas();
    engine::RectTransform& area = MakeBox(canvas.GetTransform(), "Area", {0, 0}, {1800, 700});
    engine::RectTransform& body = MakeBox(area.GetTransform(), "Body", {0, 0}, {1000, 1600});
    auto& fit = body.GetGameObject().AddComponent<kit::UIFitInside>();
    fit.m_designSize = {1000, 1600};
    Frames(1);
    EXPECT_FALSE(fit.IsWide());
    EXPECT_FLOAT_EQ(body.GetTransform().LocalScale().x, 0.4375f);
}

}  // namespace

// Labels that shrink to their rectangle: a long translation is drawn smaller, a short one at the size the
// layout chose, never below the smallest size.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "kit/ui/UITextFit.h"

namespace {

class UITextFitTest : public test::UiTest {};

TEST_F(UITextFitTest, ALongTextShrinksToItsRectangleAndAShortOneGetsItsSizeBack) {
    engine::Canvas& canvas = MakeCanvas();
    engine::RectTransform& rect = MakeBox(canvas.GetTransform(), "Label", {0, 0}, {300, 60});
    auto& text = rect.GetGameObject().AddComponent<engine::Text>();
    text.m_fontSize = 40;
    text.m_text = "OK";
    auto& fit = rect.GetGameObject().AddComponent<kit::UITextFit>();
    fit.m_minFontSize = 10;
    Frames(1);
    EXPECT_FLOAT_EQ(text.m_fontSize, 40);

    struct Case {
        const char* text;
        bool wrap;
    };
    const Case cases[] = {
        {"NOCHMAL VERSUCHEN BITTE", false},  // one line, too wide
        {"ZUFAELLIG FREISCHALTEN", true},    // would wrap to two lines the rectangle has no room for
        {"AUSGERUESTETWORDEN", true},        // one word longer than the rectangle: would break inside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text.m_wrap = c.wrap;
        text.m_text = c.text;
        Frames(1);
        EXPECT_LT(text.m_fontSize, 40);
        engine::Vec2 need = text.PreferredSize();
        EXPECT_LE(need.x, 300.0f);
        EXPECT_LE(need.y, 60.0f);
        const float fitted = text.m_fontSize;
        text.m_fontSize = fitted * 1.1f;
        engine::Vec2 larger = text.PreferredSize();
        EXPECT_TRUE(larger.x > 300.0f || larger.y > 60.0f) << "no smaller than it needs: " << fitted;
        text.m_fontSize = fitted;
    }
    text.m_text = "OK";
    Frames(1);
    EXPECT_FLOAT_EQ(text.m_fontSize, 40) << "back to the layout's size";

    text.m_wrap = false;
    text.m_text = std::string(200, 'W');
    Frames(1);
    EXPECT_FLOAT_EQ(text.m_fontSize, 10) << "never below the smallest size";
}

}  // namespace

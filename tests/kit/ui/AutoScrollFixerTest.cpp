/*
 * Checks that a started fixer pulls a ScrollRect back to its configured horizontal position frame
 * after frame for a limited time, and leaves later scrolling alone once that time is over.
 */
#include "kit/ui/AutoScrollFixer.h"

#include <gtest/gtest.h>

#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFixture.h"

namespace {

class AutoScrollFixerTest : public test::UiTest {};

TEST_F(AutoScrollFixerTest, HoldsTheScrollRectForItsDurationThenLetsGo) {
    engine::Canvas& canvas = MakeCanvas();
    engine::RectTransform& view = MakeBox(canvas.GetTransform(), "view", {0, 0}, {400, 300});
    view.GetGameObject().AddComponent<engine::Mask>();
    auto& scroll = view.GetGameObject().AddComponent<engine::ScrollRect>();
    // The content is 1200 wide in a 400 wide view, so there are 800 units to scroll and a
    // normalized position of 0.5 stands for an offset of 400.
    engine::RectTransform& content =
        MakeRect(view.GetTransform(), "content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1200, 300});
    scroll.m_content.Reset(&content);
    scroll.m_vertical = false;
    scroll.m_movementType = engine::ScrollMovementType::Clamped;
    scroll.m_inertia = false;
    auto& fixer = view.GetGameObject().AddComponent<kit::AutoScrollFixer>();
    fixer.m_horizontalNormalizedPosition = 0.5f;
    // Before StartFix the configured 0.5 must have no effect, so the view stays at its left end.
    Frames(1);
    EXPECT_FALSE(fixer.IsFixing());
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.0f, 1e-4f);

    fixer.StartFix();
    Frames(1);
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.5f, 1e-4f);
    scroll.SetHorizontalNormalizedPosition(0.9f);  // a rebuild moving it while held
    Frames(1);
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.5f, 1e-4f);

    Frames(10);  // past 0.1 s
    EXPECT_FALSE(fixer.IsFixing());
    scroll.SetHorizontalNormalizedPosition(0.9f);
    Frames(2);
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.9f, 1e-4f);
}

}  // namespace

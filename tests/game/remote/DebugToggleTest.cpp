// The burst-of-taps toggle behind the remote-variables button, and the game's button that stays hidden.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "game/remote/RemoteVarsButton.h"
#include "kit/remote/UIDebugToggleBase.h"

namespace {

// Hands the base class the test's own object to switch, so no lookup by name or scene search is
// involved.
class PanelToggle : public kit::UIDebugToggleBase {
  public:
    engine::GameObject* panel = nullptr;

  protected:
    engine::GameObject* FindObjToEnable() override { return panel; }
};

class DebugToggleTest : public ::testing::Test {
  protected:
    DebugToggleTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        panel = &engine::GameObject::Create("Panel");
        panel->SetActive(false);
        auto& go = engine::GameObject::Create("Logo");
        button = &go.AddComponent<engine::Button>();
        toggle = &go.AddComponent<PanelToggle>();
        toggle->panel = panel;
        toggle->m_numClicks = 4;
        // One frame passes before the first tap, after the click count and the panel have been
        // set.
        runtime.Step();
    }
    /// Taps the button, then lets `seconds` of real time pass.
    void TapThenWait(double seconds) {
        // The press comes first, so the wait becomes the gap before the next tap, not before this
        // one.
        button->Press();
        // Adding 0.5 rounds to the nearest frame where the cast would cut: 0.5 s gives 30 frames,
        // 1.5 s gives 90.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) runtime.Step();
    }
    engine::Runtime runtime;
    engine::GameObject* panel = nullptr;
    engine::Button* button = nullptr;
    PanelToggle* toggle = nullptr;
};

TEST_F(DebugToggleTest, QuickBurstTogglesTheObjectBothWays) {
    // The fourth tap switches the panel and puts the count back to 0, so the second burst again
    // needs all four.
    for (int i = 0; i < 4; ++i) TapThenWait(0.5);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(toggle->m_countClicks, 0);
    for (int i = 0; i < 4; ++i) TapThenWait(0.5);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(DebugToggleTest, ASlowTapStartsTheCountAgainWithoutCounting) {
    TapThenWait(0.5);
    TapThenWait(0.5);
    // This third tap still counts; the 1.5 s after it make the next one late.
    TapThenWait(1.5);
    TapThenWait(0.5);  // too late: resets instead of counting
    EXPECT_EQ(toggle->m_countClicks, 0);
    // The late tap left the count at 0, so these three bring it only to 3.
    for (int i = 0; i < 3; ++i) TapThenWait(0.5);
    EXPECT_FALSE(panel->ActiveSelf()) << "three fresh taps are not four";
    TapThenWait(0.5);
    EXPECT_TRUE(panel->ActiveSelf());
}

TEST_F(DebugToggleTest, DestroyedToggleLeavesTheButtonSafeToPress) {
    engine::Destroy(*toggle);
    runtime.Step();
    button->Press();  // the listener went with the toggle
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST(RemoteVarsButtonTest, HidesItselfAndNeverShowsTheDebugCanvas) {
    engine::Runtime runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    auto& canvas = engine::GameObject::Create("DebugCanvas");
    canvas.SetActive(false);
    auto& go = engine::GameObject::Create("RemoteVars");
    go.AddComponent<engine::Button>();
    auto& rv = go.AddComponent<game::RemoteVarsButton>();
    rv.m_debugCanvas = &canvas;
    EXPECT_FALSE(go.ActiveSelf());
    for (int i = 0; i < 20; ++i) {
        // The handler is called directly because the button's object is already inactive and
        // cannot be tapped.
        rv.OnClicked();
        runtime.Step();
    }
    EXPECT_FALSE(canvas.ActiveSelf());
}

}  // namespace

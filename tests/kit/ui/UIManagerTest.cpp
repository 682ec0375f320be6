/*
 * Drives a UI manager through adding, re-activating, deactivating and removing elements, then
 * compares sibling order, button state, popup count and the lookup by name with the expected
 * result. The stack and popup tests write their steps as tables of operations, which one helper
 * replays on a fresh manager for each row. The later tests turn to windows: when a tap outside
 * closes one, what a close request does to a closing or inactive window, and where spawned
 * children land in a grid. Destruction is requested at once but carried out later, so tests that
 * look for what is gone run a frame first.
 */
#include <gtest/gtest.h>

#include <map>

#include "UiKitFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

using kit::UIElement;
using kit::UILifeTime;
using kit::UIManager;
using kituitest::UiKitTest;

constexpr auto kPermanent = UILifeTime::Permanent;

// One step of a table case. The layer matters for adding and activating only; the other two kinds
// find their element by name and ignore it.
struct Op {
    enum Kind { Add, Activate, Deactivate, Remove } kind;
    std::string name;
    int layer = 0;
};

// The expected names run from the bottom of the stack to the top.
struct StackCase {
    const char* what;
    std::vector<Op> ops;
    std::vector<std::string> expected;
};

class UIManagerTest : public UiKitTest {
  protected:
    /// Runs `ops` with one template per name; returns the elements last made or re-activated per name.
    std::map<std::string, UIElement*> Run(UIManager& manager, const std::vector<Op>& ops) {
        std::map<std::string, UIElement*> last;
        for (const Op& op : ops) {
            // A reference into the map, so the template made on the next line is kept. Steps with
            // the same name share one template, which is what lets activation find the element
            // that was added before.
            auto& tmpl = m_templates[op.name];
            if (!tmpl) tmpl = Window(op.name);
            switch (op.kind) {
                case Op::Add:
                    last[op.name] = manager.AddUIElement(*tmpl, kPermanent, false, op.layer);
                    break;
                case Op::Activate:
                    last[op.name] = manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, op.layer);
                    break;
                case Op::Deactivate:
                    // Goes through the manager's lookup by name, while removal below uses the
                    // pointer from the last add or activation. That pointer is null for a name
                    // this run has not opened.
                    manager.DeactivateUIElement(manager.GetUIElement(op.name));
                    break;
                case Op::Remove:
                    manager.RemoveUIElement(last[op.name]);
                    break;
            }
        }
        return last;
    }
    // Outlives the run, since the tests look at the elements afterwards. It is cleared between
    // cases so that no template carries over.
    std::map<std::string, std::shared_ptr<engine::Template>> m_templates;
};

// In the mixed case P1 goes below Box, Hud below both, and P2 above P1 but under Box. Activating
// P1 again lifts it over P2 but not out of its layer, which gives Hud, P2, P1, Box.
TEST_F(UIManagerTest, LayersStackAscendingAndTheLatestOfALayerIsOnTop) {
    const StackCase cases[] = {
        {"same layer: later on top", {{Op::Add, "A", 0}, {Op::Add, "B", 0}}, {"A", "B"}},
        {"re-activating brings back on top",
         {{Op::Add, "A", 0}, {Op::Add, "B", 0}, {Op::Activate, "A", 0}},
         {"B", "A"}},
        {"lower layer opened later goes below",
         {{Op::Add, "Popup", 2}, {Op::Add, "Hud", 0}},
         {"Hud", "Popup"}},
        {"mixed",
         {{Op::Add, "Box", 5},
          {Op::Add, "P1", 2},
          {Op::Add, "Hud", 0},
          {Op::Add, "P2", 2},
          {Op::Activate, "P1", 2}},
         {"Hud", "P2", "P1", "Box"}},
        {"negative layer at the bottom", {{Op::Add, "Hud", 0}, {Op::Add, "Back", -1}}, {"Back", "Hud"}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Canvas& canvas = MakeCanvas();
        // A child that was there before Init stays below every element.
        engine::GameObject::Create("Static", canvas.GetTransform());
        auto& manager = canvas.GetGameObject().AddComponent<UIManager>();
        Init(manager);
        m_templates.clear();
        Run(manager, c.ops);
        EXPECT_EQ(Stack(manager), c.expected);
        // Holds even for the case with layer -1: a negative layer goes to the bottom of the
        // managed elements, not below what the canvas already had.
        EXPECT_EQ(canvas.GetTransform().GetChild(0)->GetGameObject().Name(), "Static");
        engine::Destroy(canvas.GetGameObject());
        Frames(1);
    }
}

// Both copies have the template's name but the lookup holds one entry, for the first. Removing the
// second drops that entry as well, so afterwards the name finds nothing although the first copy is
// still on screen.
TEST_F(UIManagerTest, OnlyTheFirstCopyOfATemplateIsRegisteredAndRemovingEitherDropsTheEntry) {
    for (bool removeFirst : {true, false}) {
        SCOPED_TRACE(removeFirst ? "remove first" : "remove second");
        UIManager& manager = MakeManager();
        auto tmpl = Window("Popup");
        UIElement* first = manager.AddUIElement(*tmpl, kPermanent, false, 2);
        UIElement* second = manager.AddUIElement(*tmpl, kPermanent, false, 2);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        EXPECT_EQ(manager.GetUIElement("Popup"), first);
        EXPECT_EQ(second->GetGameObject().Name(), "Popup");
        manager.RemoveUIElement(removeFirst ? first : second);
        EXPECT_EQ(manager.GetUIElement("Popup"), nullptr);
        // A second removal is ignored.
        manager.RemoveUIElement(removeFirst ? first : second);
        Frames(1);
        // One copy is left, so the repeated removal did not take the other one with it.
        EXPECT_EQ(Stack(manager), std::vector<std::string>{"Popup"});
        engine::Destroy(manager.GetGameObject());
        Frames(1);
    }
}

// Deactivating hides an element but keeps it registered, so the next activation gives back the
// same object. Removing it drops the entry, and activation has to make a new one.
TEST_F(UIManagerTest, ActivateUniqueReusesTheRegisteredElementAndMakesOneWhenThereIsNone) {
    UIManager& manager = MakeManager();
    auto tmpl = Window("Settings");
    EXPECT_EQ(manager.GetUIElement("Settings"), nullptr);
    UIElement* made = manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, 2);
    ASSERT_NE(made, nullptr);
    manager.DeactivateUIElement(made);
    EXPECT_FALSE(made->GetGameObject().ActiveSelf());
    EXPECT_EQ(manager.GetUIElement("Settings"), made);
    UIElement* again = manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, 2);
    EXPECT_EQ(again, made);
    EXPECT_TRUE(made->GetGameObject().ActiveSelf());
    EXPECT_TRUE(made->Interactable);
    // Re-activation has to restore input as well as visibility; the flag on the element and the
    // state of its button are checked separately.
    EXPECT_TRUE(ButtonInteractable(*made));
    manager.RemoveUIElement(made);
    Frames(1);
    UIElement* fresh = manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, 2);
    ASSERT_NE(fresh, nullptr);
    // Checks the id of the new element and does not compare it with the old pointer: that object
    // has been destroyed, and its address may be in use again.
    EXPECT_NE(fresh->GetInstanceId(), engine::InstanceId{});
    EXPECT_EQ(Stack(manager), std::vector<std::string>{"Settings"});
}

// The fourth argument order is template, lifetime, modal, layer, so only the two boxes are modal.
// Opening one disables the buttons of everything beneath it, including an earlier modal box.
TEST_F(UIManagerTest, AModalElementDisablesWhatIsBelowAndClosingReenablesDownToThePreviousModal) {
    UIManager& manager = MakeManager();
    auto hudT = Window("Hud"), popupT = Window("Popup"), box1T = Window("Box1"), box2T = Window("Box2");
    UIElement* hud = manager.AddUIElement(*hudT, kPermanent, false, 0);
    UIElement* popup = manager.AddUIElement(*popupT, kPermanent, false, 2);
    UIElement* box1 = manager.AddUIElement(*box1T, kPermanent, true, 5);
    EXPECT_FALSE(ButtonInteractable(*hud));
    EXPECT_FALSE(ButtonInteractable(*popup));
    EXPECT_TRUE(ButtonInteractable(*box1));
    UIElement* box2 = manager.AddUIElement(*box2T, kPermanent, true, 5);
    EXPECT_FALSE(ButtonInteractable(*box1));
    EXPECT_TRUE(ButtonInteractable(*box2));

    // Closing the upper box walks down the stack and re-enables Box1, then stops because Box1 is
    // modal itself. Popup and Hud stay disabled until Box1 is closed too.
    manager.RemoveUIElement(box2);
    EXPECT_TRUE(ButtonInteractable(*box1));
    EXPECT_FALSE(ButtonInteractable(*popup)) << "the walk stops at the previous modal";
    EXPECT_FALSE(ButtonInteractable(*hud));

    manager.RemoveUIElement(box1);
    EXPECT_TRUE(ButtonInteractable(*popup));
    EXPECT_TRUE(ButtonInteractable(*hud));
}

struct PopupCase {
    const char* what;
    std::vector<Op> ops;
    int count;
    bool background;
};

// An element counts as a popup while it is open on a layer above the default: here layers 2, 3 and
// 5 count and layer 0 does not. In the last case P and Q make 2, deactivating P leaves 1, and
// removing the hidden P leaves it at 1.
TEST_F(UIManagerTest, PopupCountDrivesTheBlackBackground) {
    const PopupCase cases[] = {
        {"nothing open", {}, 0, false},
        {"a default-layer element is not a popup", {{Op::Add, "Hud", 0}}, 0, false},
        {"first popup shows the background", {{Op::Add, "P", 2}}, 1, true},
        {"two popups", {{Op::Add, "P", 2}, {Op::Add, "Box", 5}}, 2, true},
        {"closing the last hides it",
         {{Op::Add, "P", 2}, {Op::Add, "Q", 3}, {Op::Deactivate, "P"}, {Op::Remove, "Q"}},
         0,
         false},
        {"re-activating an open popup counts it once",
         {{Op::Activate, "P", 2}, {Op::Activate, "P", 2}, {Op::Activate, "P", 2}, {Op::Deactivate, "P"}},
         0,
         false},
        {"re-opening a closed popup counts again",
         {{Op::Activate, "P", 2}, {Op::Deactivate, "P"}, {Op::Activate, "P", 2}},
         1,
         true},
        {"removing a deactivated popup does not count it down twice",
         {{Op::Add, "P", 2}, {Op::Add, "Q", 2}, {Op::Deactivate, "P"}, {Op::Remove, "P"}},
         1,
         true},
    };
    auto background = Window("BlackBackground", "UIEmptyElement");
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        // Created without Init, because the background template has to be assigned before the
        // manager is initialised.
        UIManager& manager = MakeManager(false);
        // The background is read through its asset id; a scene built in code uses an existing content file.
        manager.m_blackBackgroundTemplate.Set("ui/windows/black_background");
        Init(manager);
        m_templates.clear();
        Run(manager, c.ops);
        EXPECT_EQ(manager.PopupWindowCount(), c.count);
        UIElement* bg = manager.GetUIElement("BlackBackground");
        // Where no popup was ever opened the background may not exist at all, and a missing one
        // counts as hidden.
        EXPECT_EQ(bg && bg->GetGameObject().ActiveSelf(), c.background);
        if (bg) {
            // The start index is the first position after the children the canvas had before Init,
            // so the background lies under every managed element and still above those.
            EXPECT_EQ(bg->GetTransform().GetSiblingIndex(), manager.StartChildIndex()) << "lowest layer";
        }
        // Catches a count that went below zero on the way, which the final number alone might not
        // show.
        EXPECT_FALSE(log.Contains("popup window count < 0"));
        engine::Destroy(manager.GetGameObject());
        Frames(1);
    }
}

// Without the exception this layer could raise the count and bring up the background. Removal is
// checked as well, since taking off a popup that was never counted would give -1.
TEST_F(UIManagerTest, TheConsentBannerNeverCountsAsAPopup) {
    UIManager& manager = MakeManager(false);
    manager.m_privacyPolicyBannerTemplate.Set("ui/windows/black_background");
    Init(manager);
    auto banner = Window("BlackBackground", "UIWindow");
    UIElement* e = manager.AddUIElement(*banner, kPermanent, false, manager.m_privacyPolicyLayer);
    EXPECT_EQ(manager.PopupWindowCount(), 0);
    manager.RemoveUIElement(e);
    EXPECT_EQ(manager.PopupWindowCount(), 0);
}

TEST_F(UIManagerTest, ASceneChangeRemovesSceneBoundElementsAndTheirPopupCount) {
    runtime.Scenes().RegisterSceneBuilder("next", [](engine::Scene&) {});
    UIManager& manager = MakeManager();
    // The manager has to survive the scene change itself, or its permanent elements would go with
    // the old scene and nothing could be checked.
    runtime.Scenes().DontDestroyOnLoad(manager.GetGameObject());
    auto hudT = Window("Hud"), popupT = Window("LevelPopup");
    UIElement* hud = manager.AddUIElement(*hudT, kPermanent, false, 0);
    UIElement* popup = manager.AddUIElement(*popupT, UILifeTime::CurrentScene, false, 2);
    // Tells whether the popup was destroyed by the scene change, which the raw pointer cannot.
    engine::Ref<UIElement> popupRef(popup);
    ASSERT_EQ(manager.PopupWindowCount(), 1);

    ASSERT_TRUE(runtime.Scenes().LoadScene("next"));
    Frames(2);
    EXPECT_FALSE(popupRef);
    EXPECT_EQ(manager.GetUIElement("LevelPopup"), nullptr);
    EXPECT_EQ(manager.GetUIElement("Hud"), hud);
    // The popup was never closed by hand, so the scene change itself has to take it off the count;
    // otherwise the background would stay up with nothing above it.
    EXPECT_EQ(manager.PopupWindowCount(), 0);
    EXPECT_EQ(Stack(manager), std::vector<std::string>{"Hud"});
}

// Three ways to fail: an empty reference, a message box with no template assigned, and a template
// that loads but has no UI element on it. Each gives null, and a failed message box is not counted
// as open.
TEST_F(UIManagerTest, MissingOrBrokenTemplatesGiveNullAndLeaveNothingBehind) {
    engine::LogCapture log;
    UIManager& manager = MakeManager();
    EXPECT_EQ(manager.AddUIElement(UIManager::TemplateRef{}, kPermanent, false, 0), nullptr);
    EXPECT_EQ(manager.OpenMessageBox("t", "m", 1, nullptr, {}, false), nullptr);
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 0);
    engine::LoadContext ctx("test/plain");
    auto plain = engine::Template::FromJson(
        "test/plain", engine::Json::parse(R"({"name": "Plain", "components": [{"type": "RectTransform"}]})"),
        ctx);
    ASSERT_TRUE(plain);
    EXPECT_EQ(manager.AddUIElement(*plain, kPermanent, false, 0), nullptr);
    EXPECT_TRUE(log.Contains("has no UIElement"));
    Frames(1);
    // The third template is valid enough to be built, so an object may have been made before the
    // missing element was noticed. After a frame none of it may be left on the canvas.
    EXPECT_TRUE(Stack(manager).empty());
}

TEST_F(UIManagerTest, ConsentFlowWithoutATemplateIsDoneAndTheEntryPointOpensTheWindow) {
    engine::LogCapture log;
    UIManager& manager = MakeManager();
    // With no window to show, the consent step counts as finished and only logs the lack, so code
    // waiting for it is not held up.
    EXPECT_TRUE(manager.IsPrivacyPolicyDone());
    EXPECT_TRUE(log.Contains("no privacy policy window template assigned"));
    EXPECT_EQ(UIManager::InstanceBase(), &manager);
    EXPECT_EQ(manager.Canvas(), manager.GetComponent<engine::Canvas>());
    EXPECT_FALSE(manager.IsPrivacyPolicyWindowActive());

    // Any content with a window will do here: the entry point returns the general window type and
    // does not need the real consent window.
    manager.m_privacyPolicyTemplate.Set("ui/windows/message_box");
    kit::UIWindow* consent = manager.ShowPrivacyPolicy(false, kit::PrivacyPolicyState::Welcome);
    ASSERT_NE(consent, nullptr);
    EXPECT_EQ(consent->Layer, manager.m_privacyPolicyLayer);
    EXPECT_TRUE(manager.IsPrivacyPolicyWindowActive());
    // A second call with other arguments returns the window already open instead of stacking
    // another.
    EXPECT_EQ(manager.ShowPrivacyPolicy(true, kit::PrivacyPolicyState::DataSettingsManager), consent)
        << "unique";
    manager.DeactivateUIElement(consent);
    // Closing may take some frames, so the window is given half a second before it must be
    // reported as inactive.
    Frames(30);
    EXPECT_FALSE(manager.IsPrivacyPolicyWindowActive());
}

// --- windows: taps outside, closing rules ------------------------------------------------------------

class UIWindowTest : public UiKitTest {};

// What counts is where the press began: a drag from inside that ends outside leaves the window
// open, and only a tap that starts and ends outside closes it.
TEST_F(UIWindowTest, ATapThatBeganOutsideClosesADisableWindowAndOneThatBeganInsideDoesNot) {
    UIManager& manager = MakeManager();
    auto tmpl = Window("Settings");
    auto* window = dynamic_cast<kit::UIWindow*>(manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, 2));
    ASSERT_NE(window, nullptr);
    window->OutOfBoundsReaction = kit::WndOutOfBoundsReaction::Disable;
    Frames(1);
    const engine::Vec2 inside{960, 540}, outside{100, 100};

    Gesture(inside, {outside});
    EXPECT_TRUE(window->GetGameObject().ActiveSelf()) << "press began inside";
    Tap(outside);
    EXPECT_FALSE(window->GetGameObject().ActiveSelf());
    // Disabling keeps the entry, so a later activation can reuse this window. The destroy reaction
    // drops it.
    EXPECT_EQ(manager.GetUIElement("Settings"), window) << "disabled, still registered";
}

TEST_F(UIWindowTest, APressFromBeforeTheWindowOpenedCannotCloseIt) {
    UIManager& manager = MakeManager();
    auto tmpl = Window("Settings");
    auto* window = dynamic_cast<kit::UIWindow*>(manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, 2));
    ASSERT_NE(window, nullptr);
    window->OutOfBoundsReaction = kit::WndOutOfBoundsReaction::Disable;
    const engine::Vec2 outside{100, 100};
    Tap(outside);
    ASSERT_FALSE(window->GetGameObject().ActiveSelf());

    // A press outside while the window is closed, then the window re-opens before the release.
    engine::Input::InjectPointer(outside, engine::PointerPhase::Down);
    // The press is processed while the window is closed, so the window has not seen it begin when
    // the release comes.
    Frames(1);
    manager.ActivateUniqueUIElement(*tmpl, kPermanent, false, 2);
    // Set again after re-opening, so that the window staying open below is due to the old press
    // and not to a reaction that ignores taps.
    window->OutOfBoundsReaction = kit::WndOutOfBoundsReaction::Disable;
    engine::Input::InjectPointer(outside, engine::PointerPhase::Up);
    Frames(1);
    EXPECT_TRUE(window->GetGameObject().ActiveSelf());
    EXPECT_EQ(manager.PopupWindowCount(), 1);

    // A whole tap made while the window is open closes it as usual, so the ignored release has
    // left nothing behind. The popup count follows, from 1 back to 0.
    Tap(outside);
    EXPECT_FALSE(window->GetGameObject().ActiveSelf());
    EXPECT_EQ(manager.PopupWindowCount(), 0);
}

TEST_F(UIWindowTest, DestroyReactionRemovesTheWindow) {
    UIManager& manager = MakeManager();
    auto tmpl = Window("Review");
    auto* window = dynamic_cast<kit::UIWindow*>(manager.AddUIElement(*tmpl, kPermanent, false, 2));
    ASSERT_NE(window, nullptr);
    window->OutOfBoundsReaction = kit::WndOutOfBoundsReaction::Destroy;
    engine::Ref<kit::UIWindow> ref(window);
    Frames(1);
    Tap({100, 100});
    // The tap only requests the destruction; the reference turns false once a further frame has
    // carried it out.
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(manager.GetUIElement("Review"), nullptr);
}

TEST_F(UIWindowTest, CloseRulesForClosingAndInactiveWindows) {
    UIManager& manager = MakeManager();
    auto tmpl = Window("W");
    using FA = UIElement::FinalAction;

    // Animation type None: the final action runs inside StartClose.
    auto* w = dynamic_cast<kit::UIWindow*>(manager.AddUIElement(*tmpl, kPermanent, false, 0));
    // No frame is needed before the checks: without an animation the close is complete when the
    // call returns, and the closing flag is down again, ready for another close.
    w->StartClose(FA::DisableSelf);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_FALSE(w->IsClosing);

    // Inactive: DisableSelf does nothing, DestroySelf destroys at once.
    w->StartClose(FA::DisableSelf);
    EXPECT_FALSE(w->GetGameObject().IsDestroyRequested());
    w->StartClose(FA::DestroySelf);
    // The request can be read at once, although the object itself goes later.
    EXPECT_TRUE(w->GetGameObject().IsDestroyRequested());

    // Already closing: a second close is ignored.
    auto* closing = dynamic_cast<kit::UIWindow*>(manager.AddUIElement(*tmpl, kPermanent, false, 0));
    closing->m_animationType = kit::WndAnimationType::WindowAnimator;  // no animator: never plays
    // Raised by hand to put the window in the middle of a close without having to play an
    // animation.
    closing->IsClosing = true;
    closing->StartClose(FA::DestroySelf);
    EXPECT_FALSE(closing->GetGameObject().IsDestroyRequested());
    // The second request is dropped and not stored for later: a pending action here would destroy
    // the window when the first close ended.
    EXPECT_EQ(closing->PendingFinalAction(), FA::None);
}

}  // namespace

namespace {

/// Skips odd indices, to show that skipped items leave no gap in the grid.
class EvenOnlyWindow final : public kit::UIWindow {
  public:
    std::vector<int> initialised;

  protected:
    // Skipping is off unless a test turns it on, so the other cases spawn every index.
    bool ShouldSpawnUIElement(int index) override { return !skipOdd || index % 2 == 0; }
    // Records the original indices in order of creation, whatever grid slot the item gets.
    void InitializeUIElement(engine::GameObject&, int index) override { initialised.push_back(index); }

  public:
    bool skipOdd = false;
};

// Columns add the x offset and rows subtract the y offset. With three per row from (10, 20) and
// offset (100, 50), index 3 starts the second row at (10, -30). In the optimal case a width of 400
// holds two columns 150 apart. An x offset of 0 cannot be divided into the width and falls back to
// one per row.
TEST_F(UIWindowTest, SpawnedElementsFillRowsAndGoWhenTheWindowIsDisabled) {
    struct Case {
        const char* what;
        int count, perRowOverwrite;
        bool optimal, skipOdd;
        engine::Vec2 offset;
        std::vector<engine::Vec2> positions;
    };
    const Case cases[] = {
        {"three per row",
         5,
         3,
         false,
         false,
         {100, 50},
         {{10, 20}, {110, 20}, {210, 20}, {10, -30}, {110, -30}}},
        {"below two is one per row", 2, 1, false, false, {100, 50}, {{10, 20}, {10, -30}}},
        {"as many as the width holds", 3, 0, true, false, {150, 50}, {{10, 20}, {160, 20}, {10, -30}}},
        {"no horizontal offset is one per row", 2, 0, true, false, {0, 50}, {{10, 20}, {10, -30}}},
        {"skipped items leave no gap", 5, 2, false, true, {100, 50}, {{10, 20}, {110, 20}, {10, -30}}},
    };
    engine::LoadContext ctx("test/item");
    auto item = engine::Template::FromJson(
        "test/item",
        engine::Json::parse(
            R"({"name": "Item", "components": [{"type": "RectTransform", "m_anchoredPosition": [7, 8]}]})"),
        ctx);
    ASSERT_TRUE(item);
    engine::Canvas& canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RectTransform& rt = MakeBox(canvas.GetTransform(), "Grid", {0, 0}, {400, 300});
        auto& window = rt.GetGameObject().AddComponent<EvenOnlyWindow>();
        window.skipOdd = c.skipOdd;
        // The count is the number of indices tried, not of items made. With five and the odd ones
        // skipped, indices 0, 2 and 4 take slots 0, 1 and 2, so the third item starts the second
        // row.
        window.SpawnUIElements(*item, {10, 20}, c.offset, c.count, c.perRowOverwrite, c.optimal, nullptr,
                               false);
        // Stops the test on a mismatch, because the loop below indexes the spawned list by the
        // expected positions.
        ASSERT_EQ(window.SpawnedElements().size(), c.positions.size());
        for (size_t i = 0; i < c.positions.size(); ++i) {
            engine::Vec2 p = engine::RectTransform::Of(*window.SpawnedElements()[i])->AnchoredPosition();
            EXPECT_NEAR(p.x, c.positions[i].x, 1e-4f) << i;
            EXPECT_NEAR(p.y, c.positions[i].y, 1e-4f) << i;
        }
        // Taken before the window is disabled, since that empties the list at once while the
        // objects themselves go a frame later.
        engine::Ref<engine::GameObject> first(window.SpawnedElements()[0].Get());
        rt.GetGameObject().SetActive(false);
        EXPECT_TRUE(window.SpawnedElements().empty());
        Frames(1);
        EXPECT_FALSE(first);
        engine::Destroy(rt.GetGameObject());
        Frames(1);
    }
}

// With the last argument true the grid starts from the template's anchored position (7, 8) and the
// start passed in, (10, 20), is ignored. The second item is one column on, at (7 + 100, 8).
TEST_F(UIWindowTest, SpawnedElementsCanStartFromTheTemplatesOwnPosition) {
    engine::LoadContext ctx("test/item");
    auto item = engine::Template::FromJson(
        "test/item",
        engine::Json::parse(
            R"({"name": "Item", "components": [{"type": "RectTransform", "m_anchoredPosition": [7, 8]}]})"),
        ctx);
    ASSERT_TRUE(item);
    engine::Canvas& canvas = MakeCanvas();
    engine::RectTransform& rt = MakeBox(canvas.GetTransform(), "Grid", {0, 0}, {400, 300});
    auto& window = rt.GetGameObject().AddComponent<EvenOnlyWindow>();
    engine::GameObject& holder = engine::GameObject::Create("Holder", rt.GetTransform());
    window.SpawnUIElements(*item, {10, 20}, {100, 50}, 2, 2, false, &holder.GetTransform(), true);
    ASSERT_EQ(window.SpawnedElements().size(), 2u);
    EXPECT_EQ(window.initialised, (std::vector<int>{0, 1}));
    // The items go under the parent passed in, not directly under the window that spawned them.
    EXPECT_EQ(window.SpawnedElements()[1]->GetTransform().Parent(), &holder.GetTransform());
    engine::Vec2 p = engine::RectTransform::Of(*window.SpawnedElements()[1])->AnchoredPosition();
    EXPECT_NEAR(p.x, 107.0f, 1e-4f);
    EXPECT_NEAR(p.y, 8.0f, 1e-4f);
}

}  // namespace

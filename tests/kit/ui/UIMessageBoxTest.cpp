/*
 * Drives message boxes through a kit::UIManager and checks what the player would see, what the
 * manager counts and which events go out. A test opens a box with a response mask, presses its
 * buttons or closes it through the manager, then reads the box, the manager and a Recorder.
 * Message-box and click events wait in the EventManager's queue, so Drain has to run before the
 * Recorder's lists can be compared. Window-state events, counts and callbacks take effect at once
 * and are checked without it. Closing has two stages: the counts drop immediately, while the box
 * itself stays until its animation has played.
 */
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "UiKitFixture.h"
#include "engine/core/Log.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/ui/UIMessageBox.h"
#include "kit/ui/UIMessageBoxDemo.h"

namespace {

using kit::MessageBoxResponse;
using kit::UIMessageBox;

/// Records the events a message box sends.
class Recorder : public kit::IEventListener {
  public:
    Recorder() {
        kit::EventManager::AddListener(this, kit::EventId<kit::MessageBoxEvent>());
        kit::EventManager::AddListener(this, kit::EventId<kit::UIMessageBoxClickedEvent>());
        kit::EventManager::AddListener(this, kit::EventId<kit::UIWindowStateEvent>());
    }
    // One handler serves all three event types: As gives null for a type that does not match, so
    // one event fills one list. The data is copied out, because the tests read it long after the
    // event has been delivered.
    void OnEvent(const kit::BaseEvent& e) override {
        if (auto* box = e.As<kit::MessageBoxEvent>()) boxes.push_back(*box);
        if (auto* click = e.As<kit::UIMessageBoxClickedEvent>()) clicks.push_back(click->response);
        if (auto* window = e.As<kit::UIWindowStateEvent>()) windowSounds.push_back(window->soundsEnabled);
    }
    std::vector<kit::MessageBoxEvent> boxes;
    std::vector<MessageBoxResponse> clicks;
    // Filled during the call that changes the window, unlike the two lists above, which stay empty
    // until the queue is processed.
    std::vector<bool> windowSounds;
};

class UIMessageBoxTest : public kituitest::UiKitTest {
  protected:
    // Sets both templates between MakeManager and Init, so that they are in place when the manager
    // is initialised. A test that wants to hear the manager from its start creates its Recorder
    // before calling this.
    kit::UIManager& Manager() {
        kit::UIManager& m = MakeManager(false);
        m.m_messageBoxTemplate.Set("ui/windows/message_box");
        m.m_blackBackgroundTemplate.Set("ui/windows/black_background");
        Init(m);
        return m;
    }
    // Gives one flag per button slot in the order of the mask's bits: mask 12 is 4 + 8 and yields
    // {false, false, true, true}. An empty slot counts as hidden instead of being dereferenced.
    static std::vector<bool> Visible(const UIMessageBox& box) {
        std::vector<bool> v;
        for (auto& b : box.m_buttons) v.push_back(b && b->GetGameObject().ActiveSelf());
        return v;
    }
    // Delivers the queued events to the listeners; what was queued before this call can be checked
    // after it.
    void Drain() { kit::EventManager::Process(1.0f); }
};

TEST_F(UIMessageBoxTest, TheMaskShowsExactlyItsButtons) {
    // Bit i of the mask stands for button i, so 1 to 15 are the usable values. 31 contains all
    // four known bits, but its extra 16 makes the whole mask invalid; it is not trimmed to 15.
    struct Case {
        int mask;
        std::vector<bool> visible;
        // The mask the box reports after the fallback: asking for 16 gives 1, both from the box
        // and in its event.
        int shownMask;
        bool logged;
    };
    const Case cases[] = {
        {1, {true, false, false, false}, 1, false},
        {3, {true, true, false, false}, 3, false},
        {12, {false, false, true, true}, 12, false},
        {15, {true, true, true, true}, 15, false},
        // A box nobody could answer, or one naming buttons it does not have, falls back to OK.
        {0, {true, false, false, false}, 1, true},
        {16, {true, false, false, false}, 1, true},
        {31, {true, false, false, false}, 1, true},
        {1 << 30, {true, false, false, false}, 1, true},
        {-1, {true, false, false, false}, 1, true},
    };
    Recorder rec;
    kit::UIManager& manager = Manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // A capture per case, so a message logged for one mask is not counted for the next.
        engine::LogCapture log;
        UIMessageBox* box = manager.OpenMessageBox("Title", "Text", c.mask, nullptr, {}, false);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->m_buttons.size(), 4u);
        EXPECT_EQ(Visible(*box), c.visible);
        EXPECT_EQ(box->ResponseMask(), c.shownMask);
        EXPECT_EQ(log.Count("response mask"), c.logged ? 1 : 0);
        // The previous case's closing event is still queued here, ahead of this box's opening
        // event. Delivered in that order, the opening one ends up last, which is why back() below
        // is the right entry to compare.
        Drain();
        ASSERT_FALSE(rec.boxes.empty());
        EXPECT_EQ(rec.boxes.back().responseMask, c.shownMask) << "the event tells the buttons shown";
        manager.CloseMessageBox(box);
    }
}

// The second close arrives while the box is still animating, so its pointer is still valid and the
// manager has to recognise a box that is already closing.
TEST_F(UIMessageBoxTest, ClosingABoxTwiceCountsItDownOnce) {
    Recorder rec;
    kit::UIManager& manager = Manager();
    UIMessageBox* first = manager.OpenMessageBox("1", "", 1, nullptr, {}, false);
    UIMessageBox* second = manager.OpenMessageBox("2", "", 1, nullptr, {}, false);
    ASSERT_TRUE(first && second);
    manager.CloseMessageBox(second);
    Frames(5);  // still playing its close animation
    manager.CloseMessageBox(second);
    // `first` is still open. Counting the second close as well would bring this to 0.
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 1);
    EXPECT_EQ(manager.PopupWindowCount(), 1);
    Drain();
    EXPECT_EQ(rec.boxes.size(), 3u) << "two openings and one closing";
    // Closing the upper box gives the lower one its buttons back, and the repeated close must not
    // undo that.
    EXPECT_TRUE(first->GetButton(kit::MessageBoxResponse::OK)->Interactable());
    manager.CloseMessageBox(first);
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 0);
}

// Follows one error box through its whole life above a hud: opened, announced, closed, announced
// again, and removed after its animation.
TEST_F(UIMessageBoxTest, OpeningStacksCountsAndAnnouncesTheBoxAndDisablesWhatIsBelow) {
    Recorder rec;
    kit::UIManager& manager = Manager();
    auto hudT = Window("Hud");
    kit::UIElement* hud = manager.AddUIElement(*hudT, kit::UILifeTime::Permanent, false, 0);
    UIMessageBox* box =
        manager.OpenMessageBox("Delete save?", "This cannot be undone.", 12, nullptr, {}, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), "Delete save?");
    EXPECT_EQ(box->Message(), "This cannot be undone.");
    EXPECT_TRUE(box->IsError);
    EXPECT_TRUE(box->m_errorMarker && box->m_errorMarker->ActiveSelf());
    EXPECT_EQ(box->Layer, 5);
    EXPECT_EQ(Stack(manager), (std::vector<std::string>{"BlackBackground", "Hud", "MessageBox"}));
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 1);
    EXPECT_EQ(manager.PopupWindowCount(), 1);
    EXPECT_FALSE(ButtonInteractable(*hud));
    // Compared before Drain on purpose: these events reach the listener during the calls that
    // caused them.
    EXPECT_EQ(rec.windowSounds, (std::vector<bool>{true, false})) << "the hud's sounds, then the box's none";
    ASSERT_TRUE(rec.boxes.empty()) << "message-box events are queued";
    Drain();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].isOpening);
    EXPECT_TRUE(rec.boxes[0].isError);
    EXPECT_EQ(rec.boxes[0].responseMask, 12);

    manager.CloseMessageBox(box);
    manager.CloseMessageBox(box);  // a second close is ignored
    // Both counts are back at 0 before a single frame has passed; they do not wait for the close
    // animation. The hud's button works again at the same moment.
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 0);
    EXPECT_EQ(manager.PopupWindowCount(), 0);
    EXPECT_TRUE(ButtonInteractable(*hud));
    Drain();
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_FALSE(rec.boxes[1].isOpening);
    EXPECT_TRUE(rec.boxes[1].isError);
    // The closing event repeats the mask and the error flag of the opening one, so a listener can
    // tell the two apart by isOpening alone.
    EXPECT_EQ(rec.boxes[1].responseMask, 12);
    Frames(30);
    EXPECT_EQ(Stack(manager), (std::vector<std::string>{"BlackBackground", "Hud"}))
        << "box gone after its animation";
    // The background is kept in the stack for the next box and merely switched off.
    EXPECT_FALSE(manager.GetUIElement("BlackBackground")->GetGameObject().ActiveSelf());
}

// The callback receives the response, the box and the std::any passed at opening, here the int 42.
// It closes the box for No but not for Yes, which shows that a click by itself closes nothing.
TEST_F(UIMessageBoxTest, AClickCallsTheCallbackThenQueuesTheEventAndLeavesClosingToTheCallback) {
    Recorder rec;
    kit::UIManager& manager = Manager();
    std::vector<MessageBoxResponse> seen;
    UIMessageBox* box = manager.OpenMessageBox(
        "Quit?", "", 12,
        [&](MessageBoxResponse r, UIMessageBox* b, const std::any& data) {
            seen.push_back(r);
            EXPECT_EQ(std::any_cast<int>(data), 42);
            // The box is closed from inside its own button's click, so the manager and the box
            // must cope with a close while the click is still being handled.
            if (r == MessageBoxResponse::No) manager.CloseMessageBox(b);
        },
        42, false);
    ASSERT_NE(box, nullptr);
    Frames(20);  // the open animation is over

    // Clicked on screen through its button: the box is in the middle of the screen.
    engine::Button* yes = box->GetButton(MessageBoxResponse::Yes);
    ASSERT_NE(yes, nullptr);
    engine::Vec3 corners[4];
    engine::RectTransform::Of(yes->GetGameObject())->GetWorldCorners(corners);
    // Corners 0 and 2 are opposite, so their midpoint is the button's centre. Tapping there tests
    // the path from screen input to the button, where Press further down skips it.
    Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    // Already filled although nothing has been drained: the callback runs within the tap, and the
    // event follows through the queue.
    EXPECT_EQ(seen, std::vector<MessageBoxResponse>{MessageBoxResponse::Yes});
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 1) << "the box stays open";
    box->GetButton(MessageBoxResponse::No)->Press();
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 0);
    Drain();
    // The No click is still delivered although its box was closed before the queue was processed.
    EXPECT_EQ(rec.clicks, (std::vector<MessageBoxResponse>{MessageBoxResponse::Yes, MessageBoxResponse::No}));
}

// With a null callback the event is the one way to learn of the answer, and nobody closes the box,
// so it stays open and active.
TEST_F(UIMessageBoxTest, AClickWithoutACallbackStillQueuesTheEvent) {
    Recorder rec;
    kit::UIManager& manager = Manager();
    UIMessageBox* box = manager.OpenMessageBox("Info", "Saved.", 12, nullptr, {}, false);
    ASSERT_NE(box, nullptr);
    box->OnClickedYes();
    Drain();
    EXPECT_EQ(rec.clicks, std::vector<MessageBoxResponse>{MessageBoxResponse::Yes});
    EXPECT_TRUE(box->GetGameObject().ActiveSelf());
    EXPECT_FALSE(box->IsClosing);
}

TEST_F(UIMessageBoxTest, ButtonTextsAreSetPerResponseAndOtherValuesAreIgnored) {
    kit::UIManager& manager = Manager();
    UIMessageBox* box = manager.OpenMessageBox("t", "m", 15, nullptr, {}, false);
    ASSERT_NE(box, nullptr);
    box->SetButtonText(MessageBoxResponse::No, "Not now");
    box->SetButtonText(MessageBoxResponse::OK, "Got it");
    // Reads the text from the button's child object, so the checks see what is displayed and not a
    // value stored in the box.
    auto label = [&](MessageBoxResponse r) {
        return box->GetButton(r)->GetGameObject().GetComponentInChildren<engine::Text>(true)->GetText();
    };
    EXPECT_EQ(label(MessageBoxResponse::No), "Not now");
    EXPECT_EQ(label(MessageBoxResponse::OK), "Got it");
    EXPECT_EQ(label(MessageBoxResponse::Yes), "Yes");
    engine::LogCapture log;
    // 6 is 2 + 4, a combination of two responses, and 16 belongs to no button. The casts are
    // needed because neither is a single response; both calls must log and change nothing.
    box->SetButtonText(static_cast<MessageBoxResponse>(6), "two flags");
    box->SetButtonText(static_cast<MessageBoxResponse>(16), "unknown");
    EXPECT_EQ(log.Count("message box has no button text"), 2);
    // Cancel is the 2 within the 6 above. Treating the value as a mask would have overwritten this
    // label with "two flags".
    EXPECT_EQ(label(MessageBoxResponse::Cancel), "Cancel");
}

TEST_F(UIMessageBoxTest, AStackedBoxDisablesOnlyTheBoxBelowsButtons) {
    kit::UIManager& manager = Manager();
    UIMessageBox* first = manager.OpenMessageBox("1", "", 3, nullptr, {}, false);
    UIMessageBox* second = manager.OpenMessageBox("2", "", 3, nullptr, {}, false);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->Interactable);
    // The lock reaches the buttons themselves and not just the box's own flag.
    EXPECT_FALSE(first->GetButton(MessageBoxResponse::OK)->Interactable());
    EXPECT_TRUE(second->GetButton(MessageBoxResponse::OK)->Interactable());
    EXPECT_EQ(manager.NumOpenMessageBoxes(), 2);
    manager.CloseMessageBox(second);
    // Checked without running a frame: the lower box is usable as soon as the upper one starts to
    // close.
    EXPECT_TRUE(first->GetButton(MessageBoxResponse::Cancel)->Interactable());
}

// The demo's question and its answer, in German: every text from the tables, the buttons' too.
TEST_F(UIMessageBoxTest, TheDemoAsksAndAnswersInTheCurrentLanguage) {
    kit::LocalizationSystem::SetStartLanguage(kit::LocalizationLanguage::German);
    engine::GameObject& strings = engine::GameObject::Create("Localization");
    // The object stays inactive while the tables are assigned, so the localization system starts
    // with both in place once it is switched on.
    strings.SetActive(false);
    auto& system = strings.AddComponent<kit::LocalizationSystem>();
    system.m_englishData.Set("strings/english");
    system.m_germanData.Set("strings/german");
    strings.SetActive(true);
    // The start language is static and would carry over into later tests, so it is put back. The
    // running system keeps German, as the texts below show.
    kit::LocalizationSystem::SetStartLanguage(kit::LocalizationLanguage::English);

    // Builds the manager without the Manager() helper: the demo component joins the manager's
    // object first, and after the two frames its question is open.
    kit::UIManager& manager = MakeManager(false);
    manager.m_messageBoxTemplate.Set("ui/windows/message_box");
    manager.m_blackBackgroundTemplate.Set("ui/windows/black_background");
    manager.GetGameObject().AddComponent<kit::UIMessageBoxDemo>();
    Frames(2);
    auto* box = dynamic_cast<UIMessageBox*>(manager.GetUIElement("MessageBox"));
    ASSERT_NE(box, nullptr);
    auto label = [](const UIMessageBox& b, MessageBoxResponse r) {
        return b.GetButton(r)->GetGameObject().GetComponentInChildren<engine::Text>(true)->GetText();
    };
    EXPECT_EQ(box->Title(), "Level verlassen?");
    EXPECT_EQ(label(*box, MessageBoxResponse::Yes), "Verlassen");
    EXPECT_EQ(label(*box, MessageBoxResponse::No), "Bleiben");
    EXPECT_EQ(label(*box, MessageBoxResponse::Cancel), "Abbrechen");
    // Answering Yes opens a second box within the call, so the lookup by the same name must now
    // find that one; the check against `box` makes sure it did.
    box->OnClickedYes();
    auto* info = dynamic_cast<UIMessageBox*>(manager.GetUIElement("MessageBox"));
    ASSERT_TRUE(info && info != box);
    EXPECT_EQ(info->Title(), "Erledigt");
    EXPECT_EQ(info->Message(), "Du hast das Level verlassen.");
    EXPECT_EQ(label(*info, MessageBoxResponse::OK), "OK");
    // The first box had its No button renamed to "Bleiben". "Nein" here shows that such a text
    // belongs to one box and does not leak into the next.
    EXPECT_EQ(label(*info, MessageBoxResponse::No), "Nein") << "a new box starts from the table's labels";
}

}  // namespace

/*
 * Builds the ui-windows scene from its content file and drives it on the fixture's manual clock,
 * checking the window stack from its opening state down to the bare background. SetUp parses and
 * instantiates the scene, lets it run for 30 frames and then looks up the manager, the demo and
 * the slot machine, which the tests share as plain pointers. The tests act through button presses
 * and message box answers, and advance time explicitly where a spin or a closing window has to
 * finish. The German variant sets the start language first and then goes through the same setup.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "UiKitFixture.h"
#include "engine/content/Template.h"
#include "kit/locale/LocalizationData.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/ui/UIMessageBox.h"
#include "kit/ui/UIScrollView.h"
#include "kit/ui/UISlotMachine.h"
#include "kit/ui/UIWindowStackDemo.h"

namespace {

using kit::MessageBoxResponse;

/// The ui-windows scene as shipped, on the manual clock.
class UIWindowStackDemoTest : public kituitest::UiKitTest {
  protected:
    void SetUp() override {
        engine::Json scene;
        engine::LoadContext ctx("scenes/ui-windows");
        ASSERT_TRUE(engine::Assets::ReadJson("scenes/ui-windows", scene, ctx));
        std::vector<engine::Template::Node> nodes;
        ASSERT_TRUE(engine::Template::ParseNodes(scene["objects"], nodes, ctx)) << ctx.Errors()[0].ToString();
        engine::InstantiateNodes(nodes, runtime.ActiveScene(), "scenes/ui-windows");
        // Half a second at 1/60 s per frame, run before the lookups and before a test reads the
        // stack.
        Frames(30);
        manager = runtime.ActiveScene().FindObjectOfType<kit::UIManager>();
        demo = runtime.ActiveScene().FindObjectOfType<kit::UIWindowStackDemo>();
        machine = runtime.ActiveScene().FindObjectOfType<kit::UISlotMachine>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // pointers unchecked.
        ASSERT_TRUE(manager && demo && machine);
    }
    // Finds the box by its element name. The cast gives null for an element of another type, so
    // tests first assert on the result or on the number of open boxes.
    kit::UIMessageBox* TopBox() const {
        return dynamic_cast<kit::UIMessageBox*>(manager->GetUIElement("MessageBox"));
    }
    kit::UIManager* manager = nullptr;
    kit::UIWindowStackDemo* demo = nullptr;
    kit::UISlotMachine* machine = nullptr;
};

TEST_F(UIWindowStackDemoTest, OpensTwoWindowsOnTheirLayersUnderAMessageBoxBesideTheCarouselAndTheSlots) {
    // Bottom to top by child order. The whole list is compared, so an extra element fails as
    // surely as a missing or misplaced one.
    EXPECT_EQ(Stack(*manager), (std::vector<std::string>{"BlackBackground", "StackBackWindow",
                                                         "StackPopupWindow", "MessageBox"}));
    EXPECT_EQ(manager->GetUIElement("StackBackWindow")->Layer, 0);
    EXPECT_EQ(manager->GetUIElement("StackPopupWindow")->Layer, 2);
    EXPECT_EQ(manager->NumOpenMessageBoxes(), 1);
    EXPECT_FALSE(ButtonInteractable(*manager->GetUIElement("StackPopupWindow"))) << "the box is modal";
    auto* view = runtime.ActiveScene().FindObjectOfType<kit::UIScrollView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->NumElements(), 7);
    EXPECT_EQ(machine->GetState(), kit::UISlotMachine::State::Spinning);
}

TEST_F(UIWindowStackDemoTest, AnsweringTheBoxSpinsOnlyOnYesAndTheWindowsCloseFromTheTop) {
    // Null when the window has no child of that name; the window itself must be open, since its
    // lookup is dereferenced.
    auto button = [&](const char* window, const char* name) {
        engine::Transform* t = manager->GetUIElement(window)->GetTransform().Find(name);
        return t ? t->GetGameObject().GetComponent<engine::Button>() : nullptr;
    };
    // The scene opens with the machine spinning, so without this wait the check after "No" could
    // not tell an old spin from a new one.
    Frames(400);  // the first spin has stopped
    ASSERT_NE(machine->GetState(), kit::UISlotMachine::State::Spinning);
    ASSERT_NE(TopBox(), nullptr);
    TopBox()->OnClickedNo();
    EXPECT_EQ(manager->NumOpenMessageBoxes(), 0);
    EXPECT_NE(machine->GetState(), kit::UISlotMachine::State::Spinning);
    EXPECT_FALSE(button("StackBackWindow", "Ask")->Interactable()) << "the popup holds the window below";

    ASSERT_NE(button("StackPopupWindow", "Close"), nullptr);
    // No frame runs between the press and the checks below: the popup count and the lower window's
    // button have to change at once.
    button("StackPopupWindow", "Close")->Press();
    EXPECT_EQ(manager->PopupWindowCount(), 0);
    ASSERT_TRUE(button("StackBackWindow", "Ask")->Interactable());
    button("StackBackWindow", "Ask")->Press();
    ASSERT_EQ(manager->NumOpenMessageBoxes(), 1);
    TopBox()->OnClickedYes();
    EXPECT_EQ(manager->NumOpenMessageBoxes(), 0);
    EXPECT_EQ(machine->GetState(), kit::UISlotMachine::State::Spinning);

    button("StackBackWindow", "Close")->Press();
    // Unlike those counts, the list of elements is read after half a second, which leaves the
    // closed window time to go.
    Frames(30);
    EXPECT_EQ(Stack(*manager), std::vector<std::string>{"BlackBackground"});
}

/// The same scene started in German, as `--language de` starts it.
class UIWindowStackDemoGermanTest : public UIWindowStackDemoTest {
  protected:
    void SetUp() override {
        // Has to come before the base SetUp, which instantiates the scene.
        kit::LocalizationSystem::SetStartLanguage(kit::LocalizationLanguage::German);
        UIWindowStackDemoTest::SetUp();
    }
    void TearDown() override {
        // The start language is static state that outlives the test, so it is put back for the
        // tests that follow in the same process.
        kit::LocalizationSystem::SetStartLanguage(kit::LocalizationLanguage::English);
        UIWindowStackDemoTest::TearDown();
    }
};

TEST_F(UIWindowStackDemoGermanTest, NoEnglishTextIsLeftOnTheScreen) {
    auto english = engine::Assets::Load<kit::LocalizationData>("strings/english");
    auto german = engine::Assets::Load<kit::LocalizationData>("strings/german");
    ASSERT_TRUE(english && german);
    // English texts that read differently in German: none of them may be on screen.
    std::set<std::string> untranslated;
    // Entries are paired by key, not by position, so the tables may be in different orders, and a
    // key found in just one of them adds nothing.
    for (const auto& e : english->localizedStrings)
        for (const auto& g : german->localizedStrings)
            if (e.key == g.key && e.value != g.value) untranslated.insert(e.value);
    // The template's own labels too: a label nobody localizes keeps them.
    for (const char* label : {"Cancel", "Yes", "No", "Title", "Message"}) untranslated.insert(label);
    // Everything shown on the canvas: the windows, the box, the carousel and the slots; again once the slots
    // have stopped and show their pick buttons.
    auto expectNoEnglish = [&] {
        // Counted so that a walk that finds no text at all cannot pass.
        size_t shown = 0;
        for (engine::Text* text : manager->GetGameObject().GetComponentsInChildren<engine::Text>()) {
            EXPECT_FALSE(untranslated.count(text->GetText()))
                << text->GetGameObject().Name() << ": " << text->GetText();
            ++shown;
        }
        EXPECT_GT(shown, 0u);
    };
    expectNoEnglish();
    Frames(400);
    ASSERT_NE(machine->GetState(), kit::UISlotMachine::State::Spinning);
    expectNoEnglish();
    ASSERT_NE(TopBox(), nullptr);
    EXPECT_EQ(TopBox()->Title(), "Walzen drehen?");
    auto label = [&](MessageBoxResponse r) {
        return TopBox()->GetButton(r)->GetGameObject().GetComponentInChildren<engine::Text>(true)->GetText();
    };
    EXPECT_EQ(label(MessageBoxResponse::Yes), "Drehen");
    EXPECT_EQ(label(MessageBoxResponse::Cancel), "Abbrechen");
}

}  // namespace

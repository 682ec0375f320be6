/*
 * Drives a slot machine widget on a hand-advanced clock and checks where its reels land, when they
 * stop and which picks count. A subclass swaps the random draw for a fixed cycle and records
 * offered items and stop times, which the tests read alongside the machine's public state. The
 * fixture builds the machine from JSON, and it is already spinning when a test receives it. Tests
 * then step frames, often until the state leaves Spinning, before looking at results.
 */
#include "kit/ui/UISlotMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiModule.h"

namespace {

using Machine = kit::UISlotMachine;

struct NumberItem final : kit::ISlotItem {
    explicit NumberItem(int n) : number(n) {}
    engine::SpritePtr GetIcon() const override { return nullptr; }
    int number;
};

// Items come round in a fixed cycle so every run repeats; picks are accepted when `accept` is set.
class TestSlotMachine final : public kit::UISlotMachine {
  public:
    static void Reflect(engine::TypeBuilder<TestSlotMachine>& t) { t.Base<kit::UISlotMachine>(); }

    // The counter keeps growing and the modulo picks the item: after item 4, next is 5 and 5 % 5
    // gives item 0 again. A test can set next to move the cycle.
    kit::SlotItemPtr GetRandomSlotItem() override { return items[static_cast<size_t>(next++ % 5)]; }
    bool ChooseSlotItem(const kit::SlotItemPtr& item) override {
        // Recorded before the verdict is returned, so the list counts refused items too.
        chosen.push_back(item);
        return accept;
    }
    // Runs once per column that lands. A new spin does not clear the list, so its size is the
    // number of stops since the machine was made.
    void OnSlotStopped() override { stopTimes.push_back(engine::Time::RealtimeSinceStartup()); }

    std::vector<kit::SlotItemPtr> items{std::make_shared<NumberItem>(0), std::make_shared<NumberItem>(1),
                                        std::make_shared<NumberItem>(2), std::make_shared<NumberItem>(3),
                                        std::make_shared<NumberItem>(4)};
    int next = 0;
    bool accept = true;
    std::vector<kit::SlotItemPtr> chosen;
    std::vector<double> stopTimes;
};
// Lets the JSON in Make name this type as a component.
ENGINE_REGISTER_COMPONENT(TestSlotMachine);

// Gives -1 for a null item as well as for another item type, because the cast yields null in both
// cases. The numbers in use run from 0 to 4, so -1 cannot match one.
int NumberOf(const kit::SlotItemPtr& item) {
    auto* n = dynamic_cast<const NumberItem*>(item.get());
    return n ? n->number : -1;
}

// The reels run on the real-time clock, so this fixture owns the clock and steps frames of any length.
class SlotMachineTest : public ::testing::Test {
  protected:
    SlotMachineTest()
        : clock(std::make_shared<engine::ManualClock>()), runtime(engine::RuntimeOptions{0.0, clock}) {
        engine::Input::Reset();
        engine::Input::SetScreenSize({1920, 1080});
        engine::Tweens::Clear();
        engine::InstallUiModules(runtime);
        engine::GameObject& go = engine::GameObject::Create("Canvas");
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Canvas>();
        go.AddComponent<engine::EventSystem>();
        canvas = &go;
    }
    ~SlotMachineTest() override { engine::Input::Reset(); }

    void Frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first so that the step sees the new time.
            clock->Advance(seconds);
            runtime.Step();
        }
    }
    /// Steps 1/60 s frames until the machine has stopped, at most a minute.
    void RunUntilStopped(Machine& m) {
        // 3600 frames of 1/60 s make 60 s. The state is checked before each frame, so a machine
        // already at rest gets none, and one that never stops ends the loop instead of hanging the
        // test.
        for (int i = 0; i < 3600 && m.GetState() == Machine::State::Spinning; ++i) Frames(1);
    }

    /// Three reels with rows at y = 100, 0 and -100; `fields` is more JSON for the machine.
    TestSlotMachine& Make(const std::string& fields = "", bool withImages = true) {
        std::string reels, buttons, refs;
        if (withImages) {
            for (int i = 0; i < 3; ++i) {
                std::string x = std::to_string(-200 + 200 * i);
                reels += std::string(i ? "," : "") + R"({"name": "Reel)" + std::to_string(i) +
                         R"(", "components": [{"type": "RectTransform", "m_anchoredPosition": [)" + x +
                         R"(, 0], "m_sizeDelta": [150, 300]}], "children": [
                  {"name": "Top", "components": [{"type": "RectTransform", "m_anchoredPosition": [0, 100]}, {"type": "UiImage"}]},
                  {"name": "Center", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]},
                  {"name": "Bottom", "components": [{"type": "RectTransform", "m_anchoredPosition": [0, -100]}, {"type": "UiImage"}]}]})";
                buttons +=
                    std::string(i ? "," : "") + R"({"name": "Pick)" + std::to_string(i) +
                    R"(", "components": [{"type": "RectTransform"}, {"type": "UiImage"}, {"type": "Button"}]})";
            }
            refs = R"(, "m_topImages": ["Reel0/Top", "Reel1/Top", "Reel2/Top"],
                "m_slotImages": ["Reel0/Center", "Reel1/Center", "Reel2/Center"],
                "m_bottomImages": ["Reel0/Bottom", "Reel1/Bottom", "Reel2/Bottom"],
                "m_slotButtons": ["Pick0", "Pick1", "Pick2"])";
        }
        // The extra fields come after the defaults, so a key such as m_speed can appear twice in
        // one object. Tests that override a default count on the later value winning.
        std::string json = R"({"name": "Slots", "components": [
            {"type": "RectTransform", "m_sizeDelta": [800, 600]},
            {"type": "TestSlotMachine", "m_speed": 300, "m_duration": 0.5, "m_slotStopDelay": 0.3)" +
                           refs + (fields.empty() ? "" : ", " + fields) + R"(}],
          "children": [)" + reels +
                           (reels.empty() ? "" : ",") + buttons + "]}";
        if (json.find(",]") != std::string::npos) json.replace(json.find(",]"), 2, "]");
        engine::LoadContext ctx("test/slots");
        auto tmpl = engine::Template::FromJson("test/slots", engine::Json::parse(json), ctx);
        EXPECT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
        templates.push_back(tmpl);
        return *engine::Instantiate(*tmpl, &canvas->GetTransform()).GetComponent<TestSlotMachine>();
    }

    // Keeps the machine's own order: in a forward spin, index 0 is the icon that starts in the
    // centre and index 1 the spare above it. The pointers refer into the machine's list, so fetch
    // them again after stepping frames.
    static std::vector<const Machine::Slot*> Column(const Machine& m, int column) {
        std::vector<const Machine::Slot*> slots;
        for (const auto& s : m.GetCurrentSlots())
            if (s.ColumnIndex() == column) slots.push_back(&s);
        return slots;
    }
    /// Every column has an icon exactly on the centre row, and it is the result.
    static void ExpectLandedOnCentre(const Machine& m) {
        // The position is compared without tolerance, so a column resting a fraction off centre
        // fails. The result must be the very item object shown there, not an equal one. A failed
        // ASSERT returns from this helper, not from the calling test.
        for (int column = 0; column < 3; ++column) {
            const Machine::Slot* centre = nullptr;
            for (const auto* s : Column(m, column))
                if (s->Position().y == m.CenterPositionY()) centre = s;
            ASSERT_NE(centre, nullptr) << "column " << column;
            EXPECT_EQ(m.GetResultSlot(column), centre->Item()) << "column " << column;
        }
    }
    static bool ButtonsActive(const Machine& m) {
        for (const auto& b : m.m_slotButtons)
            if (!b->GetGameObject().ActiveSelf()) return false;
        // An empty list counts as inactive, so a machine without buttons cannot pass as ready for
        // a pick.
        return !m.m_slotButtons.empty();
    }

    // Must stay above runtime: members are initialised in declaration order, and the runtime's
    // options take this clock.
    std::shared_ptr<engine::ManualClock> clock;
    engine::Runtime runtime;
    engine::GameObject* canvas = nullptr;
    std::vector<std::shared_ptr<engine::Template>> templates;
};

TEST_F(SlotMachineTest, ColumnsStopInOrderOnTheCentreRowThenPicksAreOffered) {
    auto& m = Make();
    ASSERT_EQ(m.GetCurrentSlots().size(), 6u);
    EXPECT_FALSE(ButtonsActive(m));
    RunUntilStopped(m);
    ASSERT_EQ(m.GetState(), Machine::State::Stopped);
    ExpectLandedOnCentre(m);
    ASSERT_EQ(m.stopTimes.size(), 3u);
    // The first stop comes after the 0.5 s free spin and later ones at least 0.3 s apart. The 1e-6
    // absorbs rounding when two times are subtracted.
    EXPECT_GT(m.stopTimes[0], 0.5);
    for (size_t i = 1; i < m.stopTimes.size(); ++i)
        EXPECT_GE(m.stopTimes[i] - m.stopTimes[i - 1], 0.3 - 1e-6);
    EXPECT_TRUE(ButtonsActive(m));
    EXPECT_TRUE(m.AllSlotsStopped());
}

// A long frame must move the reels by the full elapsed time. At 70 units a second, one 1 s frame
// takes the centre icon from 0 to -70 and the spare from 100 to 30.
TEST_F(SlotMachineTest, ReelsKeepWallClockSpeedAtOneFramePerSecond) {
    auto& m = Make("\"m_speed\": 70, \"m_slotStopDelay\": 0.5");
    Frames(1, 1.0);
    for (int column = 0; column < 3; ++column) {
        auto slots = Column(m, column);
        ASSERT_EQ(slots.size(), 2u);
        EXPECT_FLOAT_EQ(slots[0]->Position().y, -70);  // the centre icon
        EXPECT_FLOAT_EQ(slots[1]->Position().y, 30);   // the spare from the top row
    }
    Frames(1, 1.0);  // column 0's spare crosses the centre row within this one frame
    // A plain 70-unit move would carry the spare from 30 to -40. Finding it at exactly 0 shows
    // that the crossing is caught inside the frame and the icon is put on the row.
    EXPECT_EQ(Column(m, 0)[1]->Position().y, 0.0f);
    EXPECT_EQ(Column(m, 0)[1]->State, Machine::SlotState::Stopped);
    for (int i = 0; i < 10 && m.GetState() == Machine::State::Spinning; ++i) Frames(1, 1.0);
    EXPECT_EQ(m.GetState(), Machine::State::Stopped);
    ExpectLandedOnCentre(m);
}

TEST_F(SlotMachineTest, RequestedItemsLandInTheCentre) {
    struct Case {
        bool reverse;
        int column;
        int number;
    };
    const Case cases[] = {{false, 0, 3}, {false, 2, 4}, {true, 1, 2}, {true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("reverse " + std::to_string(c.reverse) + ", column " + std::to_string(c.column));
        auto& m = Make(c.reverse ? "\"m_reverse\": true" : "");
        m.RequestResult(c.column, m.items[c.number]);
        RunUntilStopped(m);
        ExpectLandedOnCentre(m);
        EXPECT_EQ(NumberOf(m.GetResultSlot(c.column)), c.number);
        // Used up: the next spin is left to chance again.
        m.StartSpinning();
        // Draws from here on begin after the requested number, e.g. for number 4 next becomes 5,
        // which hands out item 0.
        m.next = c.number + 1;
        RunUntilStopped(m);
        ExpectLandedOnCentre(m);
    }
}

TEST_F(SlotMachineTest, ResultIsEmptyWhileAnyIconOfTheColumnMoves) {
    auto& m = Make();
    Frames(10);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(m.GetResultSlot(column), nullptr);
    while (m.stopTimes.empty()) Frames(1);
    Frames(1);
    EXPECT_NE(m.GetResultSlot(0), nullptr);
    // Column 2 stops at least two delays, 0.6 s, after column 0, so it is still moving here.
    // Column 7 does not exist and must give null as well.
    EXPECT_EQ(m.GetResultSlot(2), nullptr);
    EXPECT_EQ(m.GetResultSlot(7), nullptr);
}

TEST_F(SlotMachineTest, PicksCountOnlyWhenStoppedAndARefusalKeepsTheMachineOpen) {
    auto& m = Make();
    m.ChooseColumn(1);
    EXPECT_TRUE(m.chosen.empty());
    RunUntilStopped(m);

    // A refusal leaves the machine Stopped with its buttons active, so another column can still be
    // picked. An accepted pick changes the state and deactivates the object, after which further
    // picks are ignored.
    m.accept = false;
    m.m_slotButtons[1]->Press();
    ASSERT_EQ(m.chosen.size(), 1u);
    EXPECT_EQ(m.chosen[0], m.GetResultSlot(1));
    EXPECT_EQ(m.GetState(), Machine::State::Stopped);
    EXPECT_TRUE(ButtonsActive(m));

    m.accept = true;
    m.m_slotButtons[2]->Press();
    EXPECT_EQ(m.chosen.size(), 2u);
    EXPECT_EQ(m.GetState(), Machine::State::ChosenBuff);
    EXPECT_FALSE(m.GetGameObject().ActiveSelf());
    m.ChooseColumn(0);
    EXPECT_EQ(m.chosen.size(), 2u);

    // Opening again spins again.
    m.GetGameObject().SetActive(true);
    EXPECT_EQ(m.GetState(), Machine::State::Spinning);
    RunUntilStopped(m);
    ExpectLandedOnCentre(m);
}

TEST_F(SlotMachineTest, ASpinStartedWhileStoppingStartsOver) {
    auto& m = Make();
    while (m.stopTimes.empty()) Frames(1);
    m.StartSpinning();
    for (const auto& s : m.GetCurrentSlots()) {
        EXPECT_EQ(s.State, Machine::SlotState::Spinning);
        EXPECT_FALSE(s.StopAtCenter);
    }
    Frames(20);  // well inside the new free spin: nothing stops early
    // 20 frames are 1/3 s, short of the 0.5 s free spin, so the one recorded stop still belongs to
    // the interrupted spin. The new spin adds three, which makes the 4 below.
    EXPECT_EQ(m.stopTimes.size(), 1u);
    RunUntilStopped(m);
    EXPECT_EQ(m.stopTimes.size(), 4u);
    ExpectLandedOnCentre(m);
}

TEST_F(SlotMachineTest, ZeroAndNegativeSettingsStillLand) {
    const char* cases[] = {
        "\"m_duration\": 0",       "\"m_duration\": -1", "\"m_slotStopDelay\": 0",
        "\"m_slotStopDelay\": -2", "\"m_speed\": 0",     "\"m_speed\": -50",
    };
    for (const char* fields : cases) {
        SCOPED_TRACE(fields);
        auto& m = Make(fields);
        RunUntilStopped(m);
        EXPECT_EQ(m.GetState(), Machine::State::Stopped);
        ExpectLandedOnCentre(m);
        // The landing check looks at one icon per column; this also covers the other, whose
        // position could turn infinite or NaN unnoticed.
        for (const auto& s : m.GetCurrentSlots()) EXPECT_TRUE(std::isfinite(s.Position().y));
    }
}

TEST_F(SlotMachineTest, AMachineWithoutReelsStopsAndIgnoresPicks) {
    auto& m = Make("", false);
    // With no reels there is nothing to wait for: two frames, 1/30 s, must reach Stopped although
    // the duration is 0.5 s.
    Frames(2);
    EXPECT_TRUE(m.GetCurrentSlots().empty());
    EXPECT_EQ(m.GetState(), Machine::State::Stopped);
    m.ChooseColumn(0);
    EXPECT_TRUE(m.chosen.empty());
    EXPECT_EQ(m.GetResultSlot(0), nullptr);
    // Nothing is checked afterwards: a request for a column that does not exist passes by
    // returning normally.
    m.RequestResult(0, m.items[0]);
}

}  // namespace

/*
 * Pins down the event bus rules: dispatch order, what happens when listeners change the list or
 * send events during a dispatch, and how queued events are spread over drains. Probes write their
 * names to a shared log, so the expected call order is a list of strings. The bus is static, so
 * the fixture resets it around each test and gives it a clock that moves only when a test moves
 * it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

using namespace kit;

namespace {

struct Probe : IEventListener {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(const BaseEvent&)> onEvent;
    Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void OnEvent(const BaseEvent& e) override {
        // The name is logged before the hook runs, so whatever the hook sets off appears after it
        // in the log.
        log->push_back(name);
        if (onEvent) onEvent(e);
    }
};

class EventBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EventManager::Reset();
        // Drain budgets are measured on this clock. It stands still unless a listener advances it,
        // which makes the budget tests independent of the machine's speed.
        EventManager::SetClock([this] { return now; });
    }
    void TearDown() override {
        EventManager::Reset();
        // The clock lambda holds a pointer to this fixture, so it must be gone before the fixture
        // is destroyed.
        EventManager::SetClock(nullptr);
    }
    double now = 0;
    std::vector<std::string> log;
    const uint32_t kWin = EventId<Event_LevelCompleted>();
};

// The walk goes from newest to oldest over A, B, A. Once the newest A is removed, A and B remain
// in that order, so B runs first.
TEST_F(EventBusTest, NewestListenerRunsFirstAndDuplicatesRunTwice) {
    Probe a("A", &log), b("B", &log);
    EventManager::AddListener(&a, kWin);
    EventManager::AddListener(&b, kWin);
    EventManager::AddListener(&a, kWin);
    EXPECT_TRUE(EventManager::ProcessEventNow(Event_LevelCompleted{}));
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A"}));
    log.clear();
    EventManager::RemoveListener(&a, kWin);  // removes the newest duplicate
    EventManager::ProcessEventNow(Event_LevelCompleted{});
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

// An id that has never had a listener is refused with false. Once it has had one, its list stays
// known even when empty, so the event is accepted and drained without reaching anybody.
TEST_F(EventBusTest, UnknownIdsAreDroppedButEmptiedListsStillQueue) {
    EXPECT_FALSE(EventManager::Queue<ChestOpenedEvent>());
    EXPECT_FALSE(EventManager::ProcessEventNow(CameraTransitionDoneEvent{}));
    Probe a("A", &log);
    EventManager::AddListener(&a, kWin);
    EventManager::RemoveListener(&a, kWin);
    EXPECT_TRUE(EventManager::Queue<Event_LevelCompleted>());
    EventManager::Process(1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(EventManager::QueuedCount(), 0u);
}

TEST_F(EventBusTest, ListenersChangingTheListDuringDispatch) {
    Probe a("A", &log), b("B", &log), c("C", &log), late("late", &log);
    EventManager::AddListener(&a, kWin);
    EventManager::AddListener(&b, kWin);
    EventManager::AddListener(&c, kWin);
    // C removes itself and subscribes a newcomer, which must not see this event.
    c.onEvent = [&](const BaseEvent&) {
        EventManager::RemoveListener(&c, kWin);
        EventManager::AddListener(&late, kWin);
    };
    EventManager::ProcessEventNow(Event_LevelCompleted{});
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    log.clear();
    EventManager::ProcessEventNow(Event_LevelCompleted{});
    // The newcomer was added last, so it now runs first, in the place C had.
    EXPECT_EQ(log, (std::vector<std::string>{"late", "B", "A"}));
}

TEST_F(EventBusTest, RemovingAnEarlierListenerNeitherRepeatsNorReachesIt) {
    Probe a("A", &log), b("B", &log), c("C", &log);
    EventManager::AddListener(&a, kWin);
    EventManager::AddListener(&b, kWin);
    EventManager::AddListener(&c, kWin);
    // C unsubscribes A, which has not heard the event yet: B still hears it once, A not at all (it may be
    // gone by now), and the walk never hands anybody the event twice.
    c.onEvent = [&](const BaseEvent&) { EventManager::RemoveListener(&a, kWin); };
    EventManager::ProcessEventNow(Event_LevelCompleted{});
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B"}));
}

TEST_F(EventBusTest, AnEventDispatchedInsideAListenerLeavesTheOuterWalkIntact) {
    Probe a("A", &log), b("B", &log), inner("inner", &log);
    const uint32_t kLose = EventId<Event_LevelFailed>();
    EventManager::AddListener(&a, kWin);
    EventManager::AddListener(&b, kWin);
    EventManager::AddListener(&inner, kLose);
    // B (newest, first) sends another event at once; A must still hear the first one afterwards.
    b.onEvent = [&](const BaseEvent&) { EventManager::ProcessEventNow(Event_LevelFailed{}); };
    EventManager::ProcessEventNow(Event_LevelCompleted{});
    EXPECT_EQ(log, (std::vector<std::string>{"B", "inner", "A"}));
}

TEST_F(EventBusTest, EventsQueuedDuringADrainWaitForTheNextDrain) {
    Probe a("A", &log);
    int queuedFromListener = 0;
    a.onEvent = [&](const BaseEvent&) {
        // Queues just once; otherwise every drain would leave another event behind.
        if (queuedFromListener++ == 0) EventManager::Queue<Event_LevelCompleted>();
    };
    EventManager::AddListener(&a, kWin);
    EventManager::Queue<Event_LevelCompleted>();
    // The clock stands still, so the 1 s budget cannot run out: the second event waits because it
    // was queued during the drain, not for lack of time.
    EventManager::Process(1.0f);
    EXPECT_EQ(log.size(), 1u);
    EventManager::Process(1.0f);
    EXPECT_EQ(log.size(), 2u);
}

// A listener call costs 0.01 s against a budget of 1/180 s, about 0.0056 s, so each drain delivers
// one event and leaves the rest.
TEST_F(EventBusTest, BudgetSpreadsABurstOverSeveralDrainsInOrder) {
    std::vector<int> seen;
    struct Slow : IEventListener {
        double* now;
        std::vector<int>* seen;
        void OnEvent(const BaseEvent& e) override {
            seen->push_back(e.As<Event_LevelCompleted>()->levelIndex);
            *now += 0.01;  // every listener call takes longer than the budget
        }
    } slow;
    slow.now = &now;
    slow.seen = &seen;
    EventManager::AddListener(&slow, kWin);
    // The level index serves as a label that shows the order of delivery.
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<Event_LevelCompleted>();
        e->levelIndex = i;
        EventManager::QueueEvent(std::move(e));
    }
    EventManager::Process(1.0f / 180.0f);
    EXPECT_EQ(seen, (std::vector<int>{0}));
    // Queued now goes behind the leftovers of the first queue.
    auto e = std::make_unique<Event_LevelCompleted>();
    e->levelIndex = 9;
    EventManager::QueueEvent(std::move(e));
    EventManager::Process(1.0f / 180.0f);  // drains the other queue: 9
    EventManager::Process(1.0f / 180.0f);  // back to the first: 1
    EventManager::Process(1.0f / 180.0f);  // the other queue is empty
    EventManager::Process(1.0f / 180.0f);  // 2
    // The drains alternate between two queues. The first holds the leftovers 1 and 2, the other
    // only 9, so 9 overtakes them, and the drain that finds the other queue empty delivers
    // nothing.
    EXPECT_EQ(seen, (std::vector<int>{0, 9, 1, 2}));
}

}  // namespace

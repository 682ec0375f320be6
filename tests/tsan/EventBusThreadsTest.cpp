// Built with ThreadSanitizer: events queued from eight threads while the main thread drains are all
// delivered exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

using namespace kit;

TEST(EventBusThreads, EightProducersOneDrainExactlyOnce) {
    EventManager::Reset();
    constexpr int kThreads = 8, kPerThread = 5000;
    std::vector<int> seen(kThreads * kPerThread, 0);
    // The counters are plain ints: this relies on OnEvent running on the one thread that calls
    // Process, and ThreadSanitizer reports a race if it does not.
    struct Counter : IEventListener {
        std::vector<int>* seen;
        void OnEvent(const BaseEvent& e) override { (*seen)[e.As<Event_LevelCompleted>()->levelIndex]++; }
    } counter;
    counter.seen = &seen;
    EventManager::AddListener(&counter, EventId<Event_LevelCompleted>());
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &done] {
            for (int i = 0; i < kPerThread; ++i) {
                auto e = std::make_unique<Event_LevelCompleted>();
                // Every event gets its own index: thread 2 at i = 7 sends 10007, so a lost or
                // doubled event shows in its own counter.
                e->levelIndex = t * kPerThread + i;
                EventManager::QueueEvent(std::move(e));
            }
            // Raised after the thread's last QueueEvent, so once it reads 8 nothing more can join
            // the queue.
            done++;
        });
    while (done.load() < kThreads || EventManager::QueuedCount() > 0) EventManager::Process(0.001f);
    for (auto& th : threads) th.join();
    // Nothing is queued by now; a second delivery would push a counter to 2.
    EventManager::Process(1.0f);
    EventManager::Process(1.0f);
    for (int v : seen) ASSERT_EQ(v, 1);
    EventManager::Reset();
}

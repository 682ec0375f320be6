#include "kit/events/EventManager.h"

#include <algorithm>

#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/Time.h"

namespace kit {

namespace {
struct Bus {
    std::recursive_mutex lock;
    std::unordered_map<uint32_t, std::vector<IEventListener*>> listeners;
    std::deque<std::unique_ptr<BaseEvent>> queues[2];
    int active = 0;
    std::function<double()> clock = [] { return engine::Time::RealtimeSinceStartup(); };
};
Bus& B() {
    static Bus bus;
    return bus;
}

void Dispatch(Bus& bus, const BaseEvent& e) {
    auto it = bus.listeners.find(e.id);
    if (it == bus.listeners.end()) return;
    // The listeners registered when the event arrives hear it, newest first. The walk goes over a copy,
    // because a listener may add or remove listeners (itself or others) while it is called; one removed
    // during the walk is skipped, as it may already be gone. Copies are kept per nesting depth, so steady
    // dispatching allocates nothing.
    // A deque: a nested dispatch adds a depth without moving the copies the outer walks are reading.
    static thread_local std::deque<std::vector<IEventListener*>> s_copies;
    static thread_local size_t s_depth = 0;
    if (s_copies.size() <= s_depth) s_copies.resize(s_depth + 1);
    std::vector<IEventListener*>& walk = s_copies[s_depth];
    walk.assign(it->second.begin(), it->second.end());
    ++s_depth;
    const std::vector<IEventListener*>& live = it->second;
    for (size_t i = walk.size(); i-- > 0;) {
        IEventListener* listener = walk[i];
        if (std::find(live.begin(), live.end(), listener) == live.end()) continue;
        listener->OnEvent(e);
    }
    --s_depth;
}
}  // namespace

void EventManager::AddListener(IEventListener* listener, uint32_t eventId) {
    Bus& b = B();
    std::lock_guard g(b.lock);
    b.listeners[eventId].push_back(listener);
}

void EventManager::RemoveListener(IEventListener* listener, uint32_t eventId) {
    Bus& b = B();
    std::lock_guard g(b.lock);
    auto it = b.listeners.find(eventId);
    if (it == b.listeners.end()) return;
    auto& list = it->second;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (list[static_cast<size_t>(i)] == listener) {
            list.erase(list.begin() + i);
            return;
        }
    }
}

bool EventManager::QueueEvent(std::unique_ptr<BaseEvent> event) {
    if (!event) return false;
    Bus& b = B();
    std::lock_guard g(b.lock);
    if (!b.listeners.count(event->id)) return false;
    b.queues[b.active].push_back(std::move(event));
    return true;
}

bool EventManager::ProcessEventNow(const BaseEvent& event) {
    Bus& b = B();
    std::lock_guard g(b.lock);
    if (!b.listeners.count(event.id)) return false;
    Dispatch(b, event);
    return true;
}

void EventManager::Process(float maxTime) {
    Bus& b = B();
    std::lock_guard g(b.lock);
    // The flip happens under the lock so that a queueing thread can never append to the queue being
    // drained after we chose it.
    double start = b.clock();
    int q = b.active;
    b.active = 1 - b.active;
    auto& queue = b.queues[q];
    while (!queue.empty()) {
        std::unique_ptr<BaseEvent> e = std::move(queue.front());
        queue.pop_front();
        Dispatch(b, *e);
        if (b.clock() - start > maxTime) break;
    }
}

size_t EventManager::QueuedCount() {
    Bus& b = B();
    std::lock_guard g(b.lock);
    return b.queues[0].size() + b.queues[1].size();
}

void EventManager::Reset() {
    Bus& b = B();
    std::lock_guard g(b.lock);
    b.listeners.clear();
    b.queues[0].clear();
    b.queues[1].clear();
    b.active = 0;
}

void EventManager::SetClock(std::function<double()> clock) {
    Bus& b = B();
    std::lock_guard g(b.lock);
    b.clock = clock ? std::move(clock) : [] { return engine::Time::RealtimeSinceStartup(); };
}

}  // namespace kit

#pragma once
// The event bus: senders announce, listeners subscribe by 32-bit identifier.
//
// Delivery is either immediate (ProcessEventNow, on the caller's stack) or queued (QueueEvent) and drained
// once per frame by Process under a real-time budget. The most recently added listener runs first. One
// re-entrant lock covers every operation, so any thread may queue; listeners run on the draining thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "kit/events/BaseEvent.h"

namespace kit {

class IEventListener {
  public:
    virtual ~IEventListener() = default;
    virtual void OnEvent(const BaseEvent& event) = 0;
};

class EventManager {
  public:
    static void AddListener(IEventListener* listener, uint32_t eventId);
    /// Removes the most recently added matching entry; nothing when absent.
    static void RemoveListener(IEventListener* listener, uint32_t eventId);
    /// Queues when anybody ever subscribed to the id (the queue then owns the event); otherwise drops it.
    static bool QueueEvent(std::unique_ptr<BaseEvent> event);
    template <class E, class... A>
    static bool Queue(A&&... args) {
        return QueueEvent(std::make_unique<E>(std::forward<A>(args)...));
    }
    /// Delivers at once when the id is known; false otherwise.
    static bool ProcessEventNow(const BaseEvent& event);
    /// Drains the queue that was active when called; stops once `maxTime` real seconds have passed (at least
    /// one event is delivered). Events queued meanwhile wait for a later call.
    static void Process(float maxTime);

    /// Number of queued events in both queues (tests, diagnostics).
    static size_t QueuedCount();
    /// Forgets every listener and queued event (tests).
    static void Reset();
    /// The real-time clock used for the drain budget, in seconds. Default: the engine's real-time clock.
    static void SetClock(std::function<double()> clock);
};

}  // namespace kit

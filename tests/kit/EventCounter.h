#pragma once

#include <cstdint>

#include "kit/events/EventManager.h"

namespace test_support {

/// Counts one event kind as the bus delivers it, listening for as long as it lives.
struct EventCounter : kit::IEventListener {
    explicit EventCounter(uint32_t eventId) : id(eventId) { kit::EventManager::AddListener(this, id); }
    ~EventCounter() override { kit::EventManager::RemoveListener(this, id); }
    void OnEvent(const kit::BaseEvent&) override { ++count; }
    uint32_t id;
    int count = 0;
};

}  // namespace test_support

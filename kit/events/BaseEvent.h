#pragma once
#include <cstdint>

namespace kit {

/// Base of every event. `id` is the class's signed 32-bit ID seen as unsigned; the bus keys on that.
class BaseEvent {
  public:
    explicit BaseEvent(int32_t classId) : id(static_cast<uint32_t>(classId)) {}
    virtual ~BaseEvent() = default;
    uint32_t id;

    /// The event as its class when the identifier matches, else nullptr.
    template <class E>
    const E* As() const {
        return id == static_cast<uint32_t>(E::ID) ? static_cast<const E*>(this) : nullptr;
    }
};

template <class E>
constexpr uint32_t EventId() {
    return static_cast<uint32_t>(E::ID);
}

}  // namespace kit

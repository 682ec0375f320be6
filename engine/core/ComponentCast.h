#pragma once
// dynamic_cast for components, remembered per (dynamic type, target type) pair.
//
// Component look-ups scan every component of an object, and a failing dynamic_cast walks the class graph
// (comparing type names when the classes live in different shared libraries). The answer depends only on
// the component's dynamic type, so each target type keeps a small table indexed by DynamicKind(): the cast
// runs once per pair, later look-ups cost a load and, when the target is a plain base, a static_cast.
// The tables are atomics so that look-ups stay safe from any thread.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace engine {

namespace cast_detail {

/// Number for a dynamic type (stable for the process, never 0). Thread safe.
uint32_t KindOf(const std::type_info& type);

inline constexpr uint32_t kKinds = 1024;  // types numbered past this fall back to dynamic_cast
enum Answer : uint8_t { kUnknown = 0, kNotA, kStaticA, kDynamicA };

template <class T>
struct Answers {
    static inline std::atomic<uint8_t> table[kKinds];
};

template <class T>
inline constexpr bool kStaticCastable = requires(Component* c) {
    static_cast<T*>(c);
};

template <class T>
[[gnu::noinline]] T* Learn(Component* c, std::atomic<uint8_t>& slot) {
    T* t = dynamic_cast<T*>(c);
    Answer answer = kNotA;
    if (t) {
        answer = kDynamicA;
        // A cross cast (T beside the Component base, not above it) keeps the dynamic_cast.
        if constexpr (kStaticCastable<T>)
            if (static_cast<T*>(c) == t) answer = kStaticA;
    }
    slot.store(answer, std::memory_order_relaxed);
    return t;
}

}  // namespace cast_detail

/// Same result as dynamic_cast<T*>(c) for a non-null attached component.
template <class T>
T* ComponentCast(Component* c) {
    using namespace cast_detail;
    uint32_t kind = c->DynamicKind();
    if (kind == 0 || kind >= kKinds) return dynamic_cast<T*>(c);
    std::atomic<uint8_t>& slot = Answers<std::remove_cv_t<T>>::table[kind];
    switch (slot.load(std::memory_order_relaxed)) {
        case kNotA:
            return nullptr;
        case kStaticA:
            if constexpr (kStaticCastable<T>) return static_cast<T*>(c);
            [[fallthrough]];
        case kDynamicA:
            return dynamic_cast<T*>(c);
        default:
            return Learn<T>(c, slot);
    }
}

}  // namespace engine

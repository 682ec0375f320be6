#pragma once
// Small value handles for what the physics world owns. Index 0 is never used, so a default id is null;
// destroying bumps the slot's generation, so stale ids are rejected.
#include <cstdint>

namespace engine {

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const ColliderId&) const = default;
};

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const BodyId&) const = default;
};

}  // namespace engine

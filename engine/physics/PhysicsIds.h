#pragma once
// Small value handles for what a physics world owns: a slot index, the slot's generation and the serial of
// the world that made it. Index 0 is never used, so a default id is null; destroying bumps the slot's
// generation, so stale ids are refused, and a world refuses ids that another world made.
#include <cstdint>

namespace engine {

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t world = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const ColliderId&) const = default;
};

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t world = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const BodyId&) const = default;
};

struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t world = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const JointId&) const = default;
};

}  // namespace engine

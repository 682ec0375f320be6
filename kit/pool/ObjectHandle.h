#pragma once
// A lease on one copy of an ObjectPool. Handles are plain values: copies of one handle name the same lease.
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace kit {

class ObjectPool;

struct ObjectHandle {
    engine::Ref<engine::GameObject> obj;  ///< the pooled copy; empty for an empty handle
    engine::Ref<ObjectPool> pool;         ///< the pool it came from
    int32_t indexInPool = -1;             ///< -1 for an empty handle
    /// Which lease of the slot this handle names; once the copy is freed or handed out again the handle
    /// is stale and the pool refuses it.
    uint32_t lease = 0;

    /// True while the copy exists (a destroyed copy counts as gone).
    bool IsValid() const { return static_cast<bool>(obj); }
    /// Returns the copy to its pool. False when the pool is gone or refuses the handle (empty, stale or
    /// already freed; the pool logs why).
    bool Free() const;
};

}  // namespace kit

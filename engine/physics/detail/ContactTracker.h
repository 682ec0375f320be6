#pragma once
// Turns the pairs found touching in each step into enter and exit events by comparing them with the last
// step's pairs. Knows nothing of the simulation: a pair is two packed collider ids (slot and generation),
// and the caller says which colliders still exist and which missing pairs are only asleep.
//   - a pair new this step enters; a pair of the last step that is missing exits;
//   - a missing pair whose collider no longer exists ends without an exit;
//   - a missing pair that is asleep (both sides resting) stays touching, with no event;
//   - a pair that turns from trigger to contact (or back) exits as one kind and enters as the other.
// Cost: O(n log n) in the pairs of one step (a sort), no allocation once its buffers have grown.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collision.h"

namespace engine::physics_detail {

struct TrackedPair {
    uint64_t a = 0, b = 0;  // packed collider ids, a's slot below b's
    bool trigger = false;
    int manifold = -1;  // where the gatherer found it this step; -1 when carried over asleep
    bool SameKey(const TrackedPair& o) const { return a == o.a && b == o.b; }
    bool operator<(const TrackedPair& o) const { return a != o.a ? a < o.a : b < o.b; }
};

enum class ContactEvent { ContactEnter, ContactExit, TriggerEnter, TriggerExit };

struct PendingContact {
    ContactEvent type = ContactEvent::ContactEnter;
    uint64_t a = 0, b = 0;
    int manifold = -1;
    std::vector<ContactPoint> points;  // normals from b towards a
    Vec3 velocityA{0}, velocityB{0};
};

/// Packs a slot and generation the way the tracker orders them.
constexpr uint64_t PackPair(uint32_t slot, uint32_t generation) {
    return (static_cast<uint64_t>(generation) << 32) | slot;
}
constexpr uint32_t SlotOf(uint64_t packed) {
    return static_cast<uint32_t>(packed & 0xffffffffu);
}

class ContactTracker {
  public:
    /// Whether the collider behind a packed id still exists.
    using LiveFn = std::function<bool(uint64_t)>;
    /// Whether a pair of the last step that was not found now is asleep and should stay touching.
    using AsleepFn = std::function<bool(const TrackedPair&)>;

    /// Compares `now` (any order, duplicates allowed; it is sorted and reused as scratch) with the last
    /// step's pairs and appends the events to `out`, ordered by pair. `now` becomes the touching set.
    void Update(std::vector<TrackedPair>& now, const LiveFn& live, const AsleepFn& asleep,
                std::vector<PendingContact>& out);

    const std::vector<TrackedPair>& Touching() const { return m_touching; }
    void Clear() { m_touching.clear(); }

  private:
    std::vector<TrackedPair> m_touching;  // sorted
};

}  // namespace engine::physics_detail

#pragma once
// Turns the pairs found touching in each step into enter and exit events by comparing them with the last
// step's pairs. Knows nothing of the simulation: a pair is two packed collider ids (slot and generation),
// and the caller says which colliders still exist and which missing pairs are only asleep.
//   - a pair new this step enters; a pair of the last step that is missing exits;
//   - a missing pair whose collider no longer exists ends without an exit;
//   - a missing pair that is asleep (both sides resting) stays touching, with no event;
//   - a pair that turns from trigger to contact (or back) exits as one kind and enters as the other.
// Cost: O(n log n) in the pairs of one step (a sort), no allocation once its buffers have grown.
#include <algorithm>
#include <cstdint>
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
    /// Compares `now` (any order, duplicates allowed; it is sorted and reused as scratch) with the last
    /// step's pairs and appends the events to `out`, ordered by pair. `now` becomes the touching set.
    /// `live(packed)`: whether the collider behind a packed id still exists. `asleep(pair)`: whether a pair
    /// of the last step that was not found now is asleep and should stay touching.
    template <class Live, class Asleep>
    void Update(std::vector<TrackedPair>& now, const Live& live, const Asleep& asleep,
                std::vector<PendingContact>& out);

    const std::vector<TrackedPair>& Touching() const { return m_touching; }
    void Clear() { m_touching.clear(); }

  private:
    static void Add(std::vector<PendingContact>& out, const TrackedPair& p, bool enter);
    static void Normalise(std::vector<TrackedPair>& now);
    std::vector<TrackedPair> m_touching;  // sorted
};

template <class Live, class Asleep>
void ContactTracker::Update(std::vector<TrackedPair>& now, const Live& live, const Asleep& asleep,
                            std::vector<PendingContact>& out) {
    Normalise(now);
    // Pairs that went to sleep keep touching (the simulation stops refreshing them). Both lists are
    // sorted, so one merge finds the old pairs that are missing now.
    size_t found = now.size();
    for (size_t i = 0, j = 0; i < m_touching.size(); ++i) {
        const TrackedPair& t = m_touching[i];
        while (j < found && now[j] < t) ++j;
        if (j < found && now[j].SameKey(t)) continue;
        if (!live(t.a) || !live(t.b) || !asleep(t)) continue;
        TrackedPair kept = t;
        kept.manifold = -1;
        now.push_back(kept);
    }
    if (now.size() != found)
        std::inplace_merge(now.begin(), now.begin() + static_cast<long>(found), now.end());

    size_t i = 0, j = 0;
    while (i < m_touching.size() || j < now.size()) {
        bool takeOld = j >= now.size() || (i < m_touching.size() && m_touching[i] < now[j]);
        bool takeNew = i >= m_touching.size() || (j < now.size() && now[j] < m_touching[i]);
        if (takeOld) {
            // A collider that went away ends its pairs without an exit.
            if (live(m_touching[i].a) && live(m_touching[i].b)) Add(out, m_touching[i], false);
            ++i;
        } else if (takeNew) {
            Add(out, now[j], true);
            ++j;
        } else {
            if (m_touching[i].trigger != now[j].trigger) {
                Add(out, m_touching[i], false);
                Add(out, now[j], true);
            }
            ++i;
            ++j;
        }
    }
    std::swap(m_touching, now);
}

}  // namespace engine::physics_detail

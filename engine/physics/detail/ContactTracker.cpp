/*
 * Puts one step's pairs into the sorted, duplicate-free form that the merges in Update rely on,
 * and appends a record for each pair that begins or ends.
 */
#include "engine/physics/detail/ContactTracker.h"

namespace engine::physics_detail {

void ContactTracker::Add(std::vector<PendingContact>& out, const TrackedPair& p, bool enter) {
    PendingContact& e = out.emplace_back();
    e.type = p.trigger ? (enter ? ContactEvent::TriggerEnter : ContactEvent::TriggerExit)
                       : (enter ? ContactEvent::ContactEnter : ContactEvent::ContactExit);
    e.a = p.a;
    e.b = p.b;
    // An exit carries no manifold: the index it was stored with belonged to an earlier step.
    e.manifold = enter ? p.manifold : -1;
}

void ContactTracker::Normalise(std::vector<TrackedPair>& now) {
    for (TrackedPair& p : now)
        if (SlotOf(p.b) < SlotOf(p.a)) std::swap(p.a, p.b);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end(),
                          [](const TrackedPair& x, const TrackedPair& y) { return x.SameKey(y); }),
              now.end());
}

}  // namespace engine::physics_detail

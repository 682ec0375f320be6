#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {

void Add(std::vector<PendingContact>& out, const TrackedPair& p, bool enter) {
    PendingContact e;
    e.type = p.trigger ? (enter ? ContactEvent::TriggerEnter : ContactEvent::TriggerExit)
                       : (enter ? ContactEvent::ContactEnter : ContactEvent::ContactExit);
    e.a = p.a;
    e.b = p.b;
    e.manifold = enter ? p.manifold : -1;
    out.push_back(std::move(e));
}

}  // namespace

void ContactTracker::Update(std::vector<TrackedPair>& now, const LiveFn& live, const AsleepFn& asleep,
                            std::vector<PendingContact>& out) {
    for (TrackedPair& p : now)
        if (SlotOf(p.b) < SlotOf(p.a)) std::swap(p.a, p.b);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end(),
                          [](const TrackedPair& x, const TrackedPair& y) { return x.SameKey(y); }),
              now.end());

    // Pairs that went to sleep keep touching (the simulation stops refreshing them).
    size_t found = now.size();
    for (const TrackedPair& t : m_touching) {
        if (std::binary_search(now.begin(), now.begin() + static_cast<long>(found), t)) continue;
        if (!live(t.a) || !live(t.b)) continue;
        if (asleep(t)) {
            TrackedPair kept = t;
            kept.manifold = -1;
            now.push_back(kept);
        }
    }
    if (now.size() != found) std::sort(now.begin(), now.end());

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

#pragma once
// One slot pool for everything the engine hands out by value id: objects, physics records, tweens, GPU
// resources. An id is a slot index plus the slot's generation; index 0 is never used, so a default id is
// none. Removing a slot bumps its generation, so a stale id (or a second remove) is refused instead of
// reaching whatever reuses the slot. Records live in a deque, so pointers to them stay valid while other
// slots are added or removed. Not thread-safe: each pool belongs to one thread (the main thread here).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// The plain id. Pools may use their own id type with the same two fields, so ids of different pools do
/// not convert into each other.
struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const SlotId&) const = default;
};

/// Logs, in debug builds only, how many slots of a pool are still in use (a leak when called at shutdown).
void ReportSlotLeaks(std::string_view poolName, size_t live);

template <class T, class Id = SlotId>
class SlotPool {
  public:
    SlotPool() { m_slots.emplace_back(); }  // slot 0: the none id
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    /// Constructs a record in a free slot (the most recently freed first) and returns its id. O(1).
    template <class... A>
    Id Emplace(A&&... args) {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = static_cast<uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[index];
        s.value.emplace(std::forward<A>(args)...);
        ++m_live;
        Id id{};
        id.index = index;
        id.generation = s.generation;
        return id;
    }

    /// The record, or null for none, stale and out-of-range ids. O(1).
    T* Get(Id id) {
        if (id.index == 0 || id.index >= m_slots.size()) return nullptr;
        Slot& s = m_slots[id.index];
        return s.value && s.generation == id.generation ? &*s.value : nullptr;
    }
    const T* Get(Id id) const { return const_cast<SlotPool*>(this)->Get(id); }
    bool Contains(Id id) const { return Get(id) != nullptr; }

    /// Destroys the record and frees its slot. False (and nothing changes) for none, stale or already
    /// removed ids. O(1).
    bool Remove(Id id) {
        if (!Get(id)) return false;
        Slot& s = m_slots[id.index];
        s.value.reset();
        if (++s.generation == 0) s.generation = 1;  // generation 0 never names a live slot
        m_free.push_back(id.index);
        --m_live;
        return true;
    }

    /// The id of the record now in `index`, for walks and for records that only know their slot.
    Id IdAt(uint32_t index) const {
        Id id{};
        if (index == 0 || index >= m_slots.size() || !m_slots[index].value) return id;
        id.index = index;
        id.generation = m_slots[index].generation;
        return id;
    }

    /// Visits every live record in slot order as f(Id, T&). The walk must not add or remove slots.
    template <class F>
    void ForEach(F&& f) {
        for (uint32_t i = 1; i < m_slots.size(); ++i) {
            Slot& s = m_slots[i];
            if (s.value) {
                Id id{};
                id.index = i;
                id.generation = s.generation;
                f(id, *s.value);
            }
        }
    }

    size_t LiveCount() const { return m_live; }
    /// Slots ever used, including free ones; the upper bound of `IdAt`.
    size_t Capacity() const { return m_slots.size(); }

    /// Removes every record (generations are bumped, so old ids stay refused).
    void Clear() {
        for (uint32_t i = 1; i < m_slots.size(); ++i)
            if (m_slots[i].value) Remove(IdAt(i));
    }

    void ReportLeaks(std::string_view poolName) const { ReportSlotLeaks(poolName, m_live); }

  private:
    struct Slot {
        std::optional<T> value;
        uint32_t generation = 1;
    };
    std::deque<Slot> m_slots;
    std::vector<uint32_t> m_free;
    size_t m_live = 0;
};

}  // namespace engine

#pragma once
// Identity of scene objects and components, and weak references to them.
//
// Every Object gets an InstanceId (slot index + generation) from a process-wide slot pool. Destroying the
// object bumps the generation, so a Ref<T> to it reads as empty from then on. Main thread only.
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

struct InstanceId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const InstanceId&) const = default;
    uint64_t Packed() const { return (static_cast<uint64_t>(generation) << 32) | index; }
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    InstanceId GetInstanceId() const { return m_id; }

    /// The live object behind an id, or nullptr when it has been destroyed.
    static Object* Resolve(InstanceId id);
    static bool IsAlive(InstanceId id) { return Resolve(id) != nullptr; }
    /// Number of live objects in the process (for leak checks).
    static size_t LiveCount();

  private:
    InstanceId m_id;
};

/// Weak reference: reads as empty once its target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    T* Get() const {
        if (!m_id) return nullptr;
        return Object::Resolve(m_id) ? m_ptr : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset(T* target = nullptr) {
        m_ptr = target;
        m_id = target ? static_cast<const Object*>(target)->GetInstanceId() : InstanceId{};
    }
    InstanceId Id() const { return m_id; }

  private:
    T* m_ptr = nullptr;
    InstanceId m_id;
};

}  // namespace engine

#pragma once
// Multicast notification. Connect() returns a Connection that disconnects when it goes out of scope.
// Emitting is safe while slots connect or disconnect: a slot connected during an emit is not called by it,
// a slot disconnected during an emit is not called afterwards.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : m_disconnect(std::move(disconnect)) {}
    Connection(Connection&& o) noexcept : m_disconnect(std::exchange(o.m_disconnect, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            m_disconnect = std::exchange(o.m_disconnect, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }
    void Disconnect() {
        if (m_disconnect) std::exchange(m_disconnect, nullptr)();
    }
    bool Connected() const { return static_cast<bool>(m_disconnect); }

  private:
    std::function<void()> m_disconnect;
};

template <class... Args>
class Signal {
  public:
    using Slot = std::function<void(Args...)>;

    Signal() : m_state(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection Connect(Slot slot) {
        auto id = ++m_state->nextId;
        m_state->slots.push_back({id, std::make_shared<Slot>(std::move(slot))});
        std::weak_ptr<State> weak = m_state;
        return Connection([weak, id] {
            if (auto s = weak.lock()) {
                for (auto it = s->slots.begin(); it != s->slots.end(); ++it) {
                    if (it->id == id) {
                        s->slots.erase(it);
                        break;
                    }
                }
            }
        });
    }

    /// Calls every connected slot in connection order.
    /// Allocates nothing: slots are walked in place by id (ids grow with each connection, and the list
    /// stays in id order), so an emit every frame costs no copy of the list.
    void Emit(Args... args) const {
        std::shared_ptr<State> state = m_state;
        const unsigned long long last = state->nextId;  // slots connected during the emit come after it
        const std::vector<Entry>& slots = state->slots;
        size_t i = 0;
        while (i < slots.size() && slots[i].id <= last) {
            const unsigned long long id = slots[i].id;
            std::shared_ptr<Slot> slot = slots[i].slot;  // alive through its call even if it disconnects
            (*slot)(args...);
            // The call may have (dis)connected slots: go on after `id`, wherever the list has moved it.
            if (i < slots.size() && slots[i].id == id) {
                ++i;
            } else {
                i = 0;
                while (i < slots.size() && slots[i].id <= id) ++i;
            }
        }
    }
    void operator()(Args... args) const { Emit(args...); }
    size_t SlotCount() const { return m_state->slots.size(); }
    void DisconnectAll() { m_state->slots.clear(); }

  private:
    struct Entry {
        unsigned long long id;
        std::shared_ptr<Slot> slot;
    };
    struct State {
        unsigned long long nextId = 0;
        std::vector<Entry> slots;
    };
    std::shared_ptr<State> m_state;
};

}  // namespace engine

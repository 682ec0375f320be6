#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   engine::Routine Blink() {
//       co_await engine::WaitSeconds{0.5f};   // scaled time
//       co_await engine::WaitFrame{};
//   }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first wait. It stops (its frame is destroyed) when its component
// is destroyed, when the component's object is deactivated, or by StopRoutine/StopAllRoutines.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

enum class WaitKind { None, Frame, ScaledSeconds, UnscaledSeconds, RealSeconds, PhysicsStep, Until };

struct WaitFrame {};
struct WaitSeconds {
    float seconds;
};
struct WaitUnscaledSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitPhysicsStep {};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0;   // target time for the timed waits
        int64_t frame = 0;  // frame in which the wait began
        std::function<bool()> condition;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        // A nested routine awaited with co_await; started by the scheduler with the same owner.
        std::coroutine_handle<promise_type> pendingChild;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitFrame);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitUnscaledSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(WaitPhysicsStep);
        std::suspend_always await_transform(WaitUntil w);
        /// Waits for a nested routine to finish.
        std::suspend_always await_transform(Routine&& child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    /// Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(m_handle); }

  private:
    Handle m_handle;
};

/// Identifies a started routine; stale handles are ignored.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine

/*
 * Manages ownership of a coroutine frame and records what a routine waits for. The await_transform
 * overloads do no waiting: each notes the kind, the current frame and any target time or condition
 * in the promise, then suspends, leaving the holder of the handle to decide when to resume.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        // Cleared so that the two objects never destroy the same frame.
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the current exception to sort it by type. Since it is swallowed here, the
        // routine goes on to final_suspend, which sets done and frees a waiting parent.
        throw;
    } catch (const std::exception& e) {
        LogError("Routine stopped by an exception: {0}", e.what());
    } catch (...) {
        LogError("Routine stopped by an exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(WaitFrame) {
    kind = WaitKind::Frame;
    frame = Time::FrameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    kind = WaitKind::ScaledSeconds;
    frame = Time::FrameCount();
    // An absolute time on the scaled clock: 0.5 seconds begun at 10.0 ends at 10.5.
    until = Time::TimeSinceStart() + static_cast<double>(w.seconds);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUnscaledSeconds w) {
    kind = WaitKind::UnscaledSeconds;
    frame = Time::FrameCount();
    until = Time::UnscaledTime() + static_cast<double>(w.seconds);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    kind = WaitKind::RealSeconds;
    frame = Time::FrameCount();
    until = Time::RealtimeSinceStartup() + static_cast<double>(w.seconds);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitPhysicsStep) {
    kind = WaitKind::PhysicsStep;
    frame = Time::FrameCount();
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    kind = WaitKind::Until;
    frame = Time::FrameCount();
    condition = std::move(w.condition);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine&& child) {
    kind = WaitKind::Until;
    frame = Time::FrameCount();
    pendingChild = child.Release();
    if (!pendingChild) {
        // An empty child has nothing to run, so the wait is already satisfied.
        condition = [] { return true; };
        return {};
    }
    // Shares the flag instead of the handle, so the condition can still be tested after the
    // child's frame is destroyed.
    auto childDone = pendingChild.promise().done;
    condition = [childDone] { return *childDone; };
    return {};
}

}  // namespace engine

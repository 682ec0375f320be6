/*
 * Moves a Timer through its states: an update counts only while Running and, once the time spent
 * exceeds the duration, leaves it Elapsed for its owner to stop, pause or restart.
 */
#include "kit/time/Timer.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace kit {

void Timer::Start(float duration, bool realTime) {
    m_duration = duration;
    m_timer = 0;
    m_state = TimerState::Running;
    m_realTime = realTime;
    m_realTimeStarted = static_cast<float>(engine::Time::RealtimeSinceStartup());
}

void Timer::Pause() {
    // An Elapsed timer can be paused too, which lets a finished one be held and later resumed.
    if (m_state == TimerState::Running || m_state == TimerState::Elapsed) m_state = TimerState::Paused;
}

void Timer::Unpause() {
    if (m_state == TimerState::Paused) m_state = TimerState::Running;
}

void Timer::Update() {
    UpdateInternal(engine::Time::DeltaTime());
}
void Timer::UpdateUnscaled() {
    UpdateInternal(engine::Time::UnscaledDeltaTime());
}

void Timer::UpdateInternal(float deltaTime) {
    if (m_state != TimerState::Running) return;
    m_timer += deltaTime;
    // Strictly greater, so a zero duration still needs an update with a positive delta to elapse.
    if (m_timer > m_duration) m_state = TimerState::Elapsed;
}

void Timer::UpdateRealTime() {
    if (m_state != TimerState::Running) return;
    m_timer = static_cast<float>(engine::Time::RealtimeSinceStartup()) - m_realTimeStarted;
    if (m_timer > m_duration) m_state = TimerState::Elapsed;
}

float Timer::Progress() const {
    if (m_state == TimerState::Disabled || m_duration == 0.0f) return 1.0f;
    return std::clamp(m_timer / m_duration, 0.0f, 1.0f);
}

}  // namespace kit

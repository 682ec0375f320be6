#pragma once
// A countdown owned and stepped by its component; it never updates by itself.
#include <cstdint>

namespace kit {

enum class TimerState : int32_t { Disabled = 0, Running = 1, Elapsed = 2, Paused = 3 };

class Timer {
  public:
    /// Restarts from any state.
    void Start(float duration, bool realTime = false);
    void Stop() { m_state = TimerState::Disabled; }
    void Pause();
    void Unpause();
    /// Steps by the frame's scaled delta time.
    void Update();
    /// Steps by the frame's unscaled delta time.
    void UpdateUnscaled();
    void UpdateInternal(float deltaTime);
    /// Time spent becomes the real time since Start (pauses only stop updates).
    void UpdateRealTime();
    void AddTime(float duration) { m_duration += duration; }

    bool Elapsed() const { return m_state == TimerState::Elapsed; }
    TimerState State() const { return m_state; }
    float Duration() const { return m_duration; }
    float TimeSpent() const { return m_timer; }
    /// 1 when disabled or of zero duration, else time spent / duration clamped to [0, 1].
    float Progress() const;

    TimerState m_state = TimerState::Disabled;
    float m_timer = 0;
    float m_duration = 0;
    bool m_realTime = false;
    float m_realTimeStarted = 0;
};

}  // namespace kit

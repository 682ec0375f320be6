#include "kit/pool/DestroyTimer.h"

#include "engine/core/Scene.h"
#include "kit/pool/ObjectPool.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::DestroyTimer);

void DestroyTimer::StartTimer() {
    TimerState s = m_timer.State();
    if (s == TimerState::Disabled || s == TimerState::Elapsed) m_timer.Start(m_duration);
}

void DestroyTimer::SetTimer(float time) {
    m_duration = time;
    m_timer.Start(time);
}

void DestroyTimer::OnStart() {
    if (m_autoStart) StartTimer();
}

void DestroyTimer::OnEnable() {
    // A pooled copy comes back by reactivation, and its first frame is long gone.
    if (HasStarted() && m_autoStart) StartTimer();
}

void DestroyTimer::OnUpdate() {
    m_timer.UpdateUnscaled();
    if (!m_timer.Elapsed()) return;
    m_timer.Stop();
    if (m_handle.IsValid())
        m_handle.Free();
    else
        engine::Destroy(GetGameObject());
}

}  // namespace kit

/*
 * One timer drives both the grow and the shrink, and m_disabling tells which is running. OnEnable
 * starts the grow, StartDisable the shrink, and Step advances the timer, sets the scale and
 * handles the end.
 */
#include "kit/behaviours/ScaleAnimator.h"

#include "engine/core/GameObject.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::ScaleAnimator);

void ScaleAnimator::OnCreate() {
    m_originalScale = GetTransform().LocalScale();
}

void ScaleAnimator::OnEnable() {
    m_timer.Start(m_scaleAnimDuration);
    m_disabling = false;
    m_pendingDisable = false;
    Step();
}

void ScaleAnimator::StartDisable() {
    // A running timer is not cut short: the request is only noted, and Step calls back here once
    // the timer has stopped.
    if (m_timer.State() != TimerState::Disabled) {
        m_pendingDisable = true;
        return;
    }
    m_timer.Start(m_scaleAnimDuration);
    m_disabling = true;
    m_pendingDisable = false;
}

void ScaleAnimator::Step() {
    if (m_useUnscaledTime)
        m_timer.UpdateUnscaled();
    else
        m_timer.Update();
    if (m_timer.State() != TimerState::Disabled) {
        float s = engine::Clamp01(m_scaleAnimationCurve.Evaluate(m_timer.Progress()));
        // The shrink mirrors the same curve, so a curve value of 0.25 gives 0.75.
        if (m_disabling) s = 1.0f - s;
        GetTransform().SetLocalScale(m_originalScale * s * m_maxScale);
        if (m_timer.Elapsed()) {
            if (m_loop) {
                m_timer.Start(m_scaleAnimDuration);
            } else {
                m_timer.Stop();
                if (m_disabling) {
                    GetGameObject().SetActive(false);
                    // A request noted during the shrink is not served after this; OnEnable clears
                    // it.
                    return;
                }
            }
        }
    }
    if (m_timer.State() == TimerState::Disabled && m_pendingDisable) StartDisable();
}

}  // namespace kit

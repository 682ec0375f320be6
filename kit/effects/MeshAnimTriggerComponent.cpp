/*
 * Plays a bump as an animator trigger plus an optional colour pulse made of two timer runs.
 * TriggerAnimation starts the first run, and OnUpdate colours the renderers and starts the second.
 */
#include "kit/effects/MeshAnimTriggerComponent.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::MeshAnimTriggerComponent);

void MeshAnimTriggerComponent::TriggerAnimation() {
    if (auto* animator = m_animator.Get()) animator->SetTrigger(m_animTriggerParamName);
    if (!m_useColorAnim) return;
    m_revertIndex = 1;
    m_colorTimer.Start(m_colorAnimDuration / 2.0f);
}

void MeshAnimTriggerComponent::OnUpdate() {
    if (!m_useColorAnim) return;
    m_colorTimer.Update();
    if (m_colorTimer.State() == TimerState::Disabled) return;
    const float p = m_colorTimer.Progress();
    const engine::Color color = m_gradient.Evaluate(m_revertIndex == 1 ? p : 1.0f - p);
    for (auto& r : m_renderers)
        if (auto* renderer = r.Get()) renderer->m_color = color;
    if (!m_colorTimer.Elapsed()) return;
    // Goes from 1 to 0 after the first half, which starts the way back, then to -1, which ends the
    // pulse.
    if (--m_revertIndex < 0)
        m_colorTimer.Stop();
    else
        m_colorTimer.Start(m_colorAnimDuration / 2.0f);
}

}  // namespace kit

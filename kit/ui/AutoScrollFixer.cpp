/*
 * Rewrites the enabled scroll axes on each update until the timer, which is stepped first, is
 * Disabled.
 */
#include "kit/ui/AutoScrollFixer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::AutoScrollFixer);

void AutoScrollFixer::OnUpdate() {
    m_timer.UpdateUnscaled();
    if (m_timer.State() == TimerState::Disabled) return;
    if (engine::ScrollRect* rect = m_scrollRect.Get()) {
        if (m_fixHorizontal) rect->SetHorizontalNormalizedPosition(m_horizontalNormalizedPosition);
        if (m_fixVertical) rect->SetVerticalNormalizedPosition(m_verticalNormalizedPosition);
    }
    // Stopped last, so the frame that ends the hold still sets the position.
    if (m_timer.Elapsed()) m_timer.Stop();
}

}  // namespace kit

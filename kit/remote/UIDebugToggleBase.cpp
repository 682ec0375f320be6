#include "kit/remote/UIDebugToggleBase.h"

#include "engine/core/Time.h"

namespace kit {

void UIDebugToggleBase::OnCreate() {
    ResetLogoClicks();
}

void UIDebugToggleBase::OnStart() {
    m_objToEnable = FindObjToEnable();
}

void UIDebugToggleBase::ResetLogoClicks() {
    m_countClicks = 0;
    m_timeLastClick = 0;
}

void UIDebugToggleBase::OnClicked() {
    float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
    if (m_timeLastClick != 0 && now - m_timeLastClick > m_maxTimeBetweenClicks) {
        ResetLogoClicks();
        return;
    }
    ++m_countClicks;
    m_timeLastClick = now;
    if (m_countClicks >= m_numClicks) {
        SetObjEnabled(!IsObjEnabled());
        ResetLogoClicks();
    }
}

void UIDebugToggleBase::SetObjEnabled(bool enabled) {
    if (auto* o = m_objToEnable.Get()) o->SetActive(enabled);
}

bool UIDebugToggleBase::IsObjEnabled() const {
    auto* o = m_objToEnable.Get();
    return o && o->ActiveSelf();
}

}  // namespace kit

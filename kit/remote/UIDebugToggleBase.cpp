/*
 * Counts taps on this object's button and flips the target's active state once a quick enough run
 * reaches m_numClicks. Creation subscribes to the button, start asks the subclass for the target,
 * and destruction unsubscribes. Without a button no tap is ever counted.
 */
#include "kit/remote/UIDebugToggleBase.h"

#include "engine/core/Time.h"

namespace kit {

void UIDebugToggleBase::OnCreate() {
    if (auto* button = GetComponent<engine::Button>()) {
        m_button = button;
        m_clickListener = button->onClick.AddListener([this] { OnClicked(); });
    }
    ResetLogoClicks();
}

void UIDebugToggleBase::OnDestroy() {
    // The button may outlive this component; its listener must not.
    if (auto* button = m_button.Get(); button && m_clickListener)
        button->onClick.RemoveListener(m_clickListener);
    m_clickListener = 0;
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
    // A late tap clears the run and is not counted itself: after a pause, the next tap becomes
    // number one.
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

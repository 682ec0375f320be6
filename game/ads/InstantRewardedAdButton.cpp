/*
 * Treats a tap as a completed reward: OnClicked runs the clicked, reward and closed callbacks in
 * that order, and empty ones are skipped. Create may be called again to replace the callbacks. If
 * the object has no Button, the callbacks are stored but no tap reaches them.
 */
#include "game/ads/InstantRewardedAdButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_COMPONENT(game::InstantRewardedAdButton);

namespace game {

void InstantRewardedAdButton::Create(Callback onReceivedReward, Callback onClicked, Callback onClosed) {
    m_onReceivedReward = std::move(onReceivedReward);
    m_onClicked = std::move(onClicked);
    m_onClosed = std::move(onClosed);
    // Must come before m_button is looked up again, since the listener id belongs to the button
    // hooked earlier.
    if (m_button && m_clickListener) m_button->onClick.RemoveListener(m_clickListener);
    m_clickListener = 0;
    m_button = GetGameObject().GetComponent<engine::Button>();
    if (!m_button) {
        engine::LogWarning("Rewarded button without a Button on \"{}\"", GetGameObject().Name());
        return;
    }
    m_clickListener = m_button->onClick.AddListener([this] { OnClicked(); });
    m_button->SetInteractable(true);
}

void InstantRewardedAdButton::SetInteractable(bool interactable) {
    if (m_button) m_button->SetInteractable(interactable);
}

void InstantRewardedAdButton::OnClicked() {
    // Copies: a callback may close the screen that owns this button.
    Callback clicked = m_onClicked, reward = m_onReceivedReward, closed = m_onClosed;
    if (clicked) clicked();
    if (reward) reward();
    if (closed) closed();
}

void InstantRewardedAdButton::OnDestroy() {
    if (m_button && m_clickListener) m_button->onClick.RemoveListener(m_clickListener);
}

}  // namespace game

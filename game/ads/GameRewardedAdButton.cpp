/*
 * Connects a UI button to a rewarded ad watcher and to the owner's callbacks. Create hooks both; a
 * tap goes through OnClicked to the watcher, whose callbacks then run the owner's function and
 * send the matching report. Each update recomputes whether the button can be tapped, and each late
 * update checks whether a requested removal can now be carried out.
 */
#include "game/ads/GameRewardedAdButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/analytics/TrackingManager.h"
#include "kit/ads/AdTimeManager.h"

ENGINE_REGISTER_COMPONENT(game::GameRewardedAdButton);

namespace game {

namespace {
constexpr int32_t kRewardedSlot = 1;

void Report(AdEventAction action, const std::string& placement, std::optional<bool> ready = std::nullopt) {
    if (TrackingManager* t = TrackingManager::Instance())
        t->SendAdEvent(AdEventType::Rewarded, action, placement, ready);
}
}  // namespace

void GameRewardedAdButton::Create(Callback onReceivedReward, Callback onClicked, Callback onClosed) {
    // Removes the hooks of an earlier Create first, while m_button still refers to the button that
    // holds the old listener.
    Unhook();
    m_button.Reset(GetGameObject().GetComponent<engine::Button>());
    if (engine::Button* b = m_button.Get())
        m_clickListener = b->onClick.AddListener([this] { OnClicked(); });
    else
        engine::LogWarning("Rewarded button without a Button on \"{0}\"", GetGameObject().Name());
    m_onReceivedReward = std::move(onReceivedReward);
    m_onClicked = std::move(onClicked);
    m_onClosed = std::move(onClosed);
    m_adWatcher.Create(
        kit::AdManager::Instance(), kRewardedSlot,
        [this](const kit::AdUserEarnedRewardEvent&) {
            // Runs a copy, so replacing m_onReceivedReward during the call does not destroy the
            // function being run.
            if (auto cb = m_onReceivedReward) cb();
            Report(AdEventAction::RewardReceived, placement);
        },
        [this](const kit::RewardedAdShownEvent&) { Report(AdEventAction::Shown, placement); },
        [this](const kit::AdClosedEvent&) {
            if (auto cb = m_onClosed) cb();
            Report(AdEventAction::Closed, placement);
        });
    m_adWatcher.OnFailedToShow.push_back([this] { Report(AdEventAction::FailedToShow, placement); });
    m_interactable = true;
    // A new Create also cancels a removal that was requested but not yet carried out.
    m_removeRequested = false;
    UpdateButtonInteractable();
}

void GameRewardedAdButton::SetInteractable(bool interactable) {
    m_interactable = interactable;
    UpdateButtonInteractable();
}

void GameRewardedAdButton::UpdateButtonInteractable() {
    engine::Button* b = m_button.Get();
    if (!b) return;
    kit::AdTimeManager* pacing = kit::AdTimeManager::Instance();
    // Without a pacing manager the button stays untappable. This runs every frame, so a direct
    // SetInteractable on the Button lasts only until the next update.
    b->SetInteractable(m_interactable && !m_removeRequested && pacing && pacing->IsAllowedToShowRewardedAd());
}

void GameRewardedAdButton::OnClicked() {
    // While an ad is pending, a tap is reported as not available and neither starts another show
    // nor runs m_onClicked.
    if (m_adWatcher.WaitingOnAd) {
        Report(AdEventAction::Clicked, placement, false);
        return;
    }
    m_adWatcher.StartShowAd();
    if (auto cb = m_onClicked) cb();
    kit::AdManager* ads = kit::AdManager::Instance();
    if (ads && ads->State() == kit::AdState::AdLoaded)
        Report(AdEventAction::Clicked, placement);
    else
        Report(AdEventAction::Clicked, placement, false);
}

void GameRewardedAdButton::RemoveWhenIdle() {
    m_removeRequested = true;
    UpdateButtonInteractable();
}

void GameRewardedAdButton::OnLateUpdate() {
    // IsDestroyRequested keeps a second Destroy from being issued while the first is still under
    // way.
    if (!m_removeRequested || m_adWatcher.WaitingOnAd || IsDestroyRequested()) return;
    Unhook();
    engine::Destroy(*this);
}

void GameRewardedAdButton::Unhook() {
    m_adWatcher.Destroy();
    // Create appends a handler to this list, so it is emptied here to keep one report per failure.
    m_adWatcher.OnFailedToShow.clear();
    if (engine::Button* b = m_button.Get(); b && m_clickListener) b->onClick.RemoveListener(m_clickListener);
    // Unhook runs in OnLateUpdate and again in OnDestroy; the zero id makes the second run skip
    // the listener removal.
    m_clickListener = 0;
}

void GameRewardedAdButton::OnDestroy() {
    Unhook();
}

}  // namespace game

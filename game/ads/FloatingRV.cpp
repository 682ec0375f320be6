/*
 * Runs an offer that pays a reward for a watched video. A tap pauses the game, the reward callback
 * pays once and marks the offer for closing, and the per-frame update ends the pause and closes
 * the offer when the button's watcher no longer waits. Three flags carry this state between the
 * callbacks and the update.
 */
#include "game/ads/FloatingRV.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/time/TimeScaleManager.h"
#include "kit/ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(game::FloatingRV);

namespace game {

engine::Signal<>& FloatingRV::OnFloatingRVClosed() {
    static engine::Signal<> s;
    return s;
}

void FloatingRV::Create(const Reward& reward, RewardCallback callback) {
    m_reward = reward;
    m_onReceivedRewardCallback = std::move(callback);
    if (engine::Text* text = m_rewardText.Get()) {
        if (reward.type == RewardType::Coins)
            text->SetText(engine::Format("+{0:n0}", static_cast<long long>(reward.currencyAmount)));
        else
            text->SetText("NEW SKIN");
    }
    GameRewardedAdButton* button = m_rvButton.Get();
    if (!button) {
        engine::LogError("FloatingRV \"{0}\" has no rewarded button", GetGameObject().Name());
        return;
    }
    button->Create([this] { OnRVReward(); }, [this] { OnRVClicked(); }, [this] { OnRVClosed(); });
}

void FloatingRV::OnRVClicked() {
    // A second tap while paused must not call Pause again, since EndPause calls Unpause once.
    if (m_pausedForVideo) return;
    m_pausedForVideo = true;
    kit::TimeScaleManager::Pause();
}

void FloatingRV::EndPause() {
    if (!m_pausedForVideo) return;
    m_pausedForVideo = false;
    kit::TimeScaleManager::Unpause();
}

void FloatingRV::OnRVClosed() {
    EndPause();
}

void FloatingRV::OnUpdate() {
    // A request that timed out (or was never served) closes nothing: the game must not stay paused.
    GameRewardedAdButton* button = m_rvButton.Get();
    bool waiting = button && button->Watcher().WaitingOnAd;
    if (m_pausedForVideo && !waiting) EndPause();
    if (m_closeAfterVideo && !waiting) {
        m_closeAfterVideo = false;
        CloseMe();
    }
}

void FloatingRV::OnRVReward() {
    if (m_paid) return;
    m_paid = true;
    // The callback is copied before the call, so replacing the stored one from inside it does not
    // destroy the function still running.
    if (auto cb = m_onReceivedRewardCallback) cb(m_reward);
    // The reward comes while the video is still up: the offer leaves once it has closed.
    if (GameRewardedAdButton* button = m_rvButton.Get()) button->SetInteractable(false);
    m_closeAfterVideo = true;
}

void FloatingRV::CloseMe() {
    if (GameRewardedAdButton* button = m_rvButton.Get()) button->SetInteractable(false);
    if (kit::UIManager* ui = kit::UIManager::InstanceBase())
        ui->RemoveUIElement(this);
    else
        StartClose(FinalAction::DestroySelf);
}

void FloatingRV::StartClose(FinalAction finalAction) {
    // Read before the base call, so the signal is not raised again for an offer already closing.
    bool wasClosing = IsClosing;
    kit::UIElement::StartClose(finalAction);
    if (!wasClosing) OnFloatingRVClosed().Emit();
}

void FloatingRV::OnDestroy() {
    // An offer destroyed during the video still gives back its pause.
    EndPause();
}

}  // namespace game

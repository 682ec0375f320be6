#pragma once
// The floating offer: a reward (a skin or coins) for a rewarded video. The game is paused from the tap
// until the video is over, and the offer removes itself once it has paid. The screen flow opens it on the
// FloatingRV layer and calls Create with the reward and what to do with it.
#include <functional>

#include "engine/core/Signal.h"
#include "engine/ui/Text.h"
#include "game/ads/GameRewardedAdButton.h"
#include "game/save/SaveData.h"
#include "kit/ui/UIElement.h"

namespace game {

class FloatingRV : public kit::UIElement {
  public:
    using RewardCallback = std::function<void(const Reward&)>;

    engine::Ref<GameRewardedAdButton> m_rvButton;
    /// Shows the coin amount (or the skin's offer text); optional.
    engine::Ref<engine::Text> m_rewardText;
    RewardCallback m_onReceivedRewardCallback;
    Reward m_reward;

    /// Raised when an offer starts closing.
    static engine::Signal<>& OnFloatingRVClosed();

    static void Reflect(engine::TypeBuilder<FloatingRV>& t) {
        t.Field("m_rvButton", &FloatingRV::m_rvButton).Field("m_rewardText", &FloatingRV::m_rewardText);
    }

    void Create(const Reward& reward, RewardCallback callback);
    void CloseMe();
    void StartClose(FinalAction finalAction) override;
    bool IsPausingGame() const { return m_pausedForVideo; }

  protected:
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void OnRVClicked();
    void OnRVClosed();
    void OnRVReward();
    void EndPause();
    bool m_pausedForVideo = false;
    bool m_closeAfterVideo = false;
    bool m_paid = false;
};

}  // namespace game

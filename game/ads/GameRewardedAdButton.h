#pragma once
// The rewarded-video button of every screen that offers a reward for a video. It follows the rewarded
// slot through its own watcher, is tappable only while its owner wants it and the pacing allows a
// rewarded advertisement, and reports every step to the analytics events under its placement. A reward
// is paid once per advertisement watched to its reward, never for one skipped, failed or timed out.
//
//   auto& rv = buttonObject.AddComponent<game::GameRewardedAdButton>();
//   rv.placement = "rv_win_multiplier";
//   rv.Create([this] { OnRVReward(); }, {}, {});
//
// RemoveWhenIdle takes the button away safely from inside its own callbacks. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "kit/ads/AdWatcher.h"
#include "kit/ads/IRewardedAdButton.h"

namespace game {

class GameRewardedAdButton : public engine::Component, public kit::IRewardedAdButton {
  public:
    std::string placement;
    bool m_interactable = true;

    static void Reflect(engine::TypeBuilder<GameRewardedAdButton>& t) {
        t.Field("placement", &GameRewardedAdButton::placement);
    }

    void Create(Callback onReceivedReward, Callback onClicked, Callback onClosed) override;
    void SetInteractable(bool interactable) override;
    engine::Button* GetButton() override { return m_button.Get(); }

    /// Applies the owner's wish and the pacing rule to the button.
    void UpdateButtonInteractable();
    void OnClicked();
    /// Makes the button non-interactable now; at the end of the first frame in which no video of it is
    /// pending (so its close is still reported), it stops listening and the component is destroyed. Safe
    /// from inside its own callbacks.
    void RemoveWhenIdle();

    const kit::RewardedAdWatcher& Watcher() const { return m_adWatcher; }

  protected:
    void OnUpdate() override { UpdateButtonInteractable(); }
    void OnLateUpdate() override;
    void OnDestroy() override;

  private:
    void Unhook();

    Callback m_onClicked, m_onClosed, m_onReceivedReward;
    engine::Ref<engine::Button> m_button;
    uint64_t m_clickListener = 0;
    kit::RewardedAdWatcher m_adWatcher;
    bool m_removeRequested = false;
};

}  // namespace game

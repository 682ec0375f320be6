#pragma once
// A rewarded button that grants its reward on the tap itself, with no video. It stands in wherever a screen
// offers a reward before the advertising flow is wired to that screen, and in tests of the screens.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "kit/ads/IRewardedAdButton.h"

namespace game {

class InstantRewardedAdButton : public engine::Component, public kit::IRewardedAdButton {
  public:
    static void Reflect(engine::TypeBuilder<InstantRewardedAdButton>&) {}

    void Create(Callback onReceivedReward, Callback onClicked, Callback onClosed) override;
    void SetInteractable(bool interactable) override;
    engine::Button* GetButton() override { return m_button.Get(); }

  protected:
    void OnDestroy() override;

  private:
    void OnClicked();

    engine::Ref<engine::Button> m_button;
    uint64_t m_clickListener = 0;
    Callback m_onReceivedReward, m_onClicked, m_onClosed;
};

}  // namespace game

#pragma once
// The offer of one locked skin for a rewarded video, opened by a level trigger. The game pauses while it
// is open.
#include <optional>

#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/save/SaveDataManager.h"
#include "game/ui/GameUIWindows.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/ui/UIWindow.h"

namespace game {

class UISkinPopup : public kit::UIWindow, public ISkinPopupWindow {
  public:
    engine::Ref<engine::GameObject> m_buttonRV;  ///< carries an IRewardedAdButton
    engine::Ref<engine::Button> m_buttonClose;
    engine::Ref<engine::RawImage> m_imageSkinIcon;
    engine::Ref<engine::Text> m_textSkinName;
    std::optional<Reward> m_reward;

    static void Reflect(engine::TypeBuilder<UISkinPopup>& t);

    void Create(const Reward& reward) override;
    void StartClose(FinalAction finalAction) override;
    void OnRVReward();

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    bool m_paused = false;
    uint64_t m_closeListener = 0;
};

/// Opens the offer of a random locked skin unless one is already showing; none when every skin is owned.
UISkinPopup* TryOpenSkinPopup(const engine::AssetRef<engine::Template>& tmpl, SaveDataManager& save);

}  // namespace game

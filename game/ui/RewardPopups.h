#pragma once
// The shared look of a reward (an icon and, for coins, an amount) and the two small popups around rewards:
// the premium level offer, entered only for a watched rewarded video, and the short "you got it" popup.
// Both popups hold one pause of the time-scale arbiter while they are up and give it back when they close,
// however they close. Main thread only.
#include <functional>
#include <string>

#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/save/SaveData.h"
#include "game/ui/GameUIWindows.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIWindow.h"

namespace kit {
class IRewardedAdButton;
}

namespace game {

/// Shows a reward: the skin's icon, or the coin icon with the amount.
class RewardDisplay : public engine::Component {
  public:
    /// The sprite id of a skin's icon; wired to the skin system. Unset (or an empty answer) shows no image.
    static inline std::function<std::string(int skinIndex)> s_skinIcon;

    engine::Ref<engine::Text> m_textRewardName;
    engine::Ref<engine::UiImage> m_imageReward;
    std::string m_coinFormatString = "{0}";

    static void Reflect(engine::TypeBuilder<RewardDisplay>& t);

    void Create(const Reward& reward);
    const Reward& GetReward() const { return m_reward; }
    void Refresh();

  protected:
    void OnUpdate() override { Refresh(); }

  private:
    Reward m_reward{RewardType::None, 0, -1};
    std::string m_shownSprite;
};

/// Holds at most one pause of the arbiter: taken once, given back once.
class PauseHold {
  public:
    void Take();
    void Release();
    bool Held() const { return m_held; }

  private:
    bool m_held = false;
};

class UIPremiumLevel : public kit::UIWindow, public IPremiumLevelWindow {
  public:
    /// An object carrying a rewarded button.
    engine::Ref<engine::GameObject> m_buttonRV;
    engine::Ref<engine::Button> m_buttonClose;
    engine::Ref<engine::Text> m_LevelHeader;
    engine::Ref<engine::UiImage> m_thumbnailImage;
    engine::Ref<engine::Text> m_levelIndexText, m_coinRewardText;

    static void Reflect(engine::TypeBuilder<UIPremiumLevel>& t);

    void Create(int levelIndexPremium) override;
    int LevelIndexPremium() const { return m_levelIndexPremium; }
    kit::IRewardedAdButton* RVButton() const;
    void OnRVReward();
    void OnClickedClose();
    void StartClose(FinalAction finalAction) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void Remove();
    int m_levelIndexPremium = -1;
    PauseHold m_pause;
};

class UIRewardReceived : public kit::UIElement, public IRewardReceivedWindow {
  public:
    float m_closeTime = 1;

    static void Reflect(engine::TypeBuilder<UIRewardReceived>& t);

    void Create(const Reward& reward) override;
    void StartClose(FinalAction finalAction) override;
    const kit::Timer& CloseTimer() const { return m_closeTimer; }

  protected:
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    kit::Timer m_closeTimer;
    PauseHold m_pause;
};

/// Removes `element` through the UI manager, or destroys it when there is none.
void RemoveElement(kit::UIElement& element);
void PlayUISound(const char* name);

}  // namespace game

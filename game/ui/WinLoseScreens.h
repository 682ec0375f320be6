#pragma once
// The end-of-level screens. The win screen shows the coins collected with a multiplier offered for a
// rewarded video on a falling scale (an early tap is worth more), then continues to the next level and pays
// the coins. The lose screen retries the level after a countdown or on a tap, or revives the player for a
// video. Rewarded buttons are reached through kit::IRewardedAdButton on the object a field names, so any
// rewarded button component serves. All timers run on unscaled time. Main thread only.
#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/time/Timer.h"
#include "kit/ui/UINumberTextAnimator.h"
#include "kit/ui/UIWindow.h"

namespace kit {
class IRewardedAdButton;
}

namespace game {

/// The coin block: the amount collected, counting up when the bonus is paid, and the multiplier button.
class WinScreenShared : public engine::Component {
  public:
    engine::Ref<engine::Text> m_textCoins;
    /// An object carrying a rewarded button.
    engine::Ref<engine::GameObject> m_buttonRVCoinMultiplier;
    /// Shows the multiplier on offer ("x{0}"); optional.
    engine::Ref<engine::Text> m_textMultiplier;
    float m_coinTextAnimDelay = 0.5f;
    float m_coinTextAnimDur = 1;
    float m_coinMultiplierMin = 2;
    float m_coinMultiplierMax = 4;
    float m_multiplierDuration = 3;

    static void Reflect(engine::TypeBuilder<WinScreenShared>& t);

    /// Starts the block for the level just won: its coins, the multiplier from the top.
    void Enable();
    /// The multiplier on offer now, a whole number.
    float GetCoinMultiplier() const;
    int GetBonusCoins() const;
    bool HasReceivedReward() const { return m_hasReceivedReward; }
    int CollectedCoins() const { return m_collectedCoins; }
    const kit::UINumberTextAnimator& CoinTextAnimator() const { return m_coinTextAnimator; }
    kit::IRewardedAdButton* MultiplierButton() const;

    void OnRVClicked();
    void OnRVReward();
    void OnRVClosed() {}

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    bool m_hasReceivedReward = false;
    kit::Timer m_coinTextTimer, m_timerMultiplier;
    kit::UINumberTextAnimator m_coinTextAnimator;
    int m_collectedCoins = 0;
    float m_lastShownMultiplier = -1;
};

class UIWinScreen : public kit::UIWindow {
  public:
    engine::Ref<engine::GameObject> m_enabledIfNoSkinProgress;
    engine::Ref<engine::GameObject> m_continueParent;
    engine::Ref<engine::Button> m_buttonContinue;
    engine::Ref<WinScreenShared> m_shared;
    /// Where the coin flyers start when the coins are paid; optional.
    engine::Ref<engine::RectTransform> m_coinFlyerStart;

    static void Reflect(engine::TypeBuilder<UIWinScreen>& t);

    /// Right after opening: shows the coin block and continue button unless a skin progress screen covers
    /// this one.
    void Enable(bool sharedStuffEnabled);
    /// Pays the level's coins, saves and moves on; ignored while the screen is not open.
    void Continue();
    void OnClickedContinue();
    int ContinueCount() const { return m_continueCount; }

  protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    kit::Timer m_continueTimer;
    int m_continueCount = 0;
};

class UILoseScreen : public kit::UIWindow {
  public:
    engine::Ref<engine::Button> m_buttonRetry;
    engine::Ref<engine::GameObject> m_buttonRVRevive;
    /// Shows the seconds left; optional.
    engine::Ref<engine::Text> m_textCountdown;
    /// Fills down with the countdown; optional.
    engine::Ref<engine::UiImage> m_imageCountdown;
    float m_closeTime = 6;

    static void Reflect(engine::TypeBuilder<UILoseScreen>& t);

    void OnClickedRetry();
    const kit::Timer& Countdown() const { return m_timer; }
    kit::IRewardedAdButton* ReviveButton() const;

    void OnRVClicked();
    void OnRVClosed();
    void OnRVReward();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    kit::Timer m_timer;
};

/// Continue only.
class OldUIWinScreen : public kit::UIWindow {
  public:
    engine::Ref<engine::Button> m_buttonContinue;
    static void Reflect(engine::TypeBuilder<OldUIWinScreen>& t) {
        t.Base<kit::UIWindow>().Field("m_buttonContinue", &OldUIWinScreen::m_buttonContinue);
    }

  protected:
    void OnCreate() override;
};

/// Retry only.
class OldUILoseScreen : public kit::UIWindow {
  public:
    engine::Ref<engine::Button> m_buttonRetry;
    static void Reflect(engine::TypeBuilder<OldUILoseScreen>& t) {
        t.Base<kit::UIWindow>().Field("m_buttonRetry", &OldUILoseScreen::m_buttonRetry);
    }

  protected:
    void OnCreate() override;
};

}  // namespace game

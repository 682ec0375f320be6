/*
 * Runs the screens that follow a level. After a win, WinScreenShared shows the collected coins and
 * a multiplier offer that falls with time, and pays the bonus when the video is rewarded;
 * UIWinScreen pays the collected coins in Continue, so the two payments add up. After a loss,
 * UILoseScreen counts down to a retry unless the player retries first or earns a revive. Continue
 * and retry queue an event and then close the window, while a revive goes straight to the level
 * manager. The timers advance on unscaled time.
 */
#include "game/ui/WinLoseScreens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UiImage.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/ui/CurrencyDisplayManager.h"
#include "kit/ui/NumberFormat.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::WinScreenShared);
ENGINE_REGISTER_COMPONENT(game::UIWinScreen);
// The skin progress window continues the win screen it was shown over when it goes away.
ENGINE_REGISTER_METHOD(game::UIWinScreen, Continue);
ENGINE_REGISTER_COMPONENT(game::UILoseScreen);
ENGINE_REGISTER_COMPONENT(game::OldUIWinScreen);
ENGINE_REGISTER_COMPONENT(game::OldUILoseScreen);
ENGINE_REGISTER_METHOD(game::UIWinScreen, OnClickedContinue);
ENGINE_REGISTER_METHOD(game::UILoseScreen, OnClickedRetry);

namespace {
// An empty reference counts as a screen without that offer and gives null quietly; only an object
// lacking the component is warned about.
kit::IRewardedAdButton* RewardedButtonOn(const engine::Ref<engine::GameObject>& ref) {
    engine::GameObject* go = ref.Get();
    auto* button = go ? go->GetComponent<kit::IRewardedAdButton>() : nullptr;
    if (go && !button) engine::LogWarning("\"{0}\" carries no rewarded button", go->Name());
    return button;
}

void Close(kit::UIElement& element) {
    if (kit::UIManager* ui = kit::UIManager::InstanceBase())
        ui->DeactivateUIElement(&element);
    else
        element.StartClose(kit::UIElement::FinalAction::DisableSelf);
}

SaveDataManager* Save() {
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->SaveData() : nullptr;
}
}  // namespace

// WinScreenShared -------------------------------------------------------------------------------------------

void WinScreenShared::Reflect(engine::TypeBuilder<WinScreenShared>& t) {
    t.Field("m_textCoins", &WinScreenShared::m_textCoins)
        .Field("m_buttonRVCoinMultiplier", &WinScreenShared::m_buttonRVCoinMultiplier)
        .Field("m_textMultiplier", &WinScreenShared::m_textMultiplier)
        .Field("m_coinTextAnimDelay", &WinScreenShared::m_coinTextAnimDelay)
        .Field("m_coinTextAnimDur", &WinScreenShared::m_coinTextAnimDur)
        .Field("m_coinMultiplierMin", &WinScreenShared::m_coinMultiplierMin)
        .Field("m_coinMultiplierMax", &WinScreenShared::m_coinMultiplierMax)
        .Field("m_multiplierDuration", &WinScreenShared::m_multiplierDuration);
}

kit::IRewardedAdButton* WinScreenShared::MultiplierButton() const {
    return RewardedButtonOn(m_buttonRVCoinMultiplier);
}

void WinScreenShared::OnCreate() {
    if (kit::IRewardedAdButton* b = MultiplierButton())
        b->Create([this] { OnRVReward(); }, [this] { OnRVClicked(); }, [this] { OnRVClosed(); });
}

// Called by UIWinScreen::Enable to reset the offer for a new showing. The animator's target is the
// collected amount itself until OnRVReward raises it.
void WinScreenShared::Enable() {
    LevelManager* level = LevelManager::Instance();
    m_collectedCoins = level ? level->m_collectedCoins : 0;
    m_coinTextTimer.Start(m_coinTextAnimDelay);
    m_coinTextAnimator.Reset(m_collectedCoins, true, m_coinTextAnimDur, 0.001f);
    m_coinTextAnimator.SetTargetValue(m_collectedCoins);
    if (auto* text = m_textCoins.Get()) text->SetText(std::to_string(m_collectedCoins));
    m_hasReceivedReward = false;
    m_timerMultiplier.Start(m_multiplierDuration);
    // Differs from any multiplier of zero or more, so the next update writes the text even if the
    // value equals the one shown last time.
    m_lastShownMultiplier = -1;
    if (kit::IRewardedAdButton* b = MultiplierButton()) b->SetInteractable(true);
}

float WinScreenShared::GetCoinMultiplier() const {
    float t = std::clamp(1.0f - m_timerMultiplier.Progress(), 0.0f, 1.0f);
    float m = std::nearbyint(m_coinMultiplierMin + (m_coinMultiplierMax - m_coinMultiplierMin) * t);
    engine::LogInfo("coin multiplier: {0}", m);
    return m;
}

// Comes on top of the collected coins: 30 coins at x3 give a bonus of 90, and with the 30 credited
// by UIWinScreen::Continue the player gets 120.
int WinScreenShared::GetBonusCoins() const {
    return static_cast<int>(std::nearbyint(GetCoinMultiplier() * static_cast<float>(m_collectedCoins)));
}

void WinScreenShared::OnRVClicked() {
    // The offer freezes while the video plays and stays frozen after it.
    m_timerMultiplier.Pause();
}

void WinScreenShared::OnRVReward() {
    // A repeated reward callback pays nothing. OnRVClicked paused the timer, so the bonus uses the
    // multiplier on offer when the button was tapped.
    if (!m_hasReceivedReward) {
        m_hasReceivedReward = true;
        int bonus = GetBonusCoins();
        m_coinTextAnimator.SetTargetValue(m_coinTextAnimator.TargetValue() + bonus);
        if (SaveDataManager* save = Save()) {
            save->AddCoins(bonus);
            save->Save();
        }
    }
    if (kit::IRewardedAdButton* b = MultiplierButton()) b->SetInteractable(false);
}

void WinScreenShared::OnUpdate() {
    m_coinTextTimer.UpdateUnscaled();
    m_timerMultiplier.UpdateUnscaled();
    if (m_coinTextTimer.Elapsed()) m_coinTextAnimator.Step();
    if (auto* text = m_textCoins.Get())
        text->SetText(kit::FormatLongNumber(static_cast<int64_t>(m_coinTextAnimator.CurrentValue())));
    if (auto* text = m_textMultiplier.Get(); text && !m_hasReceivedReward) {
        // The same formula as GetCoinMultiplier, which logs on each call and would fill the log if
        // used per frame. Change both together, or the offer shown will differ from the bonus
        // paid. After the reward the text is left alone.
        float t = std::clamp(1.0f - m_timerMultiplier.Progress(), 0.0f, 1.0f);
        float m = std::nearbyint(m_coinMultiplierMin + (m_coinMultiplierMax - m_coinMultiplierMin) * t);
        if (m != m_lastShownMultiplier) text->SetText(engine::Format("x{0}", static_cast<int>(m)));
        m_lastShownMultiplier = m;
    }
}

// UIWinScreen -----------------------------------------------------------------------------------------------

void UIWinScreen::Reflect(engine::TypeBuilder<UIWinScreen>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_enabledIfNoSkinProgress", &UIWinScreen::m_enabledIfNoSkinProgress)
        .Field("m_continueParent", &UIWinScreen::m_continueParent)
        .Field("m_buttonContinue", &UIWinScreen::m_buttonContinue)
        .Field("m_shared", &UIWinScreen::m_shared)
        .Field("m_coinFlyerStart", &UIWinScreen::m_coinFlyerStart);
}

void UIWinScreen::OnCreate() {
    UIWindow::OnCreate();
    if (auto* b = m_buttonContinue.Get()) b->onClick.AddListener([this] { OnClickedContinue(); });
    if (auto* o = m_enabledIfNoSkinProgress.Get()) o->SetActive(false);
}

// With false, the coin part and the continue parent stay hidden and the shared part is not reset;
// the window then waits for Continue to be called from outside.
void UIWinScreen::Enable(bool sharedStuffEnabled) {
    if (auto* o = m_enabledIfNoSkinProgress.Get()) o->SetActive(sharedStuffEnabled);
    if (auto* o = m_continueParent.Get()) o->SetActive(sharedStuffEnabled);
    if (sharedStuffEnabled)
        if (auto* shared = m_shared.Get()) shared->Enable();
}

void UIWinScreen::OnClickedContinue() {
    WinScreenShared* shared = m_shared.Get();
    // After a bonus the screen leaves at once. Otherwise a zero-length timer starts and OnUpdate
    // leaves when it has elapsed; the Disabled check keeps further taps from restarting it.
    if (shared && shared->HasReceivedReward()) {
        Continue();
    } else if (m_continueTimer.State() == kit::TimerState::Disabled) {
        m_continueTimer.Start(0);
    }
}

void UIWinScreen::OnUpdate() {
    UIWindow::OnUpdate();
    m_continueTimer.UpdateUnscaled();
    if (m_continueTimer.Elapsed()) Continue();
}

void UIWinScreen::Continue() {
    // A tap, the timer and the skin progress window can all lead here. Without this check a second
    // call during closing would credit the collected coins again.
    if (!IsActiveAndEnabled() || IsClosing) return;
    LevelManager* level = LevelManager::Instance();
    if (SaveDataManager* save = Save()) {
        // Set before AddCoins, so a coin flight set off by the new balance already has its
        // starting point.
        if (kit::CurrencyDisplayManager* coins = GameManager::CoinDisplay())
            if (auto* start = m_coinFlyerStart.Get()) coins->m_flyerSpawnerData.startTransform.Reset(start);
        save->AddCoins(level ? level->m_collectedCoins : 0);
        save->Save();
    }
    m_continueTimer.Stop();
    ++m_continueCount;
    kit::EventManager::Queue<kit::Event_WinScreenContinue>();
    Close(*this);
}

void UIWinScreen::OnDisable() {
    UIWindow::OnDisable();
    if (auto* o = m_enabledIfNoSkinProgress.Get()) o->SetActive(false);
}

// UILoseScreen ----------------------------------------------------------------------------------------------

void UILoseScreen::Reflect(engine::TypeBuilder<UILoseScreen>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_buttonRetry", &UILoseScreen::m_buttonRetry)
        .Field("m_buttonRVRevive", &UILoseScreen::m_buttonRVRevive)
        .Field("m_textCountdown", &UILoseScreen::m_textCountdown)
        .Field("m_imageCountdown", &UILoseScreen::m_imageCountdown)
        .Field("m_closeTime", &UILoseScreen::m_closeTime);
}

kit::IRewardedAdButton* UILoseScreen::ReviveButton() const {
    return RewardedButtonOn(m_buttonRVRevive);
}

void UILoseScreen::OnCreate() {
    UIWindow::OnCreate();
    if (auto* b = m_buttonRetry.Get()) b->onClick.AddListener([this] { OnClickedRetry(); });
    if (kit::IRewardedAdButton* b = ReviveButton())
        b->Create([this] { OnRVReward(); }, [this] { OnRVClicked(); }, [this] { OnRVClosed(); });
}

void UILoseScreen::OnEnable() {
    UIWindow::OnEnable();
    m_timer.Start(m_closeTime);
    // Revived at the path's end the player would stand where the run was lost, with nothing left to do.
    const LevelManager* level = LevelManager::Instance();
    bool canRevive = !level || level->m_resultReason != "kill_target_missed";
    // Set both ways on each opening, since an earlier loss may have hidden the button.
    if (engine::GameObject* revive = m_buttonRVRevive.Get()) revive->SetActive(canRevive);
}

void UILoseScreen::OnUpdate() {
    UIWindow::OnUpdate();
    m_timer.UpdateUnscaled();
    // Rounded up, so 0 appears only once the time is used up: 5 seconds with 4.2 spent leaves 0.8
    // and shows 1.
    if (auto* text = m_textCountdown.Get())
        text->SetText(std::to_string(
            static_cast<int>(std::ceil(std::max(0.0f, m_timer.Duration() - m_timer.TimeSpent())))));
    if (auto* image = m_imageCountdown.Get()) image->SetFillAmount(1.0f - m_timer.Progress());
    if (m_timer.Elapsed()) {
        // Stopped here as well, because OnClickedRetry returns before its own Stop when the window
        // is already closing, and the timer would then fire again on later updates.
        m_timer.Stop();
        OnClickedRetry();
    }
}

void UILoseScreen::OnClickedRetry() {
    if (!IsActiveAndEnabled() || IsClosing) return;
    m_timer.Stop();
    kit::EventManager::Queue<kit::Event_LoseScreenRetry>();
    Close(*this);
}

void UILoseScreen::OnRVClicked() {
    // An elapsed timer is paused too, so a tap at the moment the time runs out is not overtaken by
    // the automatic retry.
    if (m_timer.State() == kit::TimerState::Running || m_timer.State() == kit::TimerState::Elapsed)
        m_timer.m_state = kit::TimerState::Paused;
}

void UILoseScreen::OnRVClosed() {
    // Resumes only from a pause. If the close is reported after the reward, the timer is already
    // stopped and stays so; without a reward the countdown goes on from where it was held.
    if (m_timer.State() == kit::TimerState::Paused) m_timer.m_state = kit::TimerState::Running;
}

void UILoseScreen::OnRVReward() {
    // Revived: the countdown must not retry the level under the player's feet.
    m_timer.Stop();
    // No retry event is queued on this path, since the level goes on instead of starting over.
    if (LevelManager* level = LevelManager::Instance()) level->RevivePlayer();
    Close(*this);
}

// The simple screens ----------------------------------------------------------------------------------------

void OldUIWinScreen::OnCreate() {
    UIWindow::OnCreate();
    if (auto* b = m_buttonContinue.Get())
        b->onClick.AddListener([this] {
            // The same event as UIWinScreen::Continue, but this path credits no coins.
            kit::EventManager::Queue<kit::Event_WinScreenContinue>();
            Close(*this);
        });
}

void OldUILoseScreen::OnCreate() {
    UIWindow::OnCreate();
    if (auto* b = m_buttonRetry.Get())
        b->onClick.AddListener([this] {
            // The same event as UILoseScreen::OnClickedRetry, here sent only by the button, as
            // this screen has no countdown.
            kit::EventManager::Queue<kit::Event_LoseScreenRetry>();
            Close(*this);
        });
}

}  // namespace game

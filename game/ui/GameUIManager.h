#pragma once
// The game's window manager: the HUD at start, the win or lose screen after a level ends (each after its
// configured delay, unscaled), the chest room before the win screen when enough keys are held, the skin
// progress screen over the win screen, the popups a trigger asks for, and the floating rewarded button.
// A screen whose template is not set is skipped with one log line and the flow goes on without it.
// Main thread only; the one UIManager of the running game.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Signal.h"
#include "game/save/SaveData.h"
#include "kit/events/EventManager.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIManager.h"

namespace game {

class HUD;
class SaveDataManager;
class UIWinScreen;

class GameUIManager : public kit::UIManager, public kit::IEventListener {
  public:
    static GameUIManager* Instance();
    /// Raised just before the win screen opens.
    static engine::Signal<>& OnWinScreenOpen();
    /// Set by the debug UI to hide all game UI; the end screens then come 5 s later.
    static inline bool UIHidden = false;
    /// A random skin being earned through the skin progress bar; lives for the run only.
    static inline std::optional<Reward> s_skinProgressReward;
    /// The skin system's answer to "which skin is next through progress" (index, or below 0 for none);
    /// unset while there is no skin system, which means none.
    static inline std::function<int(float& progress, float& prevProgress, int count)>
        s_nextSkinToUnlockViaProgress;

    TemplateRef m_hudTemplate, m_winScreenTemplate, m_loseScreenTemplate, m_chestRoomTemplate,
        m_skinProgressTemplate, m_floatingRVTemplate, m_rewardReceivedTemplate, m_premiumLevelWindowTemplate,
        m_skinPopupTemplate;

    static void Reflect(engine::TypeBuilder<GameUIManager>& t);

    void Init(kit::IPrivacyPolicySaveData* consentStorage, kit::IPrivacyPolicyIsIngame* ingame,
              int messageBoxLayer, int popupWindowLayer, int blackBackgroundLayer) override;
    /// The save data the decisions read; the game manager's when not set.
    void SetSaveDataManager(SaveDataManager* save) { m_saveDataManager = save; }

    HUD* GetHUD() const { return m_hud.Get(); }
    /// The weapon strip is registered and not closing.
    bool IsInWeaponSelection() const;
    void StartFloatingRVTimer(float time);
    void OpenPremiumLevelWindow(int levelIndexPremium);
    void TryOpenSkinPopupWindow();
    void OpenRewardReceivedWindow(const Reward& reward);

    /// Whether a skin progress screen should open over the win screen, and with which figures. Moves the
    /// saved progress of a pending random skin along (and clears it when full).
    bool DecideSkinProgress(int& skinIndex, float& progress, float& prevProgress);

    const kit::Timer& WinScreenTimer() const { return m_winScreenTimer; }
    const kit::Timer& LoseScreenTimer() const { return m_loseScreenTimer; }
    bool PendingWinScreen() const { return m_pendingWinScreen; }
    kit::UIElement* FloatingRV() const { return m_floatingRV.Get(); }

    void OnEvent(const kit::BaseEvent& event) override;
    void OnElementStateChanged(kit::UIElement* element, bool isOpening) override;
    /// While set, opened windows are not listed in the run's record: a window made ahead of time and put
    /// away at once was never shown to the player.
    bool m_recordOpenedWindows = true;
    /// Makes the unique element of `tmpl` ahead of time and puts it away at once, unseen: no close
    /// animation of it or of the popup background plays. Null when the template gives none.
    kit::UIElement* PrepareHiddenUIElement(const TemplateRef& tmpl, int layer);

  protected:
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    SaveDataManager* Save() const;
    float EndScreenDelay(float configured) const;
    void OpenWinScreen();
    void OnReceivedFloatingReward();
    /// The template, or null with one log line naming what is skipped.
    bool HasTemplate(const TemplateRef& tmpl, const char* what) const;

    engine::Ref<HUD> m_hud;
    kit::Timer m_winScreenTimer, m_loseScreenTimer, m_floatingRVTimer;
    engine::Ref<kit::UIElement> m_chestRoom, m_skinProgress, m_floatingRV, m_premiumLevelWindow,
        m_skinPopupWindow;
    bool m_pendingWinScreen = false;
    Reward m_pendingFloatingReward;
    SaveDataManager* m_saveDataManager = nullptr;
    bool m_listening = false;
};

}  // namespace game

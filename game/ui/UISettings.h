#pragma once
// The settings window: vibration, sound-effect and music switches that take effect at once (the audio
// manager and the haptics read the saved settings when they play) and are saved when the window closes,
// and a row of link menus, each opening a panel of outside links and granting its reward on the first tap,
// once per install. A tap outside closes the window; the game is paused while it is open. Main thread only.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "game/save/SaveData.h"
#include "game/ui/RewardPopups.h"
#include "kit/ui/UIWindow.h"

namespace game {

class UISettings : public kit::UIWindow {
  public:
    engine::Ref<engine::Toggle> m_toggleVibration, m_toggleSFX, m_toggleMusic;
    /// Overlays, each with an image: clear while the setting is on, opaque white while off.
    engine::Ref<engine::GameObject> m_objVibration, m_objSFX, m_objMusic;
    engine::Ref<engine::Button> m_buttonClose;
    std::vector<engine::Ref<engine::Button>> m_socialMediaMenuButtons;
    std::vector<engine::Ref<engine::GameObject>> m_socialMediaButtonParents;
    std::vector<Reward> m_linkRewards;
    std::vector<engine::Ref<engine::GameObject>> m_linkRewardObjs;

    static void Reflect(engine::TypeBuilder<UISettings>& t);

    void OnVibrationChanged(bool on);
    void OnSFXChanged(bool on);
    void OnMusicChanged(bool on);
    void OnClickedLinkMenu(int index);
    void OnClickedClose();
    bool SettingsChanged() const { return m_settingsChanged; }
    bool HoldsPause() const { return m_pause.Held(); }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Changed(bool& setting, bool on, engine::GameObject* overlay);
    void RefreshLinkMarkers();
    bool m_settingsChanged = false;
    PauseHold m_pause;
};

}  // namespace game

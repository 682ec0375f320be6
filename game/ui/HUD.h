#pragma once
// The permanent overlay. While the player stands at the start it shows the menu face (level number, the bar
// of the current level group, restart, settings, shop and practice buttons, the weapon strip); once the ride
// begins (or, when play waits for the player, from gameplay start) the play face (path progress, key pips,
// pickup effects). A full-screen touch area under everything starts the level on a tap and reports whether
// the finger is down; a press on a button or on a window over the HUD is never the blade's. Everything hides
// while the level is won or lost, so the end screens stand alone. Main thread only.
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Signal.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/events/EventManager.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIElement.h"

namespace kit {
class IRewardedAdButton;
}

namespace game {

class UIKeyDisplay;

class HUD : public kit::UIElement, public kit::IEventListener {
  public:
    using TemplateRef = engine::AssetRef<engine::Template>;

    TemplateRef m_settingsTemplate, m_genericSkinSelectionTemplate, m_weaponSelectionTemplate;
    engine::Ref<engine::GameObject> m_parentOfAll;
    std::vector<engine::Ref<engine::Text>> m_textsCurrentLevel;
    /// One per text, same order.
    std::vector<std::string> m_formatsCurrentLevel{"LEVEL {0}", "{0}"};
    /// Optional, per text: a string-table key whose text replaces the format (upper-cased).
    std::vector<std::string> m_formatKeysCurrentLevel;
    engine::Ref<engine::UiImage> m_fillImageCurrentLevel;
    std::vector<engine::Ref<engine::UiImage>> m_levelBarHighlights;
    std::vector<engine::Ref<engine::UiImage>> m_iconsLevel;
    engine::Color m_levelBarHighlightColor{1.0f, 0.84f, 0.2f, 1.0f};
    engine::Color m_levelBarCurrentLevelColor{0.25f, 0.55f, 1.0f, 1.0f};
    engine::Ref<engine::Button> m_buttonRestart, m_buttonSettings, m_buttonGenericSkinSelection;
    /// An object carrying a rewarded button (kit::IRewardedAdButton).
    engine::Ref<engine::GameObject> m_buttonRVSkipLevel;
    std::vector<engine::Ref<engine::GameObject>> m_menuElements;
    std::vector<engine::Ref<engine::GameObject>> m_menuObjs;
    std::vector<engine::Ref<engine::GameObject>> m_ingameElements;
    float m_menuToggleDuration = 0.5f;
    engine::Ref<engine::ParticleSystem> m_speedParticle;
    float m_speedParticleThreshold = 2;
    engine::Ref<engine::UiImage> m_levelProgressImage;
    float m_levelProgressLerpSpeed = 5;
    float m_timeDisableKeyDisplay = 2;
    engine::Ref<UIKeyDisplay> m_keyDisplay;
    engine::Ref<engine::RectTransform> m_dropCollectSpawnPoint, m_getHitParticleSpawnPoint;
    engine::Ref<engine::GameObject> m_startTutSword, m_startTutKunai;

    static void Reflect(engine::TypeBuilder<HUD>& t);

    /// Whether the finger is down, for the sword and the player.
    static bool IsPressingMouse();
    /// Whether a press at this screen point is the blade's: it lands on the HUD's play area, not on a button
    /// or a window over the HUD. True without a HUD.
    static bool PressReachesPlay(engine::Vec2 screen);

    /// Shows or hides the menu face; asked to show it for a level that rides by itself, it hides it at once.
    void SetMenuEnabled(bool on);
    /// Play starts without waiting for the player: auto start is on and no weapon strip holds the ride.
    static bool LevelStartsByItself();
    /// Play starts by itself and so does the ride (a tap-to-start level): the menu face would only flash.
    static bool LevelRidesByItself();
    /// The number the level shown is called by: the place of `levelIndex` in a list of `levelCount` levels,
    /// in the pass through the list that `levelsWon` (the save's count) is nearest to. A level picked out of
    /// order (the command line, the developer panel) keeps its own number.
    static int LevelNumber(int levelIndex, int levelCount, int levelsWon);
    bool MenuEnabled() const { return m_menuEnabled; }
    bool HasFailedLevel() const { return m_hasFailedLevel; }
    bool PendingSkipLevel() const { return m_pendingSkipLevel; }
    int DropParticleQueueCount() const { return m_dropParticleQueueCount; }

    // Bound in content to the touch area and the buttons.
    void OnClickedNothing();
    void OnNothingDown();
    void OnNothingUp();
    void OnClickedRestart();
    void OnClickedSettings();
    void OnClickedGenericSkinSelection();
    void OnRVSkipLevelReward();
    /// A drop was picked up: sound, haptic and one more pickup effect.
    void OnDropCollected();
    void OnKeyCollected();

    void OnEvent(const kit::BaseEvent& event) override;
    /// One step of the per-frame logic (also run once on the first frame).
    void Step();

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void TryApplySkipLevel();
    /// The menu face shows the strip of the current level's weapons (made anew); the play face none.
    void UpdateWeaponStrip(bool on);
    void UpdateLevelBar();
    void OnPlayerGetHit();
    kit::IRewardedAdButton* SkipButton() const;
    /// Notes, once per frame, whether the current press began on a button or a window over the HUD.
    void TrackPress();

    bool m_menuEnabled = true;
    bool m_isFirstMenuSetup = true;
    bool m_hasFailedLevel = false;
    bool m_pendingSkipLevel = false;
    kit::Timer m_timerDisableKeyDisplay, m_dropParticleTimer;
    int m_dropParticleQueueCount = 0;
    engine::Ref<kit::UIElement> m_weaponSelection;
    bool m_isPressingMouse = false;
    bool m_pressOnUI = false;
    int64_t m_pressTrackedFrame = -1;
    bool m_listening = false;
    engine::Connection m_hitConnection, m_gameplayStartConnection, m_rideStartConnection;
    // Level icons read from the level templates, by template id (-1 when it has none).
    std::vector<std::pair<std::string, int>> m_levelIconCache;
};

/// The coin counter: the coin display's current value, and where coin flyers land while it is showing.
class UICoinDisplay : public engine::Component {
  public:
    engine::Ref<engine::Text> m_textCoins;
    engine::Ref<engine::RectTransform> m_flyerEndPoint;
    static void Reflect(engine::TypeBuilder<UICoinDisplay>& t) {
        t.Field("m_textCoins", &UICoinDisplay::m_textCoins)
            .Field("m_flyerEndPoint", &UICoinDisplay::m_flyerEndPoint);
    }
    void Refresh();

  protected:
    void OnEnable() override { Refresh(); }
    void OnUpdate() override { Refresh(); }
};

/// Key pips: held keys plus those collected in the running level.
class UIKeyDisplay : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> m_keyObjs;
    /// Where key flyers land while the pips show.
    engine::Ref<engine::RectTransform> m_flyerEndPoint;
    static void Reflect(engine::TypeBuilder<UIKeyDisplay>& t) {
        t.Field("m_keyObjs", &UIKeyDisplay::m_keyObjs)
            .Field("m_flyerEndPoint", &UIKeyDisplay::m_flyerEndPoint);
    }
    /// Pips lit for `value` keys.
    void Show(int64_t value);

  protected:
    void OnUpdate() override;
};

/// The icon of the skin the current level group leads to.
class UILevelSkinIcon : public engine::Component {
  public:
    bool m_showNext = false;
    static void Reflect(engine::TypeBuilder<UILevelSkinIcon>& t) {
        t.Field("m_showNext", &UILevelSkinIcon::m_showNext);
    }
    /// Row of the icon table for `levelIndex`, or -1 when no icon shows (no step, no table, no level).
    static int IconIndex(int levelIndex, int step, int count, bool showNext);

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Ref<engine::UiImage> m_image;
};

/// A marker shown while the skin shop can unlock a random skin.
class HintSkinSelection : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_objToEnable;
    /// The shop's answer; unset while there is no shop, which hides the marker.
    static inline std::function<bool()> s_canUnlockRandom;
    static void Reflect(engine::TypeBuilder<HintSkinSelection>& t) {
        t.Field("m_objToEnable", &HintSkinSelection::m_objToEnable);
    }

  protected:
    void OnStart() override { Refresh(); }
    void OnUpdate() override { Refresh(); }

  private:
    void Refresh();
};

/// Shows objects by the number of completed levels.
class HUDElementEnabler : public engine::Component {
  public:
    int32_t m_minLevelsCompleted = 0;
    int32_t m_maxLevelsCompleted = 0;
    std::vector<engine::Ref<engine::GameObject>> m_objsToEnable;
    static void Reflect(engine::TypeBuilder<HUDElementEnabler>& t) {
        t.Field("m_minLevelsCompleted", &HUDElementEnabler::m_minLevelsCompleted)
            .Field("m_maxLevelsCompleted", &HUDElementEnabler::m_maxLevelsCompleted)
            .Field("m_objsToEnable", &HUDElementEnabler::m_objsToEnable);
    }
    static bool ShouldShow(int completed, int minCompleted, int maxCompleted);

  protected:
    void OnStart() override { Refresh(); }
    void OnLateUpdate() override { Refresh(); }

  private:
    void Refresh();
};

}  // namespace game

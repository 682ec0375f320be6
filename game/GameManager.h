#pragma once
// The one long-lived component of the main scene: keeps the configuration and the save record, drains the
// event bus each frame, builds the first level once the remote variables and the ad SDK are ready (or the
// configuration's start deadline has passed: a missing network must not keep the player from playing), and
// does the bookkeeping of every level's outcome. The save record is written on a new install's first start,
// at every gameplay start and after every level won.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Signal.h"
#include "game/config/GameManagerData.h"
#include "game/save/SaveDataManager.h"
#include "kit/content/SceneContentManager.h"
#include "kit/events/EventManager.h"

namespace kit {
class AdManager;
class CurrencyDisplayManager;
class UIManager;
}  // namespace kit

namespace game {

class LevelManager;
class GameAdTimeManager;
class TrackingManager;

struct LevelFunnel {
    std::vector<engine::AssetRef<engine::Template>> m_levels;
    static void Reflect(engine::TypeBuilder<LevelFunnel>& t) { t.Field("m_levels", &LevelFunnel::m_levels); }
};

struct PremiumLevel {
    engine::AssetRef<engine::Template> m_levelContent;
    std::string m_icon;
    std::string m_headerText;
    static void Reflect(engine::TypeBuilder<PremiumLevel>& t) {
        t.Field("m_levelContent", &PremiumLevel::m_levelContent)
            .Field("m_icon", &PremiumLevel::m_icon)
            .Field("m_headerText", &PremiumLevel::m_headerText);
    }
};

/// Levels chosen on the command line for one run. Nothing of it is saved: the save's progress moves only
/// as usual, when a level is won.
struct LevelSelection {
    int funnel = -1;              ///< -1: the funnel the remote variable "level_funnel" chooses
    bool premium = false;         ///< the indices name premium levels
    bool all = false;             ///< every level of the list, in order
    std::vector<int> levels;      ///< play order; empty and not `all`: no level chosen
    bool startOnly = false;       ///< play starts at levels[0] and then goes on as usual
    bool endRunWhenDone = false;  ///< the run ends at the end screen of the last chosen level
    bool Chosen() const { return all || !levels.empty(); }
};

class GameManager : public engine::Component, public kit::IEventListener {
  public:
    /// Takes effect when the first level is built; call it before the main scene starts.
    static void SetLevelSelection(LevelSelection selection);
    /// The funnel being played: the chosen one, else the remote variable's (funnel 0 when out of range).
    int CurrentFunnel() const;
    static GameManager* Instance();
    /// The configuration asset the main scene names.
    static constexpr const char* kConfigId = "config/game_manager_data";
    /// The configuration; a default record before the game manager exists.
    static const GameManagerData& Data();
    static LevelManager* CurrentLevel();
    /// The coin balance grouped the way the user's locale groups thousands.
    static std::string GetCoinsText();
    /// Plays the haptic kind while the vibration setting is on.
    static void Vibrate(int hapticType);
    /// The shown coin and key amounts; null before the game manager exists.
    static kit::CurrencyDisplayManager* CoinDisplay();
    static kit::CurrencyDisplayManager* KeyDisplay();

    engine::AssetRef<GameManagerData> m_dataAsset;
    std::vector<LevelFunnel> m_levelFunnels;
    std::vector<PremiumLevel> m_premiumLevels;
    engine::Ref<engine::GameObject> m_cameraStartup;
    engine::Ref<engine::GameObject> m_canvasDebugUI;
    /// Set in content (with their flyers); made on this object when not.
    engine::Ref<kit::CurrencyDisplayManager> m_coinDisplayManager, m_keyDisplayManager;

    GameManagerData m_data;
    std::vector<engine::AssetRef<engine::Template>> m_premiumLevelContents;
    SaveDataManager m_saveDataManager;
    bool m_remoteVariablesReceived = false;
    bool m_adSdkInitialized = false;
    bool m_isCreated = false;

    SaveDataManager& SaveData() { return m_saveDataManager; }
    kit::AdManager& Ads();
    GameAdTimeManager& AdTimes();
    TrackingManager& Tracking();
    /// The UI manager among this object's children once Create has run, or null.
    kit::UIManager* UI() const;
    kit::SceneContentManager& SceneContents();

    /// Plays a level at once, as the command line's choice does: the save's progress moves only if it is
    /// won. False (nothing changes) for a funnel or level that does not exist.
    bool SwitchLevel(int funnel, int level, bool premium);
    int FunnelCount() const { return static_cast<int>(m_levelFunnels.size()); }
    void EnterPremiumLevelWithoutLoad(int i);
    void EnterPremiumLevel(int i);
    bool IsInPremiumLevel();
    void ExitPremiumLevel();
    void RestartLevel();
    bool IsTutorialActive(const std::string& id, int& tutorialIndex);
    void CompleteTutorialIfActive(const std::string& id);

    void OnEvent(const kit::BaseEvent& event) override;

    static void Reflect(engine::TypeBuilder<GameManager>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void Create();
    /// Both start conditions hold, or the deadline has passed (logged once).
    bool StartGateOpen();
    void OnLevelCompleted(int levelIndex);
    const std::vector<engine::AssetRef<engine::Template>>& FunnelLevels();
    /// Checks the command line's choice against the content and turns it into the play list. False (logged,
    /// the run ends with the bad-arguments code) when it names a funnel or level that does not exist.
    bool ResolveSelection(int& firstLevel);
    /// Moves to the next chosen level after an end screen; false when no choice is being played.
    bool AdvanceSelection();
    std::vector<int> m_playList;
    size_t m_playListNext = 0;
    /// A premium level chosen on the command line: played like one without marking the save.
    bool m_directPremium = false;
    bool m_isPrimary = false;
    double m_startGateBegan = 0;  // real time of creation
    engine::Ref<kit::UIManager> m_uiManager;
};

}  // namespace game

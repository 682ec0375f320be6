#pragma once
// Turns the game's moments into named analytics events and hands each to the app-events SDK (queued
// until it has initialised) and the app-metrics SDK (at once). Names, keys and value forms are fixed:
// "level_start", "level_finish", "video_ads_available", "video_ads_started", "video_ads_watch",
// "video_ads_reward_received", "skin_unlock", "rate_us" and the per-button click names.
//
// Consent: where consent rules apply (the advertising SDK says so), an event goes out only once the player
// has given analytics consent; events before that, or after a refusal, are dropped and counted, and the
// count is logged once when the manager goes away.
//
//   auto& tracking = gameManagerObject.AddComponent<game::TrackingManager>();
//   tracking.Create(saveDataManager, sceneContentManager);
//
// Also counts gameplay starts in the save data. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/services/Analytics.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace kit {
class SceneContentManager;
}

namespace game {

class SaveDataManager;

enum class AdEventType : int32_t { Interstitial = 0, Rewarded = 1, Banner = 2 };
enum class AdEventAction : int32_t {
    Clicked = 0,
    Shown = 1,
    Closed = 2,
    RewardReceived = 3,
    FailedToShow = 4
};
enum class LevelFinishResultType : int32_t { Win = 0, Lose = 1, Restart = 2 };

struct LogAppEventData {
    std::string appEventId;
    std::optional<float> valueToSum;  ///< always empty in this game
    engine::services::AnalyticsParameters parameters;
};

class TrackingManager : public engine::Component, public kit::IEventListener {
  public:
    using Parameters = engine::services::AnalyticsParameters;
    /// Category (0 trail, other sword) and name of a skin-table row; false for an unknown row.
    using SkinLookup = std::function<bool(int32_t skinIndex, int32_t& category, std::string& name)>;

    static TrackingManager* Instance();

    bool m_initialized = false;
    std::deque<LogAppEventData> m_eventQueue;
    float m_timeLevelStarted = 0;
    /// Where consent rules apply; default: the advertising SDK's answer.
    std::function<bool()> m_consentRulesApply;
    /// How skin unlocks are named; set by whoever holds the skin table.
    SkinLookup m_skinLookup;

    static void Reflect(engine::TypeBuilder<TrackingManager>&) {}

    /// Both must outlive this component. The save manager is also the consent storage.
    void Create(SaveDataManager& save, kit::SceneContentManager& contents);
    void Setup();

    void LogAppEvent(const std::string& eventName, const Parameters& parameters = {});
    void OnGameplayStart();
    void OnLevelCompleted(const kit::Event_LevelCompleted& event);
    void OnLevelRestart(int levelIndex);
    void SendLevelFinish(int levelIndex, LevelFinishResultType type);
    void AddLevelInfos(Parameters& parameters, int levelIndex) const;
    void SendAdEvent(AdEventType type, AdEventAction action, const std::string& placement,
                     std::optional<bool> overrideIsReady = std::nullopt);

    /// Events dropped so far because analytics consent was missing.
    int DroppedWithoutConsent() const { return m_droppedWithoutConsent; }

    void OnEvent(const kit::BaseEvent& event) override;

  protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

  private:
    bool ConsentAllowsSending() const;
    SaveDataManager* m_save = nullptr;
    kit::SceneContentManager* m_contents = nullptr;
    engine::Connection m_gameplayStart;
    int m_droppedWithoutConsent = 0;
    bool m_activationPending = false;
};

}  // namespace game

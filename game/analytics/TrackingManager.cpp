/*
 * Builds the parameters of each analytics event and passes them to LogAppEvent, where consent is
 * checked. Triggers come from the event bus through OnEvent, from the level manager's
 * gameplay-start signal, and from direct calls such as SendAdEvent. An accepted event goes to
 * AppMetrics immediately and into m_eventQueue, which OnUpdate empties into AppEvents after
 * initialisation. Create has to supply the save and scene contents before level details can be
 * added.
 */
#include "game/analytics/TrackingManager.h"

#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Reachability.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/save/SaveDataManager.h"
#include "kit/ads/AdManager.h"
#include "kit/content/SceneContentManager.h"
#include "kit/spline/Spline3DMovement.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::TrackingManager);

namespace {
engine::Ref<TrackingManager> s_instance;
// Drives both the subscribing in OnCreate and the unsubscribing in OnDestroy, so the two cannot
// drift apart. A new entry also needs a branch in OnEvent. Completed levels are not listed: a win
// comes in through OnLevelCompleted.
const uint32_t kSubscriptions[] = {
    kit::EventId<kit::Event_LevelFailed>(),
    kit::EventId<kit::BannerAdEvent>(),
    kit::EventId<kit::SkinUnlockedEvent>(),
    kit::EventId<kit::Event_ReviewPrompt>(),
};

using Param = engine::services::AnalyticsParameter;

// The return after the switch covers a value outside the enum, which is reported as "normal".
const char* DifficultyName(ELevelDifficulty d) {
    switch (d) {
        case ELevelDifficulty::Easy:
            return "easy";
        case ELevelDifficulty::Normal:
            return "normal";
        case ELevelDifficulty::Hard:
            return "hard";
    }
    return "normal";
}

const char* IconName(ELevelIcon icon) {
    switch (icon) {
        case ELevelIcon::Normal:
            return "normal";
        case ELevelIcon::Bonus:
            return "bonus";
        case ELevelIcon::Boss:
            return "boss";
    }
    return "normal";
}

const char* ResultName(LevelFinishResultType type) {
    switch (type) {
        case LevelFinishResultType::Win:
            return "win";
        case LevelFinishResultType::Lose:
            return "lose";
        case LevelFinishResultType::Restart:
            return "restart";
    }
    return "invalid";
}

/// The player's progress along the level path, 0 to 1; 0 without a level or a path.
float PathProgress() {
    LevelManager* level = LevelManager::Instance();
    Player* player = level ? level->m_player.Get() : nullptr;
    kit::Spline3DMovement* movement = player ? player->m_splineMovement.Get() : nullptr;
    return movement ? movement->m_progress : 0.0f;
}
}  // namespace

TrackingManager* TrackingManager::Instance() {
    return s_instance.Get();
}

void TrackingManager::OnCreate() {
    s_instance.Reset(this);
    for (uint32_t id : kSubscriptions) kit::EventManager::AddListener(this, id);
    m_gameplayStart = LevelManager::OnGameplayStart().Connect([this] { OnGameplayStart(); });
    // Fills only an empty rule, so one that is already set stays in force.
    if (!m_consentRulesApply) m_consentRulesApply = [] { return kit::AdManager::ShouldShowPrivacyPolicy(); };
    Setup();
}

void TrackingManager::OnDestroy() {
    for (uint32_t id : kSubscriptions) kit::EventManager::RemoveListener(this, id);
    m_gameplayStart.Disconnect();
    if (m_droppedWithoutConsent > 0)
        engine::LogInfo("Analytics: {0} event(s) not sent: the player has not given analytics consent",
                        m_droppedWithoutConsent);
    // Cleared only if this is still the current instance; a newer manager that has taken over
    // keeps its place.
    if (s_instance.Get() == this) s_instance.Reset();
}

void TrackingManager::Create(SaveDataManager& save, kit::SceneContentManager& contents) {
    m_save = &save;
    m_contents = &contents;
}

// Runs at creation and again whenever the application regains focus. Once the SDK is initialised,
// each run marks another activation as pending, so returning to the game is reported as well as
// starting it.
void TrackingManager::Setup() {
    // Activation reports the app's use too: it waits for consent like any event (see OnUpdate).
    if (engine::services::AppEvents::IsInitialized()) {
        m_initialized = true;
        m_activationPending = true;
        return;
    }
    // The SDK may answer after this component has gone, so the callback holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<TrackingManager> self(this);
    engine::services::AppEvents::Initialize([self] {
        if (TrackingManager* t = self.Get()) {
            t->m_initialized = true;
            t->m_activationPending = true;
        }
    });
}

void TrackingManager::OnApplicationFocus(bool focused) {
    if (focused) Setup();
}

void TrackingManager::OnUpdate() {
    if (!m_initialized) return;
    // Without consent the activation stays pending and is tried again on the next update, whereas
    // ordinary events are dropped. It also goes out ahead of the events waiting in the queue.
    if (m_activationPending && ConsentAllowsSending()) {
        m_activationPending = false;
        engine::services::AppEvents::ActivateApp();
    }
    while (!m_eventQueue.empty()) {
        // Taken out of the queue before the call, so the queue no longer holds the entry while SDK
        // code runs.
        LogAppEventData e = std::move(m_eventQueue.front());
        m_eventQueue.pop_front();
        engine::services::AppEvents::LogAppEvent(e.appEventId, e.valueToSum, e.parameters);
    }
}

bool TrackingManager::ConsentAllowsSending() const {
    // Where the rules do not apply, sending is allowed even without a save. Where they do, a
    // missing save counts as no consent.
    if (!m_consentRulesApply || !m_consentRulesApply()) return true;
    return m_save && m_save->HasUserConsentAnalytics();
}

void TrackingManager::LogAppEvent(const std::string& eventName, const Parameters& parameters) {
    if (!ConsentAllowsSending()) {
        ++m_droppedWithoutConsent;
        return;
    }
    m_eventQueue.push_back({eventName, std::nullopt, parameters});
    // Does not wait for m_initialized, which follows the AppEvents SDK alone.
    engine::services::AppMetrics::ReportEvent(eventName, parameters);
}

// Appends either all eight level keys or none. A negative index, or a call before Create, returns
// silently; an index past the end of the list logs a warning. The caller still sends its event
// without these keys.
void TrackingManager::AddLevelInfos(Parameters& parameters, int levelIndex) const {
    if (levelIndex < 0 || !m_contents || !m_save) return;
    const auto& levels = m_contents->m_sceneContents;
    if (levelIndex >= static_cast<int>(levels.size())) {
        engine::LogWarning("Analytics: level {0} is not in the {1} levels played; no level information",
                           levelIndex, levels.size());
        return;
    }
    const auto& ref = levels[static_cast<size_t>(levelIndex)];
    auto tmpl = ref.Get();
    ELevelDifficulty difficulty = ELevelDifficulty::Normal;
    ELevelIcon icon = ELevelIcon::Normal;
    LevelManager* live = LevelManager::Instance();
    // The level being played is read from its live manager. Another level is read from its
    // template into a local LevelManager, and Normal stays for both values if that fails.
    if (live && m_contents->CurrentSceneIndex() == levelIndex) {
        difficulty = live->m_difficulty;
        icon = live->m_levelIcon;
    } else if (tmpl) {
        LevelManager authored;
        if (tmpl->ReadComponent(authored)) {
            difficulty = authored.m_difficulty;
            icon = authored.m_levelIcon;
        }
    }
    const SaveData& save = m_save->Data();
    // Indexes and loops are stored from 0 but reported from 1: index 4 with m_levelLoop 0 gives
    // level_number 5 and level_loop 1. A start count of 0 is raised to 1.
    parameters.push_back(Param{"level_number", int32_t{levelIndex + 1}});
    parameters.push_back(Param{"level_name", tmpl ? tmpl->Name() : ref.Id()});
    parameters.push_back(Param{"level_count", int32_t{std::max(1, save.m_gameplayStartCount)}});
    parameters.push_back(Param{"level_diff", std::string(DifficultyName(difficulty))});
    parameters.push_back(Param{"level_loop", int32_t{save.m_levelLoop + 1}});
    parameters.push_back(Param{"level_random", false});
    parameters.push_back(Param{"level_type", std::string(IconName(icon))});
    parameters.push_back(Param{"game_mode", std::string("classic")});
}

void TrackingManager::OnGameplayStart() {
    // Taken before the save check, because SendLevelFinish measures from it even when there is no
    // save.
    m_timeLevelStarted = engine::Time::UnscaledTime();
    if (!m_save) return;
    SaveData& save = m_save->Data();
    // Counted before the event is built, so level_count includes this start. The count and the
    // index are saved whether or not consent lets the event out.
    CountUp(save.m_gameplayStartCount);
    save.m_lastStartedLevelIndex = m_contents ? m_contents->CurrentSceneIndex() : 0;
    m_save->Save();
    Parameters p;
    AddLevelInfos(p, save.m_lastStartedLevelIndex);
    LogAppEvent("level_start", p);
    engine::services::AppMetrics::SendEventsBuffer();
}

void TrackingManager::OnLevelCompleted(const kit::Event_LevelCompleted& event) {
    SendLevelFinish(event.levelIndex, LevelFinishResultType::Win);
}

void TrackingManager::OnLevelRestart(int levelIndex) {
    SendLevelFinish(levelIndex, LevelFinishResultType::Restart);
}

void TrackingManager::SendLevelFinish(int levelIndex, LevelFinishResultType type) {
    Parameters p;
    p.push_back(Param{"result", std::string(ResultName(type))});
    // Whole seconds, rounded down: a start at 10.0 and a finish at 72.9 give 62. A negative
    // difference is reported as 0.
    auto seconds = static_cast<int32_t>(std::floor(engine::Time::UnscaledTime() - m_timeLevelStarted));
    p.push_back(Param{"time", std::max(0, seconds)});
    // A float progress such as 0.43 reads 43.000004 when scaled: a tolerance keeps it at 43.
    double scaled = static_cast<double>(PathProgress()) * 100.0;
    // Rounds up to a whole percent: 0.431 gives 44, while 0 stays 0 and 1 gives 100.
    p.push_back(Param{"progress", static_cast<int32_t>(std::ceil(scaled - 1e-3))});
    p.push_back(Param{"continue", int32_t{0}});
    AddLevelInfos(p, levelIndex);
    LogAppEvent("level_finish", p);
    engine::services::AppMetrics::SendEventsBuffer();
}

void TrackingManager::SendAdEvent(AdEventType type, AdEventAction action, const std::string& placement,
                                  std::optional<bool> overrideIsReady) {
    Parameters p;
    p.push_back(Param{"placement", placement});
    p.push_back(Param{"connection", engine::Reachability::IsInternetReachable()});
    int level = 0;
    // A stored index above 0 wins. With 0 or no save, the current scene index is used, and 0
    // remains if there are no contents either.
    if (m_save && m_save->Data().m_lastStartedLevelIndex > 0)
        level = m_save->Data().m_lastStartedLevelIndex;
    else if (m_contents)
        level = m_contents->CurrentSceneIndex();
    kit::AdManager* ads = kit::AdManager::Instance();
    bool ready = true;
    switch (type) {
        case AdEventType::Banner:
            p.push_back(Param{"ad_type", std::string("banner")});
            break;
        case AdEventType::Rewarded:
            p.push_back(Param{"ad_type", std::string("rewarded")});
            // Slot 1 here and slot 0 below must match kRewardedSlot and kInterstitialSlot in the
            // ad classes. A banner has no such check and keeps ready at true.
            ready = ads && ads->IsAdReady(1);
            break;
        case AdEventType::Interstitial:
            p.push_back(Param{"ad_type", std::string("interstitial")});
            ready = ads && ads->IsAdReady(0);
            break;
    }
    // Only the Clicked action reads this value, so an override has no effect on the other actions.
    if (overrideIsReady) ready = *overrideIsReady;
    auto result = [&](const char* r) { p.push_back(Param{"result", std::string(r)}); };
    switch (action) {
        case AdEventAction::Clicked:
            result(ready ? "success" : "not_available");
            LogAppEvent("video_ads_available", p);
            return;
        case AdEventAction::Shown:
            // A banner has no start event: its Shown falls through and is sent as
            // "video_ads_watch" with the result "watched".
            if (type != AdEventType::Banner) {
                result("start");
                LogAppEvent("video_ads_started", p);
                return;
            }
            [[fallthrough]];
        case AdEventAction::Closed:
            result("watched");
            AddLevelInfos(p, level);
            LogAppEvent("video_ads_watch", p);
            return;
        case AdEventAction::RewardReceived:
            AddLevelInfos(p, level);
            LogAppEvent("video_ads_reward_received", p);
            return;
        case AdEventAction::FailedToShow:
            // Shares the event name with a successful start; only the result, "fail" or "start",
            // tells them apart.
            result("fail");
            LogAppEvent("video_ads_started", p);
            return;
    }
}

void TrackingManager::OnEvent(const kit::BaseEvent& e) {
    if (auto* failed = e.As<kit::Event_LevelFailed>()) {
        SendLevelFinish(failed->levelIndex, LevelFinishResultType::Lose);
    } else if (auto* banner = e.As<kit::BannerAdEvent>()) {
        // A loaded banner counts as shown. Banner events of other types are ignored.
        if (banner->type == kit::BannerAdEventType::Loaded)
            SendAdEvent(AdEventType::Banner, AdEventAction::Shown, "banner");
        else if (banner->type == kit::BannerAdEventType::Clicked)
            SendAdEvent(AdEventType::Banner, AdEventAction::Clicked, "banner");
    } else if (auto* skin = e.As<kit::SkinUnlockedEvent>()) {
        // These defaults apply when no lookup is set: the unlock is still sent, as "sword" with an
        // empty name.
        int32_t category = 1;
        std::string name;
        if (!m_skinLookup || !m_skinLookup(skin->skinIndex, category, name))
            engine::LogWarning("Analytics: skin {0} is not in the skin table; reported without its name",
                               skin->skinIndex);
        Parameters p;
        p.push_back(Param{"skin_type", std::string(category == 0 ? "trail" : "sword")});
        p.push_back(Param{"skin_name", name});
        p.push_back(Param{"unlock_type", skin->unlockSource});
        LogAppEvent("skin_unlock", p);
    } else if (auto* review = e.As<kit::Event_ReviewPrompt>()) {
        Parameters p;
        p.push_back(Param{"show_reason", std::string("new_player")});
        p.push_back(Param{"rate_result", review->rating});
        LogAppEvent("rate_us", p);
    }
}

}  // namespace game

/*
 * Boots the game and steers it from level to level. OnCreate claims the single instance, loads the
 * save and wires skins, currency displays, tracking and remote variables; OnStart sets up audio
 * and ads; OnUpdate waits for the start gate and then runs Create, which picks and builds the
 * first level. From there OnEvent drives the flow: a win updates the save, and the end screens
 * load the next level. The save record, the configuration copy and the command line's selection
 * are the state these steps share, and a play list made from that selection goes before saved
 * progress.
 */
#include "game/GameManager.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/services/Analytics.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/ads/GameInterstitial.h"
#include "game/analytics/TrackingManager.h"
#include "game/audio/AudioManager.h"
#include "game/level/LevelManager.h"
#include "game/remote/GameABTest.h"
#include "game/skins/GameSkins.h"
#include "game/stats/RunStats.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/RewardPopups.h"
#include "kit/ads/AdManager.h"
#include "kit/events/Events.h"
#include "kit/ui/CurrencyDisplayManager.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::GameManager);

namespace {
engine::Ref<GameManager> s_instance;
LevelSelection s_selection;
// The exit code of a command line that names what the content does not have.
constexpr int kBadArguments = 2;
// OnCreate and OnDestroy both walk this list, so what is added is also removed. A new branch in
// OnEvent needs its event id here too, or the event does not reach it.
const uint32_t kSubscriptions[] = {
    kit::EventId<kit::Event_LevelCompleted>(),
    kit::EventId<kit::Event_LoseScreenRetry>(),
    kit::EventId<kit::Event_WinScreenContinue>(),
    kit::EventId<kit::Event_CurrencyAdded>(),
    kit::EventId<kit::SkinUnlockedEvent>(),
    kit::EventId<kit::AdSdkInitEvent>(),
    kit::EventId<kit::Event_ABTestVariablesApplied>(),
};
}  // namespace

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    // The content key "m_data" fills m_dataAsset, not the member m_data, which is the working copy
    // OnCreate makes from that asset.
    t.Field("m_data", &GameManager::m_dataAsset)
        .Field("m_levelFunnels", &GameManager::m_levelFunnels)
        .Field("m_premiumLevels", &GameManager::m_premiumLevels)
        .Field("m_cameraStartup", &GameManager::m_cameraStartup)
        .Field("m_canvasDebugUI", &GameManager::m_canvasDebugUI)
        .Field("m_coinDisplayManager", &GameManager::m_coinDisplayManager)
        .Field("m_keyDisplayManager", &GameManager::m_keyDisplayManager);
}

void GameManager::SetLevelSelection(LevelSelection selection) {
    s_selection = std::move(selection);
}

GameManager* GameManager::Instance() {
    return s_instance.Get();
}

const GameManagerData& GameManager::Data() {
    if (GameManager* gm = Instance()) return gm->m_data;
    // Scenes without a game manager (the training ground, tests) still play with the authored tunables.
    // One attempt per set of content roots: a file that fails to load is reported once and the defaults
    // stand, instead of parsing (and logging) it again on every call, which is several times a frame.
    static std::shared_ptr<const GameManagerData> s_authored;
    static std::vector<std::filesystem::path> s_triedRoots;
    static bool s_tried = false;
    static const GameManagerData s_default;
    // A successful load is kept for good, even if the roots change later. After a failure, a
    // changed list of roots allows one more try.
    if (!s_authored && (!s_tried || s_triedRoots != engine::Assets::Roots())) {
        s_tried = true;
        s_triedRoots = engine::Assets::Roots();
        s_authored = engine::Assets::Load<GameManagerData>(kConfigId);
        if (!s_authored)
            engine::LogError("Game configuration \"{0}\" failed to load; using defaults", kConfigId);
    }
    return s_authored ? *s_authored : s_default;
}

LevelManager* GameManager::CurrentLevel() {
    return LevelManager::Instance();
}

std::string GameManager::GetCoinsText() {
    GameManager* gm = Instance();
    long long coins = gm ? static_cast<long long>(gm->m_saveDataManager.Data().m_coins) : 0;
    return engine::Format("{0:n0}", coins);
}

kit::CurrencyDisplayManager* GameManager::CoinDisplay() {
    GameManager* gm = Instance();
    return gm ? gm->m_coinDisplayManager.Get() : nullptr;
}

kit::CurrencyDisplayManager* GameManager::KeyDisplay() {
    GameManager* gm = Instance();
    return gm ? gm->m_keyDisplayManager.Get() : nullptr;
}

void GameManager::Vibrate(int hapticType) {
    GameManager* gm = Instance();
    if (!gm || !gm->m_saveDataManager.Data().m_settings.vibration) return;
    engine::Haptics::Play(static_cast<int32_t>(hapticType));
}

kit::SceneContentManager& GameManager::SceneContents() {
    auto* scm = GetComponent<kit::SceneContentManager>();
    if (!scm) scm = &GetGameObject().AddComponent<kit::SceneContentManager>();
    return *scm;
}

void GameManager::OnCreate() {
    // A second manager removes itself before m_isPrimary is set; its OnDestroy then returns at
    // once and leaves the first one's listeners and instance alone.
    if (s_instance && s_instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    m_isPrimary = true;
    s_instance.Reset(this);
    engine::Runtime::Current().Scenes().DontDestroyOnLoad(GetGameObject());
    engine::Time::SetTargetFrameRate(60);
    if (auto* debug = m_canvasDebugUI.Get()) debug->SetActive(false);
    // This is a copy, so the remote variables and the deadline correction below change this
    // manager's record and not the loaded asset. An empty asset reference keeps the defaults
    // without an error.
    if (auto data = m_dataAsset.Get())
        m_data = *data;
    else if (!m_dataAsset.Empty())
        engine::LogError("Game configuration \"{0}\" failed to load; using defaults", m_dataAsset.Id());
    m_premiumLevelContents.clear();
    for (auto& p : m_premiumLevels) m_premiumLevelContents.push_back(p.m_levelContent);
    PrepareSkinSave(m_saveDataManager);
    m_saveDataManager.Create();
    bool isNewInstall = false;
    // The record must be loaded before the code below reads it: the currency displays start from
    // its coin and key amounts, and isNewInstall decides the first write and what analytics is
    // told.
    m_saveDataManager.Load(isNewInstall);
    CreateSkinSystem(GetGameObject(), m_saveDataManager);
    // Reward popups and chests show a skin by its kind: a blade for swords, a streak for trails.
    RewardDisplay::s_skinIcon = [](int skinIndex) -> std::string {
        const kit::SkinSystem* skins = kit::SkinSystem::Instance();
        const kit::SkinData* row = skins ? skins->GetSkinData(skinIndex) : nullptr;
        if (!row) return {};
        return row->m_category == kit::SkinSystem::kCategorySword ? "ui/icons/weapon_sword" : "ui/icons/rays";
    };
    GameUIManager::s_nextSkinToUnlockViaProgress = [](float& progress, float& prevProgress, int levelStep) {
        const kit::SkinSystem* skins = kit::SkinSystem::Instance();
        return skins ? skins->GetNextSkinToUnlockViaProgress(progress, prevProgress, levelStep) : -1;
    };
    // Written at once, so the next launch finds a record and is not counted as another new install.
    if (isNewInstall) m_saveDataManager.Save();
    engine::services::AppMetrics::Start();
    engine::services::AnalyticsHost::Start(isNewInstall);
    if (!m_coinDisplayManager)
        m_coinDisplayManager.Reset(&GetGameObject().AddComponent<kit::CurrencyDisplayManager>());
    if (!m_keyDisplayManager)
        m_keyDisplayManager.Reset(&GetGameObject().AddComponent<kit::CurrencyDisplayManager>());
    m_coinDisplayManager->Create(m_saveDataManager.Data().m_coins, &m_saveDataManager);
    m_keyDisplayManager->Create(m_saveDataManager.Data().m_keys, &m_saveDataManager);
    Tracking().Create(m_saveDataManager, SceneContents());
    for (uint32_t id : kSubscriptions) kit::EventManager::AddListener(this, id);
    // Remote variables land in the pacing manager and the configuration record this manager owns.
    auto* ab = GetComponent<GameABTest>();
    if (!ab) ab = &GetGameObject().AddComponent<GameABTest>();
    GameAdTimeManager& pacing = AdTimes();
    // The targets are addresses inside the pacing component and m_data, so a remote value is
    // written straight into the fields the game reads. Assigning m_data as a whole after this
    // point would overwrite a funnel already received.
    GameRemoteVarTargets targets;
    targets.ad_inter = &pacing.ad_inter;
    targets.ad_banner = &pacing.ad_banner;
    targets.ad_reward = &pacing.ad_reward;
    targets.min_level_interstitial = &pacing.min_level_interstitial;
    targets.interstitial_timer = &pacing.interstitial_timer;
    targets.ad_reward_frequency = &pacing.ad_reward_frequency;
    targets.rv_inter_delay = &pacing.rv_inter_delay;
    targets.review_prompt_enabled = &pacing.review_prompt_enabled;
    targets.review_prompt_min_levels_completed = &pacing.review_prompt_min_levels_completed;
    targets.review_prompt_frequency = &pacing.review_prompt_frequency;
    targets.level_funnel = &m_data.m_remoteVars.level_funnel;
    ab->Create(targets);
    // A deadline that is not a positive number would wait forever or never; neither helps the player.
    float deadline = m_data.m_startGateDeadline;
    // NaN, infinity and negative values such as -3 become 5 in both the record and the local, so
    // StartGateOpen and the remote variables use the same deadline. Zero passes.
    if (!std::isfinite(deadline) || deadline < 0) {
        engine::LogError("m_startGateDeadline {0} is not a number of seconds; using 5", deadline);
        m_data.m_startGateDeadline = deadline = 5.0f;
    }
    // Kept above zero: a configured 0 reaches the remote variables as 0.000001.
    ab->m_readyDeadline = std::max(deadline, 1e-6f);
    m_startGateBegan = engine::Time::RealtimeSinceStartup();
}

bool GameManager::StartGateOpen() {
    // The remote variables give up on the service by themselves at the same deadline, with cached values.
    if (!m_remoteVariablesReceived) return false;
    if (m_adSdkInitialized) return true;
    double waited = engine::Time::RealtimeSinceStartup() - m_startGateBegan;
    // With a deadline of 5 and a start at 2.0 s, the clock at 6.9 gives a wait of 4.9 and the gate
    // stays shut; at 7.0 it opens. Create then sets m_isCreated and OnUpdate stops asking, so the
    // warning is logged once.
    if (waited < m_data.m_startGateDeadline) return false;
    engine::LogWarning("Advertising SDK not initialised after {0} s; starting without advertisements",
                       m_data.m_startGateDeadline);
    return true;
}

void GameManager::OnDestroy() {
    if (!m_isPrimary) return;
    GameInterstitial::Destroy();
    if (auto* skins = GetComponent<kit::SkinSystem>()) skins->Detach();
    for (uint32_t id : kSubscriptions) kit::EventManager::RemoveListener(this, id);
    if (s_instance.Get() == this) s_instance.Reset();
    // OnStart gave the audio manager a pointer to this component's save data, which dies with the
    // component, so the pointer is taken back here.
    if (auto* audio = AudioManager::Instance()) audio->Init(nullptr);
}

kit::AdManager& GameManager::Ads() {
    auto* ads = GetComponent<kit::AdManager>();
    if (!ads) {
        ads = &GetGameObject().AddComponent<kit::AdManager>();
        // The key is set only on a component made here; an AdManager already on the object keeps
        // its own.
        ads->m_sdkKey = m_data.m_adSdkKey;
    }
    return *ads;
}

GameAdTimeManager& GameManager::AdTimes() {
    auto* pacing = GetComponent<GameAdTimeManager>();
    if (!pacing) pacing = &GetGameObject().AddComponent<GameAdTimeManager>();
    pacing->UseSaveData(&m_saveDataManager);
    return *pacing;
}

TrackingManager& GameManager::Tracking() {
    auto* tracking = GetComponent<TrackingManager>();
    if (!tracking) tracking = &GetGameObject().AddComponent<TrackingManager>();
    return *tracking;
}

kit::UIManager* GameManager::UI() const {
    return m_uiManager.Get();
}

void GameManager::OnStart() {
    if (auto* audio = AudioManager::Instance()) audio->Init(&m_saveDataManager);
    AdTimes().Create(GameConstants::adIdRewarded);
    Ads().CreateOnStart({m_data.m_androidAdIdInterstitial, m_data.m_androidAdIdRV}, {false, true});
    // The SDK forgets nothing it was told, but it may start with its own default: give it the player's
    // answer at every start, not only when the consent window stores it.
    if (m_saveDataManager.HasSeenPrivacyPolicy())
        kit::AdManager::SetHasUserConsent(m_saveDataManager.HasUserConsentAdvertising());
}

void GameManager::OnUpdate() {
    if (!m_isCreated && StartGateOpen()) Create();
    kit::AdManager& ads = Ads();
    kit::UIManager* ui = m_uiManager.Get();
    // A UI manager not yet started may still open the consent window: nothing loads until it has said.
    // Without one there is no consent window to wait for.
    bool waitForUi = !ui && !m_isCreated && GetGameObject().GetComponentInChildren<kit::UIManager>(true);
    if (!waitForUi && (!ui || ui->IsPrivacyPolicyDone())) {
        ads.AllowLoadingAds();
        // This runs each frame once consent is settled, so the banner is hidden while the privacy
        // window is open and asked for again in the first frame after it closes.
        if (ui && ui->IsPrivacyPolicyWindowActive())
            ads.HideBanner(m_data.m_androidAdIdBanner);
        else
            ads.ShowBanner(m_data.m_androidAdIdBanner, kit::BannerAdPosition::Bottom);
    }
    // Events come last: a ready flag that OnEvent sets during this call is seen by the start gate
    // in the next update.
    kit::EventManager::Process(1.0f / 180.0f);
}

// A selected funnel goes before the remote variable. With three funnels, a selection of -1 and a
// remote value of 7 give funnel 0. With no funnels the result is also 0, which is then no valid
// index, so check for an empty list before using it.
int GameManager::CurrentFunnel() const {
    int count = static_cast<int>(m_levelFunnels.size());
    if (s_selection.funnel >= 0 && s_selection.funnel < count) return s_selection.funnel;
    int funnel = m_data.m_remoteVars.level_funnel;
    return funnel < 0 || funnel >= count ? 0 : funnel;
}

const std::vector<engine::AssetRef<engine::Template>>& GameManager::FunnelLevels() {
    int funnel = m_data.m_remoteVars.level_funnel;
    if (s_selection.funnel < 0 && (funnel < 0 || funnel >= static_cast<int>(m_levelFunnels.size())))
        engine::LogError("level_funnel {0} is outside the {1} level funnels; playing funnel 0", funnel,
                         static_cast<int>(m_levelFunnels.size()));
    static const std::vector<engine::AssetRef<engine::Template>> none;
    // The list is tested first because CurrentFunnel returns 0 even without funnels. The caller
    // gets a reference either way, if need be to the shared empty list.
    return m_levelFunnels.empty() ? none : m_levelFunnels[static_cast<size_t>(CurrentFunnel())].m_levels;
}

// Leaves firstLevel untouched when no level is chosen; Create passes -1 and then follows the save.
// For levels 3 and 5 it sets firstLevel to 3, makes the play list {3, 5} and points m_playListNext
// at the 5.
bool GameManager::ResolveSelection(int& firstLevel) {
    const LevelSelection& sel = s_selection;
    auto refuse = [](const std::string& why) {
        engine::LogError("{0}", why);
        engine::Runtime::Current().Quit(kBadArguments);
        return false;
    };
    int funnels = static_cast<int>(m_levelFunnels.size());
    if (sel.funnel >= funnels)
        return refuse(engine::Format("--funnel {0}: there are {1} level funnels (0 to {2})", sel.funnel,
                                     funnels, funnels - 1));
    if (!sel.Chosen()) return true;
    int count = sel.premium ? static_cast<int>(m_premiumLevelContents.size())
                            : static_cast<int>(FunnelLevels().size());
    const char* flag = sel.premium ? "--premium" : sel.startOnly ? "--level" : "--levels";
    std::string where =
        sel.premium ? std::string("premium levels") : engine::Format("levels in funnel {0}", CurrentFunnel());
    // Past this check the play list gets at least one entry, from the whole list or from
    // sel.levels, so front() below is valid.
    if (count == 0) return refuse(engine::Format("{0}: there are no {1}", flag, where));
    m_playList.clear();
    if (sel.all)
        for (int i = 0; i < count; ++i) m_playList.push_back(i);
    for (int i : sel.levels) {
        if (i >= count)
            return refuse(
                engine::Format("{0} {1}: there are {2} {3} (0 to {4})", flag, i, count, where, count - 1));
        m_playList.push_back(i);
    }
    firstLevel = m_playList.front();
    m_playListNext = 1;
    // The first level is already taken; with the list empty, AdvanceSelection returns false and
    // the end screens go on as usual.
    if (sel.startOnly) m_playList.clear();
    return true;
}

// For the play list {3, 5}, the first end screen loads 5 and moves m_playListNext to 2; the second
// finds nothing left and clears the list. True tells the caller that the next step is taken care
// of, false that it must load a level itself.
bool GameManager::AdvanceSelection() {
    if (m_playList.empty()) return false;
    // Each chosen level is played once: the end screen's button, continue or retry, goes to the next one.
    if (m_playListNext < m_playList.size()) {
        SceneContents().Load(m_playList[m_playListNext++]);
        return true;
    }
    m_playList.clear();
    if (!s_selection.endRunWhenDone) return false;
    engine::Runtime::Current().Quit(0);
    return true;
}

void GameManager::Create() {
    // Set before the early return below, so a refused selection is not tried again in the next
    // frame.
    m_isCreated = true;
    engine::services::AppBackend::Start();
    engine::services::Attribution::Start();
    auto& scm = SceneContents();
    scm.SetSceneContentsArray(FunnelLevels());
    auto& save = m_saveDataManager.Data();
    const int premiumCount = static_cast<int>(m_premiumLevelContents.size());
    int chosenLevel = -1;
    if (!ResolveSelection(chosenLevel)) return;
    // A level chosen on the command line skips this check, as the saved index does not pick the
    // first level then. With three premium levels, indices 0 to 2 pass and a saved 3 is reset to
    // -1.
    if (chosenLevel < 0 && save.m_premiumLevelIndex >= premiumCount) {
        // A build without that premium level would load nothing at all: resume the regular list instead.
        engine::LogWarning(
            "Saved premium level {0} is not among the {1} premium levels; playing regular level {2}",
            save.m_premiumLevelIndex, premiumCount, save.m_levelIndex);
        save.m_premiumLevelIndex = -1;
    }
    if (chosenLevel >= 0 && s_selection.premium) {
        m_directPremium = true;
        scm.SetSceneContentsArray(m_premiumLevelContents);
        scm.Init(chosenLevel, false);
    } else if (chosenLevel >= 0) {
        scm.Init(chosenLevel, false);
    } else if (save.m_premiumLevelIndex >= 0) {
        // The mark and the list are set without a load, because Init starts the level right after;
        // EnterPremiumLevel would load it as well.
        EnterPremiumLevelWithoutLoad(save.m_premiumLevelIndex);
        scm.Init(save.m_premiumLevelIndex, false);
    } else {
        scm.Init(save.m_levelIndex, false);
    }
    if (auto* cam = m_cameraStartup.Get()) cam->SetActive(false);
    if (auto* ui = GetGameObject().GetComponentInChildren<kit::UIManager>(true)) {
        // Set only here, so UI() is null until Create has run; OnUpdate uses that null to tell a
        // UI not yet started from a running one.
        m_uiManager.Reset(ui);
        ui->Init(&m_saveDataManager, nullptr, kit::LayerValue(kit::UILayer::MessageBox),
                 kit::LayerValue(kit::UILayer::PopupWindow), kit::LayerValue(kit::UILayer::BlackBackground));
    }
    GameInterstitial::Create();
    RunStats& stats = RunStats::Get();
    stats.firstLevelFrame = engine::Time::FrameCount();
    stats.firstLevelSeconds = engine::Time::RealtimeSinceStartup();
}

bool GameManager::SwitchLevel(int funnel, int level, bool premium) {
    // All checks come before the first change, so false leaves the state as it was. The funnel
    // must be valid even for a premium level.
    if (funnel < 0 || funnel >= FunnelCount() || level < 0) return false;
    int count = premium ? static_cast<int>(m_premiumLevelContents.size())
                        : static_cast<int>(m_levelFunnels[static_cast<size_t>(funnel)].m_levels.size());
    if (level >= count) return false;
    m_playList.clear();
    // Set before FunnelLevels is called below, which reads the selection to find its list.
    s_selection.funnel = funnel;
    m_directPremium = premium;
    SceneContents().SetSceneContentsArray(premium ? m_premiumLevelContents : FunnelLevels());
    SceneContents().Load(level);
    return true;
}

void GameManager::EnterPremiumLevelWithoutLoad(int i) {
    // Marks the save in memory; it is written with the next Save call. The index is not checked
    // here, so pass one within the premium list.
    m_saveDataManager.Data().m_premiumLevelIndex = i;
    SceneContents().SetSceneContentsArray(m_premiumLevelContents);
}

void GameManager::EnterPremiumLevel(int i) {
    EnterPremiumLevelWithoutLoad(i);
    SceneContents().Load(i);
}

bool GameManager::IsInPremiumLevel() {
    return m_directPremium || m_saveDataManager.Data().m_premiumLevelIndex >= 0;
}

void GameManager::ExitPremiumLevel() {
    // Both premium marks are cleared, and the regular list goes in before the load because
    // m_levelIndex counts within the funnel's levels.
    m_directPremium = false;
    m_saveDataManager.Data().m_premiumLevelIndex = -1;
    SceneContents().SetSceneContentsArray(FunnelLevels());
    SceneContents().Load(m_saveDataManager.Data().m_levelIndex);
}

void GameManager::RestartLevel() {
    SceneContents().Load(SceneContents().CurrentSceneIndex());
}

bool GameManager::IsTutorialActive(const std::string& id, int& tutorialIndex) {
    tutorialIndex = m_data.GetTutorialIndex(id);
    if (tutorialIndex < 0) return false;
    const TutorialObjData& t = m_data.m_tutorialObjDatas[static_cast<size_t>(tutorialIndex)];
    auto& save = m_saveDataManager.Data();
    for (int done : save.m_completedTutorials)
        if (done == tutorialIndex) return false;
    // With minCompletedLevels at 3, two completed levels answer false and three answer true,
    // unless the tutorial is disabled.
    return !t.m_disabled && save.m_numCompletedLevels >= t.minCompletedLevels;
}

void GameManager::CompleteTutorialIfActive(const std::string& id) {
    int index;
    if (!IsTutorialActive(id, index)) return;
    m_saveDataManager.Data().CompleteTutorial(index);
    m_saveDataManager.Save();
}

void GameManager::OnLevelCompleted(int levelIndex) {
    auto& save = m_saveDataManager.Data();
    // At least 1, so an empty scene list cannot cause a division by zero.
    int n = std::max(1, SceneContents().SceneCount());
    // Worked out from the count before this win, ahead of the tracking call. With 10 levels and a
    // count of 19 the loop is 1.
    save.m_levelLoop = save.m_levelCount / n;
    kit::Event_LevelCompleted completed;
    completed.levelIndex = levelIndex;
    Tracking().OnLevelCompleted(completed);
    CountUp(save.m_levelCount);
    if (!IsInPremiumLevel()) {
        // With 10 levels, winning index 9 makes the completed count at least 10 and wraps
        // m_levelIndex to 0. The max keeps a replayed earlier level from lowering the count. A
        // premium win skips this block, so regular progress stays where it was.
        save.m_numCompletedLevels = std::max(save.m_numCompletedLevels, levelIndex + 1);
        save.m_levelIndex = (levelIndex + 1) % n;
        save.m_levelLoop = save.m_levelCount / n;
    }
    if (LevelManager* level = LevelManager::Instance()) m_saveDataManager.AddKeys(level->m_collectedKeys, 0);
    m_saveDataManager.Save();
}

void GameManager::OnEvent(const kit::BaseEvent& e) {
    if (auto* won = e.As<kit::Event_LevelCompleted>()) {
        OnLevelCompleted(won->levelIndex);
    } else if (e.As<kit::Event_WinScreenContinue>()) {
        // OnLevelCompleted has already moved m_levelIndex on after a regular win, so loading it
        // plays the next level. A running play list goes first, then the way out of a premium
        // level.
        if (!AdvanceSelection()) {
            if (IsInPremiumLevel())
                ExitPremiumLevel();
            else
                SceneContents().Load(m_saveDataManager.Data().m_levelIndex);
        }
        AdTimes().ShowReviewPromptIfAllowed();
    } else if (e.As<kit::Event_LoseScreenRetry>()) {
        if (!AdvanceSelection()) RestartLevel();
    } else if (auto* added = e.As<kit::Event_CurrencyAdded>()) {
        kit::CurrencyDisplayManager* display = added->currencyType == kit::CurrencyType::Coin  ? CoinDisplay()
                                               : added->currencyType == kit::CurrencyType::Key ? KeyDisplay()
                                                                                               : nullptr;
        if (display) display->OnCurrencyAdded(added->data);
    } else if (e.As<kit::SkinUnlockedEvent>()) {
        Vibrate(m_data.m_vibrationSkinUnlocked);
    } else if (e.As<kit::AdSdkInitEvent>()) {
        m_adSdkInitialized = true;
    } else if (e.As<kit::Event_ABTestVariablesApplied>()) {
        m_remoteVariablesReceived = true;
    }
}

}  // namespace game

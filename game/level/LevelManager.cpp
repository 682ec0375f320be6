#include "game/level/LevelManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/stats/RunStats.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::LevelManager);
ENGINE_REGISTER_ENUM(game::LevelState,
                     {{"Invalid", 0}, {"WaitingToStart", 1}, {"UserInput", 2}, {"Lost", 3}, {"Win", 4}});
ENGINE_REGISTER_ENUM(game::ELevelDifficulty, {{"Easy", 0}, {"Normal", 1}, {"Hard", 2}});
ENGINE_REGISTER_ENUM(game::ELevelIcon, {{"Normal", -1}, {"Bonus", 0}, {"Boss", 1}});

namespace {
engine::Ref<LevelManager> s_instance;
void PlaySound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlaySound(name);
}
}  // namespace

LevelManager* LevelManager::Instance() {
    return s_instance.Get();
}

engine::Signal<>& LevelManager::OnGameplayStart() {
    static engine::Signal<> s;
    return s;
}

void LevelManager::Reflect(engine::TypeBuilder<LevelManager>& t) {
    t.Base<kit::SceneContentRoot>()
        .Field("m_difficulty", &LevelManager::m_difficulty)
        .Field("m_levelIcon", &LevelManager::m_levelIcon)
        .Field("m_floatingRVTime", &LevelManager::m_floatingRVTime)
        .Field("m_tapToStart", &LevelManager::m_tapToStart)
        .Field("m_weaponOptions", &LevelManager::m_weaponOptions)
        .Field("m_weaponOptionsFree", &LevelManager::m_weaponOptionsFree)
        .Field("m_winKillCount", &LevelManager::m_winKillCount);
}

void LevelManager::OnCreate() {
    s_instance.Reset(this);
}

void LevelManager::OnStart() {
    ApplyRenderSettings();
    // Every level starts with the sword unless the weapon offer changes it before play.
    if (GameManager* gm = GameManager::Instance())
        gm->SaveData().Data().m_equippedWeaponType = WeaponType::Sword;
    // Bosses arrive with the enemies; until then no level has one.
    m_hasBoss = false;
    ChangeState(LevelState::WaitingToStart);
    const GameManagerData& data = GameManager::Data();
    bool premium = GameManager::Instance() && GameManager::Instance()->IsInPremiumLevel();
    m_collectedCoins += premium ? data.GetCoinRewardPremiumLvl() : data.m_coinsOnWin;
    m_winDuration = m_hasBoss ? data.m_winDelayInBossLevels : 0.0f;
}

void LevelManager::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

void LevelManager::ChangeState(LevelState newState) {
    if (newState == m_state) return;
    m_stateTimer.Stop();
    switch (newState) {
        case LevelState::UserInput:
            OnGameplayStart().Emit();
            break;
        case LevelState::Lost:
            m_stateTimer.Start(m_lostDuration);
            PlaySound("lost");
            break;
        case LevelState::Win:
            m_stateTimer.Start(m_winDuration);
            PlaySound("won");
            break;
        default:
            break;
    }
    m_state = newState;
}

void LevelManager::StartGameplay() {
    if (m_state == LevelState::WaitingToStart) ChangeState(LevelState::UserInput);
}

void LevelManager::Lose() {
    if (m_state != LevelState::Win) ChangeState(LevelState::Lost);
}

bool LevelManager::SkipLevel() {
    if (m_state != LevelState::WaitingToStart && m_state != LevelState::UserInput) return false;
    ChangeState(LevelState::Win);
    return true;
}

void LevelManager::RevivePlayer() {
    if (m_state != LevelState::Lost) return;
    ChangeState(LevelState::UserInput);
    // Obstacles near the player would kill it again at once.
    std::vector<engine::GameObject*> obstacles;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        if (&o != &GetGameObject() && o.ActiveInHierarchy() && o.CompareTag("Obstacle"))
            obstacles.push_back(&o);
        for (engine::Transform* c : o.GetTransform().Children()) walk(c->GetGameObject());
    };
    walk(GetGameObject());
    for (auto* o : obstacles) engine::Destroy(*o);
}

void LevelManager::OnEnemyDied(float slowMotionDuration, int32_t slowMotionType, bool cameraFovZoom) {
    m_killCount += 1;
    m_timeLastEnemyDeath = engine::Time::UnscaledTime();
    m_lastEnemySlowMotionDuration = slowMotionDuration;
    m_lastEnemySlowMotionType = slowMotionType;
    m_cameraFovZoomEnabledLastEnemyDeath = cameraFovZoom;
}

bool LevelManager::CameraFovZoomEnabled() const {
    if (engine::Time::UnscaledTime() - m_timeLastEnemyDeath < m_lastEnemySlowMotionDuration)
        return m_cameraFovZoomEnabledLastEnemyDeath;
    return true;
}

bool LevelManager::SlowMotionWanted(int32_t& index) const {
    index = -1;
    bool wanted = false;
    if (engine::Time::UnscaledTime() - m_timeLastEnemyDeath < m_lastEnemySlowMotionDuration) {
        wanted = true;
        index = m_lastEnemySlowMotionType;
    }
    return wanted;
}

void LevelManager::QueueResult(bool won) {
    int index = GameManager::Instance() ? GameManager::Instance()->SceneContents().CurrentSceneIndex() : 0;
    RunStats::Get().levels.push_back({index, won ? "won" : "lost"});
    if (won) {
        auto e = std::make_unique<kit::Event_LevelCompleted>();
        e->levelIndex = index;
        kit::EventManager::QueueEvent(std::move(e));
    } else {
        auto e = std::make_unique<kit::Event_LevelFailed>();
        e->levelIndex = index;
        kit::EventManager::QueueEvent(std::move(e));
    }
}

void LevelManager::OnUpdate() {
    m_stateTimer.UpdateUnscaled();
    switch (m_state) {
        case LevelState::Win:
            if (m_stateTimer.Elapsed()) {
                m_stateTimer.Stop();
                QueueResult(true);
            }
            break;
        case LevelState::Lost:
            if (m_stateTimer.Elapsed()) {
                m_stateTimer.Stop();
                QueueResult(false);
            }
            break;
        case LevelState::UserInput:
            if (m_winKillCount > 0 && m_killCount >= m_winKillCount) ChangeState(LevelState::Win);
            break;
        default:
            break;
    }
}

}  // namespace game

/*
 * Takes one level from load to result as a small state machine: waiting, play, then lost or won.
 * Start-up subscribes to enemy deaths and player hits; the per-frame update then decides slow
 * motion, tests the win and loss rules during play, and reports the result once the end timer has
 * run. State changes go through one method, which stops that timer, so leaving an end state early
 * drops its result. The code that ends a level and the code that records it share the reason text,
 * so the order in which it is written matters.
 */
#include "game/level/LevelManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/ads/GameInterstitial.h"
#include "game/audio/AudioManager.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyMovement.h"
#include "game/level/CameraTarget.h"
#include "game/player/Player.h"
#include "game/slicing/SlicingConfig.h"
#include "game/stats/RunStats.h"
#include "game/time/NoSlowMotionZone.h"
#include "game/time/SlowMotionEnabler.h"
#include "game/time/SlowMotionTrigger.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/spline/Spline3DMovement.h"
#include "kit/time/TimeScaleManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::LevelManager);
ENGINE_REGISTER_ENUM(game::LevelState,
                     {{"Invalid", 0}, {"WaitingToStart", 1}, {"UserInput", 2}, {"Lost", 3}, {"Win", 4}});
ENGINE_REGISTER_ENUM(game::ELevelDifficulty, {{"Easy", 0}, {"Normal", 1}, {"Hard", 2}});
ENGINE_REGISTER_ENUM(game::ELevelIcon, {{"Normal", -1}, {"Bonus", 0}, {"Boss", 1}});

namespace {
engine::Ref<LevelManager> s_instance;
// Whether `a` comes before `b` in a depth-first walk of their common tree.
bool EarlierInTree(const engine::Transform& a, const engine::Transform& b) {
    // The path lists sibling indexes from below the root down to the object, collected upwards and
    // then reversed. Compared as vectors, {0,2} comes before {1}, and a parent {1} before its
    // child {1,0}, which is depth-first order.
    auto path = [](const engine::Transform& t) {
        std::vector<int> out;
        for (const engine::Transform* p = &t; p->Parent(); p = p->Parent())
            out.push_back(p->GetSiblingIndex());
        std::reverse(out.begin(), out.end());
        return out;
    };
    return path(a) < path(b);
}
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
    m_player.Reset(GetGameObject().GetComponentInChildren<Player>(true));
    // The triggers are gathered once, inactive ones included; later slow-motion checks walk this
    // list, so a trigger added under the level afterwards is not seen.
    std::vector<SlowMotionTrigger*> triggers;
    GetGameObject().GetComponentsInChildren(triggers, true);
    m_slowMoTriggers.clear();
    for (SlowMotionTrigger* t : triggers) m_slowMoTriggers.emplace_back(*t);
}

void LevelManager::OnStart() {
    ApplyRenderSettings();
    // Every level starts with the sword unless the weapon offer changes it before play.
    if (GameManager* gm = GameManager::Instance())
        gm->SaveData().Data().m_equippedWeaponType = WeaponType::Sword;
    // Remembered before play, because a level whose bosses are all dead looks the same as one that
    // had none. OnUpdate needs the difference for the boss win.
    m_hasBoss = AnyBossLeft();
    m_startFrame = engine::Time::FrameCount();
    m_startUnscaledTime = engine::Time::UnscaledTime();
    m_playerHitConnection = Player::OnPlayerGetHit().Connect([this] { ++m_hitsTaken; });
    m_timeScaleMin = engine::Time::TimeScale();
    ChangeState(LevelState::WaitingToStart);
    const GameManagerData& data = GameManager::Data();
    bool premium = GameManager::Instance() && GameManager::Instance()->IsInPremiumLevel();
    m_collectedCoins += premium ? data.GetCoinRewardPremiumLvl() : data.m_coinsOnWin;
    m_enemyDiedConnection = Enemy::OnEnemyDied().Connect([this](Enemy& enemy) { OnEnemyDied(enemy); });
    m_winDuration = m_hasBoss ? data.m_winDelayInBossLevels : 0.0f;
    // A level's content has loaded: the level-start interstitial gets its one chance. The game screen
    // flow takes this call over once it listens for the loaded content itself.
    GameInterstitial::ShowNowOrNever("inter_level_start");
}

void LevelManager::OnDestroy() {
    m_enemyDiedConnection.Disconnect();
    m_playerHitConnection.Disconnect();
    // A newer level may already hold the slot, and must not lose it when the old one goes.
    if (s_instance.Get() == this) s_instance.Reset();
}

// The one place here that changes m_state. Entering the current state again does nothing, so a
// second loss neither restarts the timer nor replays the sound. m_state is written last: listeners
// to OnGameplayStart and the player calls made here still see the previous state.
void LevelManager::ChangeState(LevelState newState) {
    if (newState == m_state) return;
    // A revive during Lost must not let the old loss be reported later.
    m_stateTimer.Stop();
    Player* player = m_player.Get();
    switch (newState) {
        case LevelState::WaitingToStart:
            if (player) player->SetGameplayEnabled(false);
            break;
        case LevelState::UserInput:
            OnGameplayStart().Emit();
            if (player) {
                player->SetGameplayEnabled(true);
                // In a tap-to-start level the ride begins here; elsewhere Player::OnSliced starts
                // it at the first cut. After a death this call has no effect, since the player is
                // not yet alive again, and Player::Revive restores the speed.
                if (m_tapToStart) player->SetToDefaultSpeedOrGreater();
            }
            break;
        case LevelState::Lost:
            // The default reason for a loss. A caller with another reason has to write it after
            // ChangeState, or it is overwritten here. Win sets none, so its callers supply one.
            m_resultReason = "health";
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

// Counts as a win and goes through the normal win path, delay and sound included. Returns false
// once the level has ended or before OnStart has run.
bool LevelManager::SkipLevel() {
    if (m_state != LevelState::WaitingToStart && m_state != LevelState::UserInput) return false;
    m_resultReason = "skipped";
    ChangeState(LevelState::Win);
    return true;
}

// Order matters: play resumes first, which also stops the timer of the loss, then enemies within
// range and the obstacles are cleared, and only then does the player come back to life, so nothing
// removed here can hit it.
void LevelManager::RevivePlayer() {
    if (m_state != LevelState::Lost) return;
    ChangeState(LevelState::UserInput);
    // Obstacles near the player would kill it again at once.
    std::vector<engine::GameObject*> obstacles;
    // Collects active objects tagged Obstacle at any depth and distance, leaving out the level
    // root. Destroying waits until the walk is done, so the child lists are not changed while they
    // are being read.
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        if (&o != &GetGameObject() && o.ActiveInHierarchy() && o.CompareTag("Obstacle"))
            obstacles.push_back(&o);
        for (engine::Transform* c : o.GetTransform().Children()) walk(c->GetGameObject());
    };
    for (Enemy* enemy : GetEnemiesInPlayerRange(GameManager::Data().m_reviveMaxRangeToKillEnemies))
        enemy->Remove(RemoveCause::Revive);
    walk(GetGameObject());
    for (auto* o : obstacles) engine::Destroy(*o);
    if (Player* player = m_player.Get()) player->Revive();
}

void LevelManager::OnEnemyDied(float slowMotionDuration, int32_t slowMotionType, bool cameraFovZoom) {
    m_killCount += 1;
    // Unscaled, so the slow motion this kill asks for cannot stretch its own window. A kill at 10
    // s with a duration of 0.5 asks for it until 10.5 s; a later kill replaces the window, even
    // with a shorter one.
    m_timeLastEnemyDeath = engine::Time::UnscaledTime();
    m_lastEnemySlowMotionDuration = slowMotionDuration;
    m_lastEnemySlowMotionType = slowMotionType;
    m_cameraFovZoomEnabledLastEnemyDeath = cameraFovZoom;
}

void LevelManager::OnEnemyDied(Enemy& enemy) {
    OnEnemyDied(enemy.m_slowMotionDurationAfterDeath, static_cast<int32_t>(enemy.m_slowMotionTypeAfterDeath),
                enemy.m_cameraFovZoomAfterDeath);
}

std::vector<Enemy*> LevelManager::GetEnemiesInPlayerRange(float maxDistance) const {
    std::vector<Enemy*> out;
    const Player* player = m_player.Get();
    if (!player) return out;
    engine::Vec3 p = player->GetTransform().Position();
    for (Enemy* e : GetGameObject().GetComponentsInChildren<Enemy>()) {
        if (e->State == EnemyState::Removed) continue;
        engine::Vec3 d = e->GetTransform().Position() - p;
        if (glm::dot(d, d) < maxDistance * maxDistance) out.push_back(e);
    }
    return out;
}

bool LevelManager::AnyBossLeft() const {
    m_enemyScratch.clear();
    GetGameObject().GetComponentsInChildren(m_enemyScratch);
    bool any = false;
    for (const Enemy* e : m_enemyScratch) any = any || e->m_type == EnemyType::Boss;
    m_enemyScratch.clear();
    return any;
}

bool LevelManager::CameraFovZoomEnabled() const {
    if (engine::Time::UnscaledTime() - m_timeLastEnemyDeath < m_lastEnemySlowMotionDuration)
        return m_cameraFovZoomEnabledLastEnemyDeath;
    return true;
}

bool LevelManager::IsPlayerInAnySlowMotionTrigger(int32_t& slowMotionIndex) const {
    return SlowMotionTrigger::FirstHoldingPlayer(m_slowMoTriggers, slowMotionIndex);
}

bool LevelManager::IsAnySlowMotionEnablerInPlayerRange(int32_t& slowMotionIndex) const {
    const Player* player = m_player.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (!player || !camera) return false;
    return SlowMotionEnabler::FirstInPlayerRange(GetGameObject(), player->GetTransform().Position(),
                                                 &camera->GetTransform(), SlicingData(), slowMotionIndex);
}

bool LevelManager::IsPlayerInNoSlowMotionZone() const {
    return NoSlowMotionZone::AnyHoldsPlayer(GetGameObject());
}

CameraTarget* LevelManager::GetClosestCameraTarget(engine::Vec3 position, engine::Vec3 fallbackDir) const {
    const engine::Transform& root = GetGameObject().GetTransform();
    engine::Vec3 ahead = engine::SafeNormalize(fallbackDir);
    CameraTarget* best = nullptr;
    float bestD2 = 0;
    for (CameraTarget* t : CameraTarget::Live()) {
        if (!t->GetTransform().IsChildOf(root)) continue;
        engine::Vec3 to = t->GetTransform().Position() - position;
        float d2 = glm::dot(to, to);
        if (glm::dot(engine::SafeNormalize(to), ahead) <= 0) continue;
        // A maximum range of zero means no limit: its square is below the smallest positive float.
        // With a range of 10 a target at distance 10 fails, since 100 >= 100.
        bool unlimited = t->m_maxRange * t->m_maxRange < std::numeric_limits<float>::denorm_min();
        if (!unlimited && d2 >= t->m_maxRange * t->m_maxRange) continue;
        // The list is in switch-on order; a tie goes to the earlier one in the tree, so the pick is stable.
        if (!best || d2 < bestD2 ||
            (d2 == bestD2 && EarlierInTree(t->GetTransform(), best->GetTransform()))) {
            best = t;
            bestD2 = d2;
        }
    }
    return best;
}

bool LevelManager::SlowMotionWanted(int32_t& index) const {
    index = -1;
    bool wanted = IsPlayerInAnySlowMotionTrigger(index);
    if (!wanted) wanted = IsAnySlowMotionEnablerInPlayerRange(index);
    if (engine::Time::UnscaledTime() - m_timeLastEnemyDeath < m_lastEnemySlowMotionDuration) {
        wanted = true;
        index = m_lastEnemySlowMotionType;
    }
    return wanted;
}

// Writes the run record and queues one event, which announces the end to its listeners;
// Player::OnEvent reacts to the completed one. It relies on m_resultReason being set by then.
// Without a game manager the level index and funnel fall back to 0.
void LevelManager::QueueResult(bool won) {
    GameManager* gm = GameManager::Instance();
    int index = gm ? gm->SceneContents().CurrentSceneIndex() : 0;
    LevelRecord record;
    record.index = index;
    record.funnel = gm ? gm->CurrentFunnel() : 0;
    record.premium = gm && gm->IsInPremiumLevel();
    record.hitsTaken = m_hitsTaken;
    record.durationS = engine::Time::UnscaledTime() - m_startUnscaledTime;
    record.result = won ? "won" : "lost";
    record.reason = m_resultReason;
    record.frames = engine::Time::FrameCount() - m_startFrame;
    if (const Player* player = m_player.Get())
        if (const auto* move = player->m_splineMovement.Get()) record.progress = move->m_progress;
    record.timeScaleMin = m_timeScaleMin;
    record.kills = m_killCount;
    record.coins = m_collectedCoins;
    record.keys = m_collectedKeys;
    RunStats::Get().levels.push_back(std::move(record));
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

// Called from OnUpdate while a kill target is unmet. Example: target 5, three kills, player at the
// end. The first call sees 3 differ from the remembered 0 and restarts the wait; later calls add
// time until 3 seconds have passed, and the level is lost. Another kill or an approaching enemy
// starts the wait again from zero.
void LevelManager::CheckKillTargetMissed() {
    const Player* player = m_player.Get();
    if (!player || !player->HasReachedEnd()) {
        m_endWaitTime = 0;
        return;
    }
    // Standing at the end, the player can still meet the target on enemies that come for it; once none
    // has come and nothing was killed for a while, nothing more can happen: the run is lost.
    if (m_killCount != m_endWaitKills || AnyEnemyComingForPlayer()) {
        m_endWaitKills = m_killCount;
        m_endWaitTime = 0;
        return;
    }
    m_endWaitTime += engine::Time::UnscaledDeltaTime();
    if (m_endWaitTime < kKillTargetEndWait) return;
    ChangeState(LevelState::Lost);
    // Written after the change of state, which has just set health as the reason.
    m_resultReason = "kill_target_missed";
}

bool LevelManager::AnyEnemyComingForPlayer() const {
    const Player* player = m_player.Get();
    if (!player) return false;
    engine::Vec3 p = player->GetTransform().Position();
    m_enemyScratch.clear();
    GetGameObject().GetComponentsInChildren(m_enemyScratch);
    bool any = false;
    for (const Enemy* e : m_enemyScratch) {
        const auto* move = e->GetComponent<EnemyMovement>();
        // An enemy without an enabled movement component is not walking towards the player, so it
        // does not keep the level waiting.
        if (e->State == EnemyState::Removed || e->IsBeingRemoved() || !move || !move->Enabled()) continue;
        engine::Vec3 d = e->GetTransform().Position() - p;
        float range = move->RangeToMove();
        any = any || glm::dot(d, d) < range * range;
    }
    m_enemyScratch.clear();
    return any;
}

void LevelManager::OnUpdate() {
    m_stateTimer.UpdateUnscaled();
    m_timeScaleMin = std::min(m_timeScaleMin, engine::Time::TimeScale());

    int32_t slowMotionIndex = -1;
    bool on = SlowMotionWanted(slowMotionIndex);
    const Player* player = m_player.Get();
    if (player && player->GetSpeed() < 0) on = false;
    if (on && IsPlayerInNoSlowMotionZone()) on = false;
    // The arbiter holds the last request; with no kind asked for, the first curve stands in.
    kit::TimeScaleManager::SetSlowMotionEnabled(on, on ? slowMotionIndex : 0);

    switch (m_state) {
        case LevelState::Win:
            if (m_stateTimer.Elapsed()) {
                // Stopped first so that the result is queued once, although the state stays Win in
                // later frames.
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
            // With no kill target, reaching the end wins, even if a boss is still alive. With a
            // target the end alone is not enough.
            if (player && player->HasReachedEnd() && m_winKillCount == 0) {
                m_resultReason = "path_end";
                ChangeState(LevelState::Win);
            }
            // The branches below test the state again because the path-end win above may just have
            // changed it; without that, a second cause would replace the reason.
            if (m_winKillCount > 0 && m_killCount >= m_winKillCount) {
                m_resultReason = "kill_target";
                ChangeState(LevelState::Win);
            } else if (m_state == LevelState::UserInput && m_winKillCount == 0 && m_hasBoss &&
                       !AnyBossLeft()) {
                m_resultReason = "bosses";
                ChangeState(LevelState::Win);
            } else if (m_state == LevelState::UserInput && m_winKillCount > 0) {
                CheckKillTargetMissed();
            }
            break;
        default:
            break;
    }
}

}  // namespace game

#pragma once
// Runs one level from its creation to its result: waiting, play, then a win or a loss, reported on the bus.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/math/Math.h"
#include "game/config/GameManagerData.h"
#include "kit/content/SceneContentRoot.h"
#include "kit/time/Timer.h"

namespace game {

enum class LevelState : int32_t { Invalid = 0, WaitingToStart = 1, UserInput = 2, Lost = 3, Win = 4 };
enum class ELevelDifficulty : int32_t { Easy = 0, Normal = 1, Hard = 2 };
enum class ELevelIcon : int32_t { Normal = -1, Bonus = 0, Boss = 1 };

class CameraTarget;
class Enemy;
class Player;
class SlowMotionTrigger;

class LevelManager : public kit::SceneContentRoot {
  public:
    /// The level manager created last.
    static LevelManager* Instance();
    /// Raised each time the state becomes UserInput.
    static engine::Signal<>& OnGameplayStart();

    ELevelDifficulty m_difficulty = ELevelDifficulty::Normal;
    ELevelIcon m_levelIcon = ELevelIcon::Normal;
    float m_floatingRVTime = -1;
    bool m_tapToStart = false;
    std::vector<WeaponOption> m_weaponOptions;
    bool m_weaponOptionsFree = false;
    int32_t m_winKillCount = 0;

    static constexpr float m_lostDuration = 0;
    float m_winDuration = 0;
    int32_t m_collectedCoins = 0;
    int32_t m_collectedKeys = 0;
    int32_t m_killCount = 0;
    LevelState m_state = LevelState::Invalid;
    bool m_hasBoss = false;
    kit::Timer m_stateTimer;
    float m_timeLastEnemyDeath = 0;
    float m_lastEnemySlowMotionDuration = 0;
    int32_t m_lastEnemySlowMotionType = 0;
    bool m_cameraFovZoomEnabledLastEnemyDeath = false;
    engine::Ref<Player> m_player;
    std::vector<engine::Ref<SlowMotionTrigger>> m_slowMoTriggers;
    /// Why the level ended (see LevelRecord::reason); empty while it runs.
    std::string m_resultReason;
    /// The lowest time scale seen since the first frame, and the frame it started on.
    float m_timeScaleMin = 1;
    int64_t m_startFrame = 0;
    float m_startUnscaledTime = 0;
    int32_t m_hitsTaken = 0;

    void ChangeState(LevelState newState);
    void StartGameplay();
    bool IsGameplay() const { return m_state == LevelState::UserInput; }
    void Lose();
    bool SkipLevel();
    void RevivePlayer();
    /// A kill: counts it and asks for the enemy's slow motion for its duration.
    void OnEnemyDied(float slowMotionDuration, int32_t slowMotionType, bool cameraFovZoom);
    /// The handler of Enemy::OnEnemyDied, subscribed from the first frame to destruction.
    void OnEnemyDied(Enemy& enemy);
    /// Every active enemy below the level, not removed, nearer to the player than `maxDistance`.
    std::vector<Enemy*> GetEnemiesInPlayerRange(float maxDistance) const;
    /// Whether an active boss is left below the level. Uses kept scratch: no allocation once warmed.
    bool AnyBossLeft() const;
    bool CameraFovZoomEnabled() const;
    /// Whether slow motion is wanted this frame and of which kind: a trigger holding the player, else an
    /// enabler near it, overridden by a recent kill. It does not apply the no-slow-motion rules.
    bool SlowMotionWanted(int32_t& index) const;
    bool IsPlayerInAnySlowMotionTrigger(int32_t& slowMotionIndex) const;
    bool IsAnySlowMotionEnablerInPlayerRange(int32_t& slowMotionIndex) const;
    bool IsPlayerInNoSlowMotionZone() const;
    /// The nearest enabled camera target ahead of `position` (positive dot with `fallbackDir`) within its
    /// range; ties keep the earlier one in tree order.
    CameraTarget* GetClosestCameraTarget(engine::Vec3 position, engine::Vec3 fallbackDir) const;

    /// Unscaled seconds a player at the path's end waits, with no kill and no enemy coming, before a
    /// level with a kill target it has not met is lost.
    static constexpr float kKillTargetEndWait = 3;

    static void Reflect(engine::TypeBuilder<LevelManager>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void QueueResult(bool won);
    void CheckKillTargetMissed();
    /// Whether a live enemy that walks is within its moving range of the player (coming or attacking).
    bool AnyEnemyComingForPlayer() const;

    engine::Connection m_enemyDiedConnection, m_playerHitConnection;
    mutable std::vector<Enemy*> m_enemyScratch;
    float m_endWaitTime = 0;
    int32_t m_endWaitKills = 0;
};

}  // namespace game

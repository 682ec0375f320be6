/*
 * Turns enemy deaths into replacements, worked off one at a time. The death handler only counts,
 * leaving the instancing to OnUpdate, which runs the delay while deaths wait and then calls Spawn.
 * Spawn takes one from the remaining count and one from the queue.
 */
#include "game/enemy/EnemySpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/audio/AudioManager.h"
#include "game/enemy/Enemy.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::EnemySpawner);

void EnemySpawner::OnEnable() {
    if (!m_listening) return;
    m_diedConnection = Enemy::OnEnemyDied().Connect([this](Enemy&) { m_queueCount += 1; });
}

void EnemySpawner::OnDisable() {
    m_diedConnection.Disconnect();
}

void EnemySpawner::OnUpdate() {
    m_timer.UpdateUnscaled();
    // One timer serves the whole queue, so deaths that come together are replaced one delay apart,
    // not all at once.
    if (m_queueCount > 0 && m_timer.State() == kit::TimerState::Disabled) m_timer.Start(m_delay);
    if (m_timer.Elapsed()) {
        m_timer.Stop();
        Spawn();
    }
}

void EnemySpawner::Spawn() {
    if (m_maxSpawnCount == 0) {
        m_queueCount = 0;  // spent: no timer runs for replacements that never come
        return;
    }
    m_maxSpawnCount -= 1;
    // Spawn is public and may be called with nothing queued; the queue must not go below 0.
    m_queueCount = m_queueCount > 0 ? m_queueCount - 1 : 0;
    LevelManager* level = LevelManager::Instance();
    Transform* root = level ? &level->GetTransform() : nullptr;
    Transform& t = GetTransform();
    if (auto tmpl = m_enemyTemplate.Get())
        Instantiate(*tmpl, t.Position(), t.Rotation(), root);
    else
        LogError("EnemySpawner '{0}' has no enemy template", GetGameObject().Name());
    const GameManagerData& data = SlicingData();
    if (!data.m_enemySpawnParticle.Empty())
        Instantiate(data.m_enemySpawnParticle, t.Position(), t.Rotation(), root);
    if (auto* audio = AudioManager::Instance()) audio->PlaySound("enemy_spawn");
}

}  // namespace game

#pragma once
// Replaces dead enemies: every death in the level queues a replacement, made from m_enemyTemplate at the
// spawner m_delay unscaled seconds later, until m_maxSpawnCount runs out (a negative count never does).
// Main thread; deaths may be announced from the physics step.
#include <cstdint>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "kit/time/Timer.h"

namespace game {

class EnemySpawner : public engine::Component {
  public:
    engine::AssetRef<engine::Template> m_enemyTemplate;
    int32_t m_maxSpawnCount = 1;
    float m_delay = 0;
    bool m_listening = true;
    kit::Timer m_timer;
    /// Deaths waiting for a replacement.
    int32_t m_queueCount = 0;

    static void Reflect(engine::TypeBuilder<EnemySpawner>& t) {
        t.Field("m_enemyTemplate", &EnemySpawner::m_enemyTemplate)
            .Field("m_maxSpawnCount", &EnemySpawner::m_maxSpawnCount)
            .Field("m_delay", &EnemySpawner::m_delay)
            .Field("m_listening", &EnemySpawner::m_listening);
    }

    /// One replacement now, if the count allows it.
    void Spawn();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    engine::Connection m_diedConnection;
};

}  // namespace game

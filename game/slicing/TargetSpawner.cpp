#include "game/slicing/TargetSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::TargetSpawner);
ENGINE_REGISTER_COMPONENT(game::TrainingGround);

void TargetSpawner::Reflect(engine::TypeBuilder<TargetSpawner>& t) {
    t.Field("m_template", &TargetSpawner::m_template).Field("m_respawnDelay", &TargetSpawner::m_respawnDelay);
}

engine::GameObject* TargetSpawner::Spawn() {
    // The template's own pose is relative to the spawner, so a target may stand tilted or scaled.
    engine::GameObject* target = engine::Instantiate(m_template, &GetTransform());
    if (!target)
        engine::LogError("Target spawner '{0}' cannot spawn '{1}'", GetGameObject().Name(), m_template.Id());
    m_current.Reset(target);
    return target;
}

void TargetSpawner::OnStart() {
    Spawn();
}

void TargetSpawner::OnUpdate() {
    engine::GameObject* target = m_current.Get();
    if (target && !target->IsDestroyRequested() &&
        target->GetTransform().Position().y < SlicingData().m_killY) {
        engine::Destroy(*target);
        target = nullptr;
    }
    bool gone = !target || target->IsDestroyRequested();
    if (!gone) return;
    if (m_timer.State() == kit::TimerState::Disabled) m_timer.Start(m_respawnDelay);
    m_timer.UpdateUnscaled();
    if (m_timer.Elapsed()) {
        m_timer.Stop();
        // A template that cannot be built is reported once per delay, not every frame.
        Spawn();
    }
}

void TrainingGround::OnUpdate() {
    LevelManager* level = LevelManager::Instance();
    if (level && level->m_state == LevelState::WaitingToStart) level->StartGameplay();
}

}  // namespace game

/*
 * Fires a shot as a coroutine that waits before each projectile. SpawnProjectiles raises
 * IsSpawningProjectiles and starts SpawnRoutine, which asks ChooseTemplate once and uses that
 * template for the whole parameter list. ChooseTemplate also raises m_stopShoot when a non-looping
 * spawner has run out, and the routine then skips its projectiles.
 */
#include "game/projectiles/ProjectileSpawner.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "game/audio/AudioManager.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/Projectile.h"
#include "game/slicing/SlicingConfig.h"

ENGINE_REGISTER_ENUM(game::ProjectileSpawnerType, {{"InOrder", 0}, {"Random", 1}});

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::ProjectileSpawner);

void ProjectileSpawner::Reflect(TypeBuilder<ProjectileSpawner>& t) {
    t.Field("m_type", &ProjectileSpawner::m_type)
        .Field("m_projectileTemplate", &ProjectileSpawner::m_projectileTemplate)
        .Field("m_projectileTemplates", &ProjectileSpawner::m_projectileTemplates)
        .Field("m_loop", &ProjectileSpawner::m_loop)
        .Field("m_projectileSpawnTrans", &ProjectileSpawner::m_projectileSpawnTrans)
        .Field("m_particleMuzzleFlash", &ProjectileSpawner::m_particleMuzzleFlash)
        .Field("m_gunAnimator", &ProjectileSpawner::m_gunAnimator)
        .Field("m_shootSoundId", &ProjectileSpawner::m_shootSoundId);
}

Vec3 ProjectileSpawner::SpawnPosition() const {
    const GameObject* at = m_projectileSpawnTrans.Get();
    return (at ? at : &GetGameObject())->GetTransform().Position();
}

// The list wins over the single template whenever it has entries. The returned pointer refers to a
// member, so it holds only while the list is not changed.
const AssetRef<Template>* ProjectileSpawner::ChooseTemplate() {
    if (m_projectileTemplates.empty()) return m_projectileTemplate.Empty() ? nullptr : &m_projectileTemplate;
    const int count = static_cast<int>(m_projectileTemplates.size());
    // Random picks ignore m_loop and leave the in-order index alone.
    if (m_type == ProjectileSpawnerType::Random)
        return &m_projectileTemplates[static_cast<size_t>(Random::Range(0, count))];
    int index = m_lastSpawnedIdx + 1;
    // The stop comes on the call after the last template. With three templates and m_loop off,
    // calls give 0, 1 and 2; the fourth reaches 3, raises m_stopShoot and wraps to 0, and
    // SpawnRoutine discards that choice.
    if (!m_loop && index >= count) m_stopShoot = true;
    if (index >= count) index = 0;
    m_lastSpawnedIdx = index;
    return &m_projectileTemplates[static_cast<size_t>(index)];
}

void ProjectileSpawner::SpawnProjectiles(std::vector<ProjectileParam> paramArray) {
    IsSpawningProjectiles = true;
    StartRoutine(SpawnRoutine(std::move(paramArray)));
}

// The parameters are taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first wait.
Routine ProjectileSpawner::SpawnRoutine(std::vector<ProjectileParam> paramArray) {
    const AssetRef<Template>* choice = ChooseTemplate();
    // Holding the shared pointer keeps the template alive across the waits, and the pointer into
    // the member list is not used after this.
    std::shared_ptr<const Template> tmpl = choice ? choice->Get() : nullptr;
    // Running out is a normal end for a non-looping spawner, so only a template that is really
    // absent is logged.
    if (!tmpl && !m_stopShoot)
        LogWarning("Projectile spawner '{0}' has no projectile template", GetGameObject().Name());
    for (const ProjectileParam& param : paramArray) {
        // Tested before the wait: if m_stopShoot is raised during one, that projectile still
        // appears and the rest are skipped.
        if (m_stopShoot || !tmpl) continue;
        co_await WaitSeconds{SlicingData().m_projectileSpawnDelay};
        LevelManager* level = LevelManager::Instance();
        // The spawn position is read after the wait, so a moving spawner fires from where it is
        // now.
        GameObject& shot =
            Instantiate(*tmpl, SpawnPosition(), Quat(1, 0, 0, 0), level ? &level->GetTransform() : nullptr);
        if (auto* projectile = shot.GetComponent<Projectile>())
            projectile->Create(param);
        else
            LogWarning("Projectile template '{0}' has no Projectile", tmpl->Id());
        // Sound, flash and trigger are each optional and play for every object spawned, even one
        // without a Projectile.
        if (auto* audio = AudioManager::Instance()) audio->PlaySound(m_shootSoundId);
        if (ParticleSystem* flash = m_particleMuzzleFlash.Get()) flash->Play();
        if (Animator* gun = m_gunAnimator.Get()) gun->SetTrigger("shoot");
    }
    IsSpawningProjectiles = false;
}

}  // namespace game

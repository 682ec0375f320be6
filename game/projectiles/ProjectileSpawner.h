#pragma once
// Spawns the projectiles of one shot, one after another (m_projectileSpawnDelay of scaled time before each,
// the first included), at the spawn point under the level's root, each with the shot sound, the muzzle
// flash and the gun's "shoot" trigger. The template is chosen once per shot: the single one, a random one,
// or the next in order; a non-looping in-order spawner fires each of its templates once and then stops
// for good. A routine of this component: it stops with it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "game/projectiles/ProjectileTypes.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

class ProjectileSpawner : public engine::Component {
  public:
    ProjectileSpawnerType m_type = ProjectileSpawnerType::InOrder;
    engine::AssetRef<engine::Template> m_projectileTemplate;
    std::vector<engine::AssetRef<engine::Template>> m_projectileTemplates;
    bool m_loop = true;
    /// Where projectiles appear; the spawner's own object when unset.
    engine::Ref<engine::GameObject> m_projectileSpawnTrans;
    engine::Ref<engine::ParticleSystem> m_particleMuzzleFlash;
    engine::Ref<engine::Animator> m_gunAnimator;
    std::string m_shootSoundId = "enemy_shoot";
    bool m_stopShoot = false;
    bool IsSpawningProjectiles = false;
    int32_t m_lastSpawnedIdx = -1;

    void SpawnProjectiles(std::vector<ProjectileParam> paramArray);
    engine::Vec3 SpawnPosition() const;
    /// The template for the next shot (advancing the in-order index); null when there is none.
    const engine::AssetRef<engine::Template>* ChooseTemplate();

    static void Reflect(engine::TypeBuilder<ProjectileSpawner>& t);

  private:
    engine::Routine SpawnRoutine(std::vector<ProjectileParam> paramArray);
};

}  // namespace game

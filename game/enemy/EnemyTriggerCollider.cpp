#include "game/enemy/EnemyTriggerCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/HealthComponent.h"
#include "game/projectiles/Projectile.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::EnemyTriggerCollider);

void EnemyTriggerCollider::OnCreate() {
    m_enemy.Reset(GetGameObject().GetComponentInParent<Enemy>());
    if (Enemy* enemy = m_enemy.Get()) m_health.Reset(enemy->GetComponent<HealthComponent>());
}

void EnemyTriggerCollider::OnTriggerEnter(Collider& other) {
    Enemy* enemy = m_enemy.Get();
    if (!enemy || enemy->State == EnemyState::Removed) return;
    GameObject& otherObj = other.GetGameObject();
    int layer = otherObj.Layer();
    if (m_killOnSwordCollision && layer == Layers::NameToLayer("Sword")) {
        Vec3 blade = otherObj.GetTransform().Position();
        // Looked up before the removal: the ragdoll leaves the enemy when it falls.
        Rigidbody* limb = enemy->GetClosestRigidbody(blade);
        enemy->Remove(RemoveCause::KillTrigger);
        if (limb) enemy->PushRagdollOnFall(*limb, SlicingData().m_swordRagdollForce);
        return;
    }
    if (layer == Layers::NameToLayer("Projectile_Player") ||
        layer == Layers::NameToLayer("Projectile_Reflected")) {
        // The projectile is the body the collider belongs to, or the collider's own object.
        Rigidbody* body = other.AttachedRigidbody();
        GameObject& projectileObj = body ? body->GetGameObject() : otherObj;
        if (projectileObj.IsDestroyRequested()) return;  // already spent on something else this frame
        Projectile* projectile = projectileObj.GetComponent<Projectile>();
        // A spent projectile lingers for its effects; it has hit once already.
        if (projectile && projectile->IsSpent()) return;
        Transform& t = projectileObj.GetTransform();
        enemy->TakeDamageAndSliceOnDeath(t.Up(), t.Position(), t.Forward());
        if (projectile)
            projectile->DestroySuccess();
        else
            Destroy(projectileObj);
    }
}

}  // namespace game

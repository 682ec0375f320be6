/*
 * Decides every frame whether the player is in sword range and passes the answer to the animator
 * and, if asked, to the enemy's movement. Both are looked up once in OnCreate and either may be
 * absent.
 */
#include "game/enemy/EnemySwordAttack.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/enemy/EnemyMovement.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::EnemySwordAttack);

void EnemySwordAttack::Reflect(TypeBuilder<EnemySwordAttack>& t) {
    t.Field("m_startAttackRange", &EnemySwordAttack::m_startAttackRange)
        .Field("m_stopMovementOnAttack", &EnemySwordAttack::m_stopMovementOnAttack);
}

void EnemySwordAttack::OnCreate() {
    m_animator.Reset(GetGameObject().GetComponentInChildren<Animator>(true));
    m_movement.Reset(GetComponent<EnemyMovement>());
}

void EnemySwordAttack::OnUpdate() {
    LevelManager* level = LevelManager::Instance();
    const Player* player = level ? level->m_player.Get() : nullptr;
    // Cleared first, so losing the player or the level also ends the swing.
    IsAttacking = false;
    if (player) {
        Vec3 d = player->GetTransform().Position() - GetTransform().Position();
        // Squares are compared to spare a root: a range of 7 means a squared distance below 49.
        IsAttacking = glm::dot(d, d) < m_startAttackRange * m_startAttackRange;
    }
    if (Animator* animator = m_animator.Get()) animator->SetBool("sword_attack", IsAttacking);
    // Written every frame while the option is on, so a value set elsewhere does not last; with it
    // off, the flag is left alone.
    if (m_stopMovementOnAttack)
        if (EnemyMovement* movement = m_movement.Get()) movement->IsMovementEnabled = !IsAttacking;
}

}  // namespace game

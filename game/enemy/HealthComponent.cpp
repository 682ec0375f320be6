/*
 * Keeps hit points and plays out a hit. TakeDamage lowers the health, then refreshes the number,
 * spawns the particle, sets the animator trigger and last of all raises the death event. OnCreate
 * has to come before the first hit, since it sets the starting health and finds the text and
 * animator that were not assigned.
 */
#include "game/enemy/HealthComponent.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/level/LevelManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::HealthComponent);

void HealthComponent::Reflect(engine::TypeBuilder<HealthComponent>& t) {
    t.Field("m_maxHealth", &HealthComponent::m_maxHealth)
        .Field("m_displayInHUD", &HealthComponent::m_displayInHUD)
        .Field("m_lifeDisplay", &HealthComponent::m_lifeDisplay)
        .Field("m_takeDamageParticleTemplate", &HealthComponent::m_takeDamageParticleTemplate)
        .Field("m_takeDamageParticleSpawnPoint", &HealthComponent::m_takeDamageParticleSpawnPoint)
        .Field("m_animator", &HealthComponent::m_animator);
}

void HealthComponent::OnCreate() {
    // m_health is not a reflected field; content sets only the maximum.
    m_health = m_maxHealth;
    if (!m_lifeDisplay) m_lifeDisplay.Reset(GetGameObject().GetComponentInChildren<engine::Text>(true));
    if (!m_animator) m_animator.Reset(GetComponent<engine::Animator>());
    if (auto* text = m_lifeDisplay.Get()) text->SetText(std::to_string(m_health));
}

void HealthComponent::TakeDamage(int damage) {
    m_health -= damage;
    if (auto* text = m_lifeDisplay.Get()) {
        // The health may be below 0 until the end of this method, so the text clamps it on its
        // own.
        text->SetText(std::to_string(m_health < 0 ? 0 : m_health));
        engine::GameObject& go = text->GetGameObject();
        engine::Tweens::Kill(go, true);  // a running punch would leave the text grown
        engine::TweenPunchScale(go, engine::Vec3(m_lifeDisplayPunchScaleFactor), m_lifeDisplayPunchDuration,
                                10, 1.0f)
            .SetUpdate(true);
    }
    if (!m_takeDamageParticleTemplate.Empty()) {
        engine::Transform* at = m_takeDamageParticleSpawnPoint
                                    ? &m_takeDamageParticleSpawnPoint->GetTransform()
                                    : &GetTransform();
        // The effect is parented to the level, not to this object, so it does not go when the
        // object does.
        LevelManager* level = LevelManager::Instance();
        engine::Instantiate(m_takeDamageParticleTemplate, at->Position(), at->Rotation(),
                            level ? &level->GetTransform() : nullptr);
    }
    if (auto* animator = m_animator.Get()) animator->SetTrigger("damage");
    if (m_health <= 0) {
        // Clamped before the event, because IsDead() tests for exactly 0: a hit of 3 on 1 point
        // leaves -2, and listeners would find the object not dead.
        m_health = 0;
        OnDeathEvent.Emit();
    }
}

}  // namespace game

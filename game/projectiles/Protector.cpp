/*
 * Answers a strike in two stages. If the striker is on the Sword layer and m_disableInput is set,
 * the sword loses its input and may be pushed back; the spark, sound, vibration and animation then
 * follow for any striker. Calls are not limited here, so each one plays the feedback again.
 */
#include "game/projectiles/Protector.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/sword/Sword.h"
#include "game/sword/SwordInputEnabler.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::Protector);

void Protector::OnCreate() {
    // An animator set in the data wins over the one on this object.
    if (!l_animator) l_animator.Reset(GetComponent<Animator>());
}

void Protector::HandleCollision(GameObject& other, Vec3 contactPos) {
    const GameManagerData& data = SlicingData();
    // The knockback sits inside this branch, so m_knockbackSword has no effect while
    // m_disableInput is off.
    if (other.Layer() == Layers::NameToLayer("Sword") && m_disableInput) {
        Sword* sword = other.GetComponentInParent<Sword>();
        if (sword) {
            if (auto* handler = other.GetComponent<SwordCollisionHandler>()) handler->SetEnabled(false);
            sword->m_inputEnabled = false;
            // Replaces the sword's current delta: the sideways part becomes zero and the
            // configured value goes into y.
            if (m_knockbackSword) sword->m_mouseDelta = Vec2(0, data.m_swordInputSpeedOnBlockedHit);
            if (auto* enabler = sword->GetComponent<SwordInputEnabler>())
                enabler->EnableInput(data.m_timeReenableSwordInput);
            else
                sword->m_inputEnabled = true;  // nothing would give it back
        }
    }
    if (auto tmpl = m_objToSpawnOnSwordHit.Empty() ? nullptr : m_objToSpawnOnSwordHit.Get()) {
        LevelManager* level = LevelManager::Instance();
        // The effect keeps its template's own rotation and is not turned to the direction of the
        // strike.
        Instantiate(*tmpl, contactPos, tmpl->Root().rotation, level ? &level->GetTransform() : nullptr);
    }
    if (auto* audio = AudioManager::Instance()) audio->PlaySound("hit_protector");
    GameManager::Vibrate(data.m_vibrationHitBlocked);
    if (Animator* animator = l_animator.Get()) animator->SetTrigger("blocked");
}

}  // namespace game

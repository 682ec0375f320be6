/*
 * Turns the first contact with the player or the blade into one pickup. OnTriggerEnter filters
 * contacts through IsCollector and the m_destroyed latch, then Collect credits the level, emits
 * the matching signal and starts the effects. The object leaves at once, or after its split
 * animation, whose last event calls DestroySelf.
 */
#include "game/collectables/Collectable.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiEvent.h"
#include "game/audio/AudioManager.h"
#include "game/level/CameraTarget.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/time/SlowMotionEnabler.h"
#include "kit/time/TimeScaleManager.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::Collectable);
ENGINE_REGISTER_METHOD(game::Collectable, DestroySelf);
ENGINE_REGISTER_ENUM(kit::CurrencyType, {{"Coin", 0}, {"Key", 1}, {"ThrowingKnifeAmmo", 2}});

// One signal shared by all pickups and built on first use; it carries no amount.
Signal<>& Collectable::OnCoinCollected() {
    static Signal<> s;
    return s;
}

Signal<>& Collectable::OnKeyCollected() {
    static Signal<> s;
    return s;
}

void Collectable::Reflect(TypeBuilder<Collectable>& t) {
    t.Field("m_currencyType", &Collectable::m_currencyType)
        .Field("m_amount", &Collectable::m_amount)
        .Field("m_particleOnColelct", &Collectable::m_particleOnColelct)
        .Field("m_soundID", &Collectable::m_soundID)
        .Field("m_slowMotionOnCollect", &Collectable::m_slowMotionOnCollect);
}

bool Collectable::IsCollector(const Collider& other) {
    const GameObject& o = other.GetGameObject();
    // The layer is tested on the touching object itself, but the player is searched for up through
    // the parents, so a collider on a child of the player counts too.
    return o.Layer() == Layers::NameToLayer("Sword") || o.GetComponentInParent<Player>() != nullptr;
}

void Collectable::OnTriggerEnter(Collider& other) {
    if (m_destroyed || !IsCollector(other)) return;
    Collect();
}

void Collectable::Collect() {
    // Set before the effects, because the object can outlive this call while it splits: blade and
    // body both touching a pickup worth 1 add 1, not 2.
    m_destroyed = true;
    LevelManager* level = LevelManager::Instance();
    switch (m_currencyType) {
        case kit::CurrencyType::Key:
            // Credited before the signal, so a listener that reads the level sees the new total.
            if (level) level->m_collectedKeys += m_amount;
            OnKeyCollected().Emit();
            break;
        case kit::CurrencyType::Coin:
            if (level) level->m_collectedCoins += m_amount;
            OnCoinCollected().Emit();
            break;
        case kit::CurrencyType::ThrowingKnifeAmmo:
            break;
    }
    if (m_slowMotionOnCollect) kit::TimeScaleManager::StartSlowMotion(false, 0);
    GameObject& go = GetGameObject();
    if (auto* enabler = go.GetComponent<SlowMotionEnabler>()) Destroy(*enabler);
    if (auto* target = go.GetComponentInChildren<CameraTarget>()) target->SetEnabled(false);
    if (GameObject* particles = m_particleOnColelct.Get()) particles->SetActive(true);
    if (!m_soundID.empty())
        if (auto* audio = AudioManager::Instance()) audio->PlaySound(m_soundID);
    // The animation ends with DestroySelf; without one there is nothing to wait for.
    Animator* animator = go.GetComponentInChildren<Animator>();
    // A disabled animator would not reach the closing event, so it counts as none.
    if (animator && animator->Enabled())
        animator->SetTrigger("split");
    else
        DestroySelf();
}

void Collectable::DestroySelf() {
    Destroy(GetGameObject());
}

}  // namespace game

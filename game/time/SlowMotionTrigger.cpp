/*
 * Remembers the player's object while it is inside the volume and reports the kind of the first
 * trigger in a list that holds one. Entering sets the stored reference, leaving or switching the
 * trigger off clears it, and the static query only reads it.
 */
#include "game/time/SlowMotionTrigger.h"

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SlowMotionTrigger);
ENGINE_REGISTER_ENUM(game::SlowMotionType, {{"Slow", 0}, {"Slower", 1}, {"Slowest", 2}});

bool SlowMotionTrigger::FirstHoldingPlayer(const std::vector<engine::Ref<SlowMotionTrigger>>& triggers,
                                           int32_t& index) {
    for (const auto& ref : triggers) {
        const SlowMotionTrigger* trigger = ref.Get();
        if (trigger && trigger->IsCollidingWithPlayer()) {
            index = static_cast<int32_t>(trigger->m_type);
            return true;
        }
    }
    return false;
}

void SlowMotionTrigger::OnDisable() {
    // No exit reaches a switched-off trigger: forget the player until the next enter.
    m_player.Reset();
}

void SlowMotionTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    // The layer is read from the collider's own object, not from its parents.
    if (object.Layer() == engine::Layers::NameToLayer("Player")) m_player.Reset(&object);
}

void SlowMotionTrigger::OnTriggerExit(engine::Collider& other) {
    // Only the stored object's exit clears the reference; any other object may leave without
    // effect.
    if (m_player.Get() == &other.GetGameObject()) m_player.Reset();
}

}  // namespace game

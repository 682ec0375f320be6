#include "game/time/NoSlowMotionZone.h"

#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::NoSlowMotionZone);

engine::GameObject* NoSlowMotionZone::PlayerOf(engine::Collider& collider) {
    // The player's colliders may sit on children of the object that is the player.
    for (engine::Transform* t = &collider.GetTransform(); t; t = t->Parent())
        if (t->GetGameObject().CompareTag("Player")) return &t->GetGameObject();
    return nullptr;
}

bool NoSlowMotionZone::AnyHoldsPlayer(const engine::GameObject& root) {
    // Asked every frame: one list kept at its working size (main thread only).
    static std::vector<NoSlowMotionZone*> s_zones;
    s_zones.clear();
    root.GetComponentsInChildren(s_zones);
    for (const NoSlowMotionZone* zone : s_zones)
        if (zone->m_player) return true;
    return false;
}

void NoSlowMotionZone::OnDisable() {
    // No exit reaches a switched-off zone: forget the player, and learn it afresh from the enter that comes
    // when the zone is back on with the player inside.
    m_player.Reset();
}

void NoSlowMotionZone::OnTriggerEnter(engine::Collider& other) {
    if (engine::GameObject* player = PlayerOf(other)) m_player.Reset(player);
}

void NoSlowMotionZone::OnTriggerExit(engine::Collider& other) {
    engine::GameObject* player = PlayerOf(other);
    if (player && m_player.Get() == player) m_player.Reset();
}

}  // namespace game

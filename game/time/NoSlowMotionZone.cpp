#include "game/time/NoSlowMotionZone.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::NoSlowMotionZone);

namespace {
// Enabled zones on active objects: asked every frame, and the level is too big to walk for them.
std::vector<NoSlowMotionZone*>& Live() {
    static std::vector<NoSlowMotionZone*> s_live;
    return s_live;
}
}  // namespace

engine::GameObject* NoSlowMotionZone::PlayerOf(engine::Collider& collider) {
    // The player's colliders may sit on children of the object that is the player.
    for (engine::Transform* t = &collider.GetTransform(); t; t = t->Parent())
        if (t->GetGameObject().CompareTag("Player")) return &t->GetGameObject();
    return nullptr;
}

bool NoSlowMotionZone::AnyHoldsPlayer(const engine::GameObject& root) {
    for (const NoSlowMotionZone* zone : Live())
        if (zone->m_player && zone->GetTransform().IsChildOf(root.GetTransform())) return true;
    return false;
}

void NoSlowMotionZone::OnEnable() {
    Live().push_back(this);
}

void NoSlowMotionZone::OnDestroy() {
    std::erase(Live(), this);
}

void NoSlowMotionZone::OnDisable() {
    // No exit reaches a switched-off zone: forget the player, and learn it afresh from the enter that comes
    // when the zone is back on with the player inside.
    m_player.Reset();
    std::erase(Live(), this);
}

void NoSlowMotionZone::OnTriggerEnter(engine::Collider& other) {
    if (engine::GameObject* player = PlayerOf(other)) m_player.Reset(player);
}

void NoSlowMotionZone::OnTriggerExit(engine::Collider& other) {
    engine::GameObject* player = PlayerOf(other);
    if (player && m_player.Get() == player) m_player.Reset();
}

}  // namespace game

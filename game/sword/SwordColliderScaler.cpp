/*
 * Takes each collider's local scale once at the start, then derives the current scale from it
 * every frame, so a change of weapon shows on the next update.
 */
#include "game/sword/SwordColliderScaler.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SwordColliderScaler);

void SwordColliderScaler::Reflect(engine::TypeBuilder<SwordColliderScaler>& t) {
    t.Field("m_colliders", &SwordColliderScaler::m_colliders);
}

void SwordColliderScaler::OnStart() {
    m_originalScales.clear();
    // An empty entry still gets a placeholder, keeping both lists aligned by index.
    for (auto& c : m_colliders)
        m_originalScales.push_back(c ? c->GetTransform().LocalScale() : engine::Vec3(1));
}

void SwordColliderScaler::OnUpdate() {
    float scale = EquippedWeaponData().colliderScale;
    if (scale <= 0) return;
    for (size_t i = 0; i < m_colliders.size() && i < m_originalScales.size(); ++i) {
        engine::Collider* c = m_colliders[i].Get();
        if (!c) continue;
        // Starting from the original avoids compounding: z = 2 at scale 1.5 stays 3.
        engine::Vec3 s = m_originalScales[i];
        // Only the length axis grows.
        c->GetTransform().SetLocalScale(engine::Vec3(s.x, s.y, s.z * scale));
    }
}

}  // namespace game

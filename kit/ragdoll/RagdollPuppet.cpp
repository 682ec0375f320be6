#include "kit/ragdoll/RagdollPuppet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"

ENGINE_REGISTER_COMPONENT(kit::RagdollPuppet);

namespace kit {

std::vector<engine::Rigidbody*> RagdollPuppet::Rigidbodies() const {
    return GetGameObject().GetComponentsInChildren<engine::Rigidbody>();
}

void RagdollPuppet::Kill() {
    if (m_dead) return;
    m_dead = true;
    engine::Animator* animator = m_animator.Get();
    if (!animator) animator = GetGameObject().GetComponentInChildren<engine::Animator>();
    if (animator) animator->SetEnabled(false);
    int layer = engine::Layers::NameToLayer(m_deadLayer);
    for (engine::Rigidbody* body : Rigidbodies()) {
        if (layer >= 0) body->GetGameObject().SetLayer(layer);
        body->SetKinematic(false);
    }
}

}  // namespace kit

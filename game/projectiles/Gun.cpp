/*
 * Each frame hands the parent's forward direction to the SmoothLookAt found at creation. Without
 * that component or a parent, the update does nothing.
 */
#include "game/projectiles/Gun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/camera/SmoothLookAt.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::Gun);

void Gun::OnCreate() {
    m_lookAt.Reset(GetComponent<kit::SmoothLookAt>());
    if (!m_lookAt) engine::LogWarning("Gun '{0}' has no SmoothLookAt beside it", GetGameObject().Name());
}

void Gun::OnUpdate() {
    kit::SmoothLookAt* lookAt = m_lookAt.Get();
    const engine::Transform* parent = GetTransform().Parent();
    if (lookAt && parent) lookAt->m_targetDir = parent->Forward();
}

}  // namespace game

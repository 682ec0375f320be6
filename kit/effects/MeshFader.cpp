/*
 * Waits each frame for the body to sleep, then hands over to a routine that fades the renderer and
 * destroys the object.
 */
#include "kit/effects/MeshFader.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::MeshFader);

void MeshFader::OnUpdate() {
    if (fadeOut) return;
    auto* body = GetComponent<engine::Rigidbody>();
    if (body && !body->IsSleeping()) return;
    // Set before the routine starts, so later updates return early and a second fade cannot begin.
    fadeOut = true;
    StartRoutine(Fade());
}

engine::Routine MeshFader::Fade() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    engine::Color tint = renderer ? renderer->m_color : engine::Color::White();
    if (renderer) {
        // An opaque material ignores alpha; the piece blends through its own copies, the shared ones stay.
        size_t count = std::max<size_t>(1, renderer->m_materials.size());
        for (size_t i = 0; i < count; ++i)
            if (renderer->GetMaterial(i) && !renderer->GetMaterial(i)->IsTransparent())
                renderer->MaterialInstance(i)->blend = engine::BlendMode::Alpha;
    }
    for (float t = 0; t < kFadeDuration; t += engine::Time::DeltaTime()) {
        // Scales the alpha the piece started with: after 0.5 of 2 seconds, 75% of it remains.
        if (renderer)
            renderer->m_color = engine::Color(tint.r, tint.g, tint.b, tint.a * (1.0f - t / kFadeDuration));
        co_await engine::WaitFrame{};
    }
    // The loop ends without drawing t = kFadeDuration, so the last step to zero is made here.
    if (renderer) renderer->m_color.a = 0;
    engine::Destroy(GetGameObject());
}

}  // namespace kit

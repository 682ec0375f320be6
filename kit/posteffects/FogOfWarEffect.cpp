/*
 * Draws the camera's picture through a fog material fed with the lights near the view. Each
 * OnRenderImage call first runs UpdateMaterial, which gathers the markers afresh, projects them
 * and uploads the arrays, and then blits. OnStart supplies the material unless one was already
 * set.
 */
#include "kit/posteffects/FogOfWarEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "kit/posteffects/FogOfWarLightSource.h"

namespace kit {

using namespace engine;

ENGINE_REGISTER_COMPONENT(kit::FogOfWarEffect);
ENGINE_REGISTER_COMPONENT(kit::FogOfWarLightSource);

void FogOfWarEffect::OnStart() {
    if (m_material) return;
    // Without a shader the effect would draw the picture with the lit mesh shader; it copies it instead.
    if (!m_shader) {
        LogError("FogOfWarEffect on '{0}' has no shader: the picture is copied unchanged",
                 GetGameObject().Name());
        return;
    }
    m_material = CreateMaterial(m_shader);
}

void FogOfWarEffect::UpdateMaterial() {
    // Cleared on every call, so a light that left the view does not linger in its slot.
    m_lightPositions.fill(Vec4(0));
    m_lightColors.fill(Vec4(0));
    Camera* cam = Camera::Main();
    Scene* scene = GetGameObject().GetScene();
    int used = 0;
    if (cam && scene) {
        m_sources.clear();
        scene->FindObjectsOfType(m_sources);
        // With the default range of 0.25 the limits are -0.25 and 1.25, both exclusive: a marker
        // at x = 1.2 counts, one at 1.3 does not.
        float lo = -m_CullingViewportRange, hi = 1.0f + m_CullingViewportRange;
        for (FogOfWarLightSource* s : m_sources) {
            if (used == MAX_LIGHT_SOURCES) break;
            Vec3 v = cam->WorldToViewportPoint(s->GetTransform().Position());
            // Behind the camera the projection mirrors a light into the view; such a light lights nothing.
            if (!(v.z > 0)) continue;
            if (!(v.x > lo && v.x < hi && v.y > lo && v.y < hi)) continue;
            m_lightPositions[used] = Vec4(v.x, v.y, v.z, s->m_Intensity);
            m_lightColors[used] = s->m_Color.ToVec4() * s->m_ColorScale;
            // Advanced only for markers that passed both tests, so rejected ones use up none of
            // the slots.
            ++used;
        }
    }
    // Checked after the arrays are filled, so LightPositions and LightColors are current even
    // without a material.
    if (!m_material) return;
    m_material->SetVectorArray("m_lightPositions", {m_lightPositions.begin(), m_lightPositions.end()});
    if (m_material->HasProperty("m_lightColors"))
        m_material->SetVectorArray("m_lightColors", {m_lightColors.begin(), m_lightColors.end()});
    m_material->SetFloat("_MaxDistance", m_MaxDistance);
    m_material->SetFloat("_Smoothness", m_Smoothness);
}

void FogOfWarEffect::OnRenderImage(RenderTexture& source, RenderTexture& destination) {
    UpdateMaterial();
    if (Renderer* renderer = Renderer::Current()) renderer->Blit(source, &destination, m_material.get());
}

}  // namespace kit

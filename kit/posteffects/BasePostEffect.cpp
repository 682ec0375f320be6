/*
 * Keeps a shared list of the materials an effect creates, emptied on destruction, and draws a thin
 * frame around a target.
 */
#include "kit/posteffects/BasePostEffect.h"

#include "engine/render/Renderer.h"

namespace kit {

using namespace engine;

MaterialPtr BasePostEffect::CreateMaterial(ShaderPtr shader, const MaterialPtr&) {
    MaterialPtr m = Material::Create(std::move(shader));
    m_createdMaterials.push_back(m);
    return m;
}

void BasePostEffect::RemoveCreatedMaterials() {
    // Reset one by one because clearing the vector alone would not promise first-to-last order.
    for (MaterialPtr& m : m_createdMaterials) m.reset();
    m_createdMaterials.clear();
}

// For 100 x 50 the strips start at x 0 and 99, then y 0 and 49; they overlap at the corners.
std::vector<Rect> BasePostEffect::BorderRects(int width, int height) {
    auto w = static_cast<float>(width), h = static_cast<float>(height);
    return {Rect{0, 0, 1, h}, Rect{w - 1, 0, 1, h}, Rect{0, 0, w, 1}, Rect{0, h - 1, w, 1}};
}

void BasePostEffect::DrawBorder(RenderTexture& dest, const Material& material) {
    Renderer* renderer = Renderer::Current();
    if (!renderer) return;
    renderer->DrawScreenRects(&dest, material, BorderRects(dest.Width(), dest.Height()), 0.1f);
}

void BasePostEffect::OnDestroy() {
    RemoveCreatedMaterials();
}

}  // namespace kit

#include "kit/behaviours/AlphaFader.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::AlphaFader);

float AlphaFader::AlphaAt(float t) const {
    return m_minAlpha + (m_maxAlpha - m_minAlpha) * (std::sin(t * m_speed) + 1.0f) * 0.5f;
}

void AlphaFader::Apply() {
    float alpha = AlphaAt(engine::Time::UnscaledTime());
    // The renderer's own colour multiplies its material's, so the shared material stays untouched.
    if (auto* mesh = GetComponent<engine::MeshRenderer>()) mesh->m_color.a = alpha;
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->m_color.a = alpha;
}

}  // namespace kit

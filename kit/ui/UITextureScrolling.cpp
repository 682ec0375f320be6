/*
 * Keeps a running UV offset, seeded from the image, and writes it to the image's UV rectangle each
 * frame.
 */
#include "kit/ui/UITextureScrolling.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UITextureScrolling);

void UITextureScrolling::Reflect(engine::TypeBuilder<UITextureScrolling>& t) {
    t.Field("m_offsetVelocity", &UITextureScrolling::m_offsetVelocity)
        .Field("m_rawImage", &UITextureScrolling::m_rawImage);
}

void UITextureScrolling::OnCreate() {
    if (!m_rawImage) m_rawImage.Reset(GetGameObject().GetComponent<engine::RawImage>());
    // Starting from the image's own offset avoids a jump on the first frame.
    if (const engine::RawImage* image = m_rawImage.Get())
        m_currentOffset = engine::Vec2(image->m_uvRect.x, image->m_uvRect.y);
}

void UITextureScrolling::OnUpdate() {
    engine::RawImage* image = m_rawImage.Get();
    if (!image) return;
    // Written before advancing, so the first update still shows the starting offset.
    image->m_uvRect.x = m_currentOffset.x;
    image->m_uvRect.y = m_currentOffset.y;
    m_currentOffset += m_offsetVelocity * engine::Time::UnscaledDeltaTime();
    // Floor handles backward scrolling too: -0.25 minus -1 gives 0.75.
    m_currentOffset -= glm::floor(m_currentOffset);
}

}  // namespace kit

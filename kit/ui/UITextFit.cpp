#include "kit/ui/UITextFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UITextFit);

void UITextFit::Apply() {
    auto* text = GetComponent<engine::Text>();
    auto* rect = GetComponent<engine::RectTransform>();
    if (!text || !rect) return;
    const engine::Vec2 size = rect->Size();
    if (text->m_text == m_fittedText && size.x == m_fittedWidth && size.y == m_fittedHeight) return;
    m_fittedText = text->m_text;
    m_fittedWidth = size.x;
    m_fittedHeight = size.y;
    if (m_maxFontSize <= 0) m_maxFontSize = text->m_fontSize;
    const float smallest = std::min(m_minFontSize, m_maxFontSize);
    text->m_fontSize = m_maxFontSize;
    // Text grows about in step with its size, but glyphs snap to pixels and wrapping jumps by lines, so the
    // estimate is checked again a few times.
    for (int i = 0; i < 8 && text->m_fontSize > smallest; ++i) {
        engine::Vec2 need = text->PreferredSize();
        float fx = need.x > size.x && need.x > 0 ? size.x / need.x : 1.0f;
        float fy = need.y > size.y && need.y > 0 ? size.y / need.y : 1.0f;
        float f = std::min(fx, fy);
        if (f >= 1.0f) break;
        text->m_fontSize = std::max(smallest, text->m_fontSize * std::min(f, 0.97f));
    }
}

}  // namespace kit

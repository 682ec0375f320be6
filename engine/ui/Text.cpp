/*
 * Lays out a string with a font and adds it to the draw list, keeping the last layout for reuse.
 * Populate compares all layout inputs with the cache and calls Font::Layout only on a difference.
 * The matrix and colour are computed on each call, so moving or fading text costs no new layout.
 */
#include "engine/ui/Text.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Text);

Text::Text() {
    // Labels rarely take clicks; a text that should is marked in content.
    m_raycastTarget = false;
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("m_text", &Text::m_text)
        .Field("m_font", &Text::m_font)
        .Field("m_fontSize", &Text::m_fontSize)
        .Field("m_alignment", &Text::m_alignment)
        .Field("m_lineSpacing", &Text::m_lineSpacing)
        .Field("m_wrap", &Text::m_wrap)
        .Field("m_truncate", &Text::m_truncate);
}

FontPtr Text::FontOrDefault() const {
    return m_font ? m_font : Font::Default();
}

Vec2 Text::PreferredSize() const {
    FontPtr font = FontOrDefault();
    if (!font || m_text.empty()) return Vec2(0);
    // A width of 0 stands for no wrapping limit.
    float width = 0;
    if (m_wrap)
        if (RectTransform* rt = GetRectTransform()) width = rt->Size().x;
    return font->Measure(m_text, m_fontSize, width);
}

void Text::Populate(const UiDrawContext& ctx) {
    if (m_text.empty()) return;
    FontPtr font = FontOrDefault();
    if (!font) return;
    RectTransform& rt = *ctx.rect;
    Rect r = rt.GetRect();
    // Lay out in screen pixels so glyphs are rasterised at the size they appear, then scale back.
    float scale = ctx.scaleFactor > 0 ? ctx.scaleFactor : 1.0f;
    // At a scale of 1.5, font size 32 becomes 48 and a 200 by 100 box becomes 300 by 150.
    TextSettings s;
    s.fontSize = m_fontSize * scale;
    s.alignment = m_alignment;
    s.lineSpacing = m_lineSpacing;
    s.boxSize = Vec2(r.width, r.height) * scale;
    s.wrap = m_wrap;
    s.truncate = m_truncate;
    Cache& c = m_cache;
    // A new setting that affects layout must be added to this comparison, or changing it would
    // keep showing the old layout.
    bool same = c.valid && c.text == m_text && c.font == font.get() &&
                c.generation == font->AtlasGeneration() && c.settings.fontSize == s.fontSize &&
                c.settings.alignment == s.alignment && c.settings.lineSpacing == s.lineSpacing &&
                c.settings.boxSize == s.boxSize && c.settings.wrap == s.wrap &&
                c.settings.truncate == s.truncate;
    if (!same) {
        c.layout = font->Layout(m_text, s);
        c.text = m_text;
        c.settings = s;
        c.font = font.get();
        // Read after Layout, so if laying out changes the atlas itself, the stored number already
        // includes that and the next call can reuse the result.
        c.generation = font->AtlasGeneration();
        c.valid = true;
    }
    // Applied right to left: shrink pixels back to rectangle units, move to the rectangle's
    // minimum corner, then go to world space.
    Mat4 m = rt.GetTransform().LocalToWorldMatrix() * glm::translate(Mat4(1), Vec3(r.xMin(), r.yMin(), 0)) *
             glm::scale(Mat4(1), Vec3(1.0f / scale, 1.0f / scale, 1.0f));
    ctx.list->AddText(c.layout, font->Atlas(), m, DrawColor(ctx.alpha));
}

}  // namespace engine

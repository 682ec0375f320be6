/*
 * Turns a picture, a camera-facing quad or a string of glyphs into textured quads and hands them
 * to a RenderCollector. Each Collect fills the vertex and index lists from detail::Scratch, picks
 * a material through TexturedMaterial and ends in one AddTransient call. Sprites and texts build
 * their quads in local space and pass a model matrix, while billboards build theirs in world space
 * and pass the identity. WorldBounds repeats the size arithmetic separately, so a change to how a
 * quad is sized has to be made in both places. WorldText also keeps a cached layout that stays
 * usable only while the font's atlas generation is unchanged.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/EffectGeometry.h"

namespace engine {

// Each number is row * 3 + column, and Font::Layout recovers both by division: MiddleRight is 5,
// so row 1 and column 2. Renumbering breaks the alignment.
ENGINE_REGISTER_ENUM(engine::TextAnchor, {{"UpperLeft", 0},
                                          {"UpperCenter", 1},
                                          {"UpperRight", 2},
                                          {"MiddleLeft", 3},
                                          {"MiddleCenter", 4},
                                          {"MiddleRight", 5},
                                          {"LowerLeft", 6},
                                          {"LowerCenter", 7},
                                          {"LowerRight", 8}});
ENGINE_REGISTER_COMPONENT(engine::SpriteRenderer);
ENGINE_REGISTER_COMPONENT(engine::Billboard);
ENGINE_REGISTER_COMPONENT(engine::WorldText);

namespace {
/// The material to draw with: the given one, else a private unlit copy that carries `texture`.
const Material* TexturedMaterial(const MaterialPtr& given, MaterialPtr& own, const TexturePtr& texture) {
    // A given material is used untouched; the texture argument is then ignored.
    if (given) return given.get();
    // Cloned once and kept by the component, so that setting the texture below does not change the
    // shared default material.
    if (!own) own = DefaultEffectMaterial(BlendMode::Alpha)->Clone();
    // Set on every call, because the sprite or the font may have changed since the clone was made.
    own->mainTexture = texture;
    return own.get();
}

// Box around a local XY rectangle after the transform. All four corners are needed, since under
// rotation any of them can become an extreme.
Bounds LocalQuadBounds(const Transform& t, Vec2 min, Vec2 max) {
    Vec3 corners[4] = {t.TransformPoint({min.x, min.y, 0}), t.TransformPoint({min.x, max.y, 0}),
                       t.TransformPoint({max.x, max.y, 0}), t.TransformPoint({max.x, min.y, 0})};
    Vec3 mn = corners[0], mx = corners[0];
    for (Vec3& c : corners) {
        mn = glm::min(mn, c);
        mx = glm::max(mx, c);
    }
    // The padding gives a quad that lies flat in an axis plane some thickness.
    return Bounds::FromMinMax(mn - Vec3(1e-3f), mx + Vec3(1e-3f));
}
}  // namespace

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Base<RenderComponent>()
        .Field("m_sprite", &SpriteRenderer::m_sprite)
        .Field("m_color", &SpriteRenderer::m_color)
        .Field("m_flipX", &SpriteRenderer::m_flipX)
        .Field("m_flipY", &SpriteRenderer::m_flipY)
        .Field("m_material", &SpriteRenderer::m_material);
}

Bounds SpriteRenderer::WorldBounds() const {
    // Without a sprite there is no size to measure, so a tiny box at the object's position stands
    // in.
    if (!m_sprite) return {GetTransform().Position(), Vec3(1e-3f)};
    // The lower limit prevents a division by zero when pixelsPerUnit is unset.
    float ppu = std::max(1e-3f, m_sprite->pixelsPerUnit);
    Vec2 size(m_sprite->rect.width / ppu, m_sprite->rect.height / ppu);
    // The pivot is a fraction of the sprite's size and lands on the object's origin. A 64 x 32
    // rect at 32 pixels per unit is 2 x 1 units; pivot (0.5, 0.5) puts min at (-1, -0.5) and max
    // at (1, 0.5).
    Vec2 min = -m_sprite->pivot * size;
    return LocalQuadBounds(GetTransform(), min, min + size);
}

void SpriteRenderer::Collect(RenderCollector& c) {
    if (!m_sprite || !m_sprite->texture) return;
    float ppu = std::max(1e-3f, m_sprite->pixelsPerUnit);
    Vec2 size(m_sprite->rect.width / ppu, m_sprite->rect.height / ppu);
    Vec2 min = -m_sprite->pivot * size;
    Vec2 uv0 = m_sprite->UvMin(), uv1 = m_sprite->UvMax();
    // Flipping swaps texture coordinates and leaves the corners alone, so the quad keeps its place
    // around the pivot and WorldBounds needs no flip case.
    if (m_flipX) std::swap(uv0.x, uv1.x);
    if (m_flipY) std::swap(uv0.y, uv1.y);
    detail::EffectScratch& scratch = detail::Scratch();
    std::vector<GpuVertex>& v = scratch.vertices;
    std::vector<uint32_t>& idx = scratch.indices;
    Vec3 centre(min + size * 0.5f, 0);
    detail::AddQuad(centre, {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0}, m_color, uv0, uv1, v, idx);
    c.AddTransient(v, idx, TexturedMaterial(m_material, m_own, m_sprite->texture),
                   GetTransform().LocalToWorldMatrix(), Color::White(), m_sortingOrder);
}

// ---------------------------------------------------------------------------------------------------------

void Billboard::Reflect(TypeBuilder<Billboard>& t) {
    t.Base<RenderComponent>()
        .Field("m_size", &Billboard::m_size)
        .Field("m_color", &Billboard::m_color)
        .Field("m_sprite", &Billboard::m_sprite)
        .Field("m_material", &Billboard::m_material);
}

// Uses half the diagonal as radius, which covers the quad however the camera turns it. Size (3, 4)
// with x scale 2 gives 0.5 * 5 * 2 = 5, plus the small margin.
Bounds Billboard::WorldBounds() const {
    float s = std::abs(GetTransform().LossyScale().x);
    float r = 0.5f * glm::length(m_size) * s + 1e-3f;
    return {GetTransform().Position(), Vec3(r)};
}

void Billboard::Collect(RenderCollector& c) {
    const CameraView& view = c.View();
    // Only the x scale counts, as in WorldBounds; abs keeps a mirrored object from turning the
    // quad inside out.
    float s = std::abs(GetTransform().LossyScale().x);
    Vec2 half = m_size * 0.5f * s;
    Vec2 uv0(0, 0), uv1(1, 1);
    TexturePtr tex = DefaultParticleTexture();
    // A sprite that has no texture falls back to the default particle texture with full
    // coordinates, just like no sprite at all.
    if (m_sprite && m_sprite->texture) {
        tex = m_sprite->texture;
        uv0 = m_sprite->UvMin();
        uv1 = m_sprite->UvMax();
    }
    detail::EffectScratch& scratch = detail::Scratch();
    std::vector<GpuVertex>& v = scratch.vertices;
    std::vector<uint32_t>& idx = scratch.indices;
    // The corners are spanned along the camera's right and up axes, already in world space, hence
    // the identity matrix below.
    detail::AddQuad(GetTransform().Position(), view.right * half.x, view.up * half.y, m_color, uv0, uv1, v,
                    idx);
    c.AddTransient(v, idx, TexturedMaterial(m_material, m_own, tex), Mat4(1), Color::White(), m_sortingOrder);
}

// ---------------------------------------------------------------------------------------------------------

void WorldText::Reflect(TypeBuilder<WorldText>& t) {
    // The cached layout, its m_laid* keys and m_own are not registered: they are derived and get
    // rebuilt on use.
    t.Base<RenderComponent>()
        .Field("m_text", &WorldText::m_text)
        .Field("m_characterSize", &WorldText::m_characterSize)
        .Field("m_alignment", &WorldText::m_alignment)
        .Field("m_color", &WorldText::m_color)
        .Field("m_faceCamera", &WorldText::m_faceCamera)
        .Field("m_resolution", &WorldText::m_resolution)
        .Field("m_lineSpacing", &WorldText::m_lineSpacing)
        .Field("m_font", &WorldText::m_font);
}

// Returns the cached layout, in raster pixels, and redoes it only when an input differs. The
// initial m_laidSize of -1 can't equal a clamped size, so the first call with a font does the
// work.
const TextLayout& WorldText::Layout() {
    Font* font = m_font ? m_font.get() : Font::Default().get();
    float size = static_cast<float>(std::clamp(m_resolution, 8, 256));
    if (!font) {
        m_layout = {};
        return m_layout;
    }
    // The generation matters even when the text is the same: once the atlas restarts, the old
    // texture coordinates point at other glyphs.
    if (m_laidOut != m_text || m_laidSize != size || m_laidAlign != m_alignment ||
        m_laidSpacing != m_lineSpacing || m_laidFont != font || m_laidGeneration != font->AtlasGeneration()) {
        TextSettings s;
        s.fontSize = size;
        s.alignment = m_alignment;
        s.lineSpacing = m_lineSpacing;
        s.wrap = false;
        m_layout = font->Layout(m_text, s);
        m_laidOut = m_text;
        m_laidSize = size;
        m_laidAlign = m_alignment;
        m_laidSpacing = m_lineSpacing;
        m_laidFont = font;
        // Read after Layout, which may itself restart the atlas and raise the generation.
        m_laidGeneration = font->AtlasGeneration();
    }
    return m_layout;
}

Vec2 WorldText::Size() {
    // World units per raster pixel; the clamp must match the one in Layout. With the defaults, 0.5
    // / 64 makes a 128 pixel wide text 1 unit wide.
    float k = m_characterSize / static_cast<float>(std::clamp(m_resolution, 8, 256));
    return Layout().size * k;
}

// The radius allows one em per byte of text plus one: "Hello" at size 0.5 and scale 1 gives 6 *
// 0.5 = 3.
Bounds WorldText::WorldBounds() const {
    // Text can be laid out only when drawn; a generous sphere keeps culling cheap and safe.
    float r = (static_cast<float>(m_text.size()) + 1.0f) * m_characterSize *
              std::abs(GetTransform().LossyScale().x);
    return {GetTransform().Position(), Vec3(r)};
}

void WorldText::Collect(RenderCollector& c) {
    if (m_text.empty()) return;
    // Comes before the atlas is handed over, since laying out may draw new glyphs into it.
    const TextLayout& layout = Layout();
    Font* font = m_font ? m_font.get() : Font::Default().get();
    if (layout.glyphs.empty() || !font) return;
    const float k = m_characterSize / static_cast<float>(std::clamp(m_resolution, 8, 256));
    detail::EffectScratch& scratch = detail::Scratch();
    std::vector<GpuVertex>& v = scratch.vertices;
    std::vector<uint32_t>& idx = scratch.indices;
    v.reserve(layout.glyphs.size() * 4);
    for (const GlyphQuad& g : layout.glyphs) {
        // Glyph corners become a centre and half extents, scaled from pixels to world units.
        Vec2 mid = (g.min + g.max) * 0.5f * k, half = (g.max - g.min) * 0.5f * k;
        detail::AddQuad({mid, 0}, {half.x, 0, 0}, {0, half.y, 0}, m_color, g.uvMin, g.uvMax, v, idx);
    }
    Mat4 model = GetTransform().LocalToWorldMatrix();
    if (m_faceCamera) {
        const CameraView& view = c.View();
        Vec3 s = GetTransform().LossyScale();
        // Replaces only the rotation. The text's Z axis follows the camera's forward axis, which
        // keeps it readable, while position and scale stay the object's own.
        model = TRS(GetTransform().Position(), LookRotation(view.forward, view.up), s);
    }
    c.AddTransient(v, idx, TexturedMaterial(nullptr, m_own, font->Atlas()), model, Color::White(),
                   m_sortingOrder);
}

}  // namespace engine

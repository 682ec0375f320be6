/*
 * Collects 2D geometry into one shared vertex array, one index array and a list of commands, each
 * covering a run of indices with the same texture, blend and clip. Rectangles and text are turned
 * into quads; quads and triangle lists append their vertices, let CommandFor extend or open a
 * command, then append their indices. The clip stack and blend mode are read at the moment of each
 * add, so they must be set before the geometry they apply to.
 */
#include "engine/render/Draw2D.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Text.h"

namespace engine {

// The camera binding is left as it was; only SetCamera changes it.
void DrawList2D::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_clipStack.clear();
    m_blend = BlendMode2D::Alpha;
}

void DrawList2D::SetCamera(Camera* camera) {
    m_camera.Reset(camera);
}
Camera* DrawList2D::GetCamera() const {
    return m_camera.Get();
}

void DrawList2D::PushClipRect(const Rect& pixels) {
    Rect r = pixels;
    if (!m_clipStack.empty()) {
        const Rect& p = m_clipStack.back();
        float x0 = std::max(r.xMin(), p.xMin()), y0 = std::max(r.yMin(), p.yMin());
        float x1 = std::min(r.xMax(), p.xMax()), y1 = std::min(r.yMax(), p.yMax());
        // Rectangles that do not overlap give a zero size instead of a negative one, and the add
        // methods test for that. Example: {80, 80, 50, 50} pushed inside {0, 0, 100, 100} becomes
        // {80, 80, 20, 20}.
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    m_clipStack.push_back(r);
}

void DrawList2D::PopClipRect() {
    if (!m_clipStack.empty()) m_clipStack.pop_back();
}

// Must run before the caller appends its indices, because a new command starts at the current end
// of m_indices. Only the last command is a candidate for merging, which keeps the draw order.
DrawCommand2D& DrawList2D::CommandFor(const TexturePtr& texture, uint32_t addedIndices) {
    bool clipped = !m_clipStack.empty();
    Rect clip = clipped ? m_clipStack.back() : Rect{};
    if (!m_commands.empty()) {
        DrawCommand2D& last = m_commands.back();
        if (last.texture == texture && last.blend == m_blend && last.clipped == clipped &&
            (!clipped || last.clipRect == clip)) {
            last.indexCount += addedIndices;
            return last;
        }
    }
    DrawCommand2D cmd;
    cmd.texture = texture;
    cmd.blend = m_blend;
    cmd.clipped = clipped;
    cmd.clipRect = clip;
    cmd.firstIndex = static_cast<uint32_t>(m_indices.size());
    cmd.indexCount = addedIndices;
    m_commands.push_back(cmd);
    return m_commands.back();
}

void DrawList2D::AddRect(const Rect& rect, const Color& color, const TexturePtr& texture, Vec2 uvMin,
                         Vec2 uvMax) {
    const Vec3 corners[4] = {{rect.xMin(), rect.yMin(), 0},
                             {rect.xMin(), rect.yMax(), 0},
                             {rect.xMax(), rect.yMax(), 0},
                             {rect.xMax(), rect.yMin(), 0}};
    const Vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
    const Color colors[4] = {color, color, color, color};
    AddQuad(corners, uvs, colors, texture);
}

void DrawList2D::AddQuad(const Vec3 corners[4], const Vec2 uvs[4], const Color colors[4],
                         const TexturePtr& texture) {
    if (!m_clipStack.empty() && (m_clipStack.back().width <= 0 || m_clipStack.back().height <= 0)) return;
    auto base = static_cast<uint32_t>(m_vertices.size());
    for (int i = 0; i < 4; ++i) m_vertices.push_back({corners[i], uvs[i], colors[i]});
    CommandFor(texture, 6);
    // Both windings are drawn (no culling for 2D), so the corner order only has to be a cycle.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m_indices.push_back(base + i);
}

void DrawList2D::AddTriangles(std::span<const Vertex2D> vertices, std::span<const uint32_t> indices,
                              const TexturePtr& texture) {
    if (vertices.empty() || indices.size() < 3) return;
    if (!m_clipStack.empty() && (m_clipStack.back().width <= 0 || m_clipStack.back().height <= 0)) return;
    auto base = static_cast<uint32_t>(m_vertices.size());
    // Leftover indices that do not form a triangle are dropped: 8 become 6. The kept ones are all
    // checked before anything is appended, so a bad index leaves the list unchanged.
    size_t count = indices.size() - indices.size() % 3;
    for (size_t i = 0; i < count; ++i)
        if (indices[i] >= vertices.size()) return;  // a bad index would read past the list
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    CommandFor(texture, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) m_indices.push_back(base + indices[i]);
}

void DrawList2D::AddText(const TextLayout& layout, const TexturePtr& atlas, Vec2 origin, const Color& color,
                         float scale) {
    // Scale applies first, then the offset: glyph corner (10, 5) at scale 2 and origin (20, 20)
    // lands on (40, 30).
    Mat4 m =
        glm::translate(Mat4(1.0f), Vec3(origin, 0.0f)) * glm::scale(Mat4(1.0f), Vec3(scale, scale, 1.0f));
    AddText(layout, atlas, m, color);
}

void DrawList2D::AddText(const TextLayout& layout, const TexturePtr& atlas, const Mat4& transform,
                         const Color& color) {
    const Color colors[4] = {color, color, color, color};
    for (const GlyphQuad& g : layout.glyphs) {
        Vec3 corners[4] = {
            Vec3(transform * Vec4(g.min.x, g.min.y, 0, 1)), Vec3(transform * Vec4(g.min.x, g.max.y, 0, 1)),
            Vec3(transform * Vec4(g.max.x, g.max.y, 0, 1)), Vec3(transform * Vec4(g.max.x, g.min.y, 0, 1))};
        const Vec2 uvs[4] = {
            {g.uvMin.x, g.uvMin.y}, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}};
        // The glyphs share atlas, blend and clip, so a whole layout fits in one command.
        AddQuad(corners, uvs, colors, atlas);
    }
}

}  // namespace engine

#pragma once
// 2D draw lists: textured, coloured triangles with clip rectangles, drawn by the renderer after every
// camera of the frame (the UI toolkit's canvases, debug overlays). Main thread only.
//
//   engine::DrawList2D list;
//   list.PushClipRect({0, 0, 400, 300});
//   list.AddRect({10, 10, 100, 40}, engine::Color(1, 0, 0), sprite->texture, sprite->UvMin(),
//   sprite->UvMax()); list.AddText(layout, font->Atlas(), {20, 20}, engine::Color::White());
//   list.PopClipRect();
//   engine::Renderer::Current()->SubmitOverlay(std::move(list), /*order*/ 0);
//
// Positions are drawable pixels (origin bottom-left, y up) unless the list is bound to a camera, in
// which case they are world positions seen through that camera. Clip rectangles are always pixels.
// Consecutive draws with the same texture, blend and clip share one command (one draw call).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
struct TextLayout;

struct Vertex2D {
    Vec3 position{0};
    Vec2 uv{0};
    Color color;
};

enum class BlendMode2D { Alpha, Additive };

struct DrawCommand2D {
    TexturePtr texture;  ///< null draws white
    BlendMode2D blend = BlendMode2D::Alpha;
    bool clipped = false;
    Rect clipRect;  ///< pixels, bottom-left origin; only when clipped
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList2D {
  public:
    void Clear();
    bool Empty() const { return m_indices.empty(); }

    /// Draw through `camera` (world positions) instead of in screen pixels. Null goes back to pixels.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const;

    /// Intersects with the current clip rectangle; pops restore the previous one.
    void PushClipRect(const Rect& pixels);
    void PopClipRect();
    void SetBlend(BlendMode2D blend) { m_blend = blend; }

    /// Axis-aligned rectangle with uvs from uvMin (bottom-left) to uvMax (top-right).
    void AddRect(const Rect& rect, const Color& color, const TexturePtr& texture = nullptr,
                 Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
    /// Any quad: corners bottom-left, top-left, top-right, bottom-right, with a colour per corner.
    void AddQuad(const Vec3 corners[4], const Vec2 uvs[4], const Color colors[4], const TexturePtr& texture);
    /// Triangles (indices into `vertices`, three per triangle).
    void AddTriangles(std::span<const Vertex2D> vertices, std::span<const uint32_t> indices,
                      const TexturePtr& texture);
    /// Glyph quads of a layout with the box's bottom-left corner at `origin`, scaled by `scale`.
    void AddText(const TextLayout& layout, const TexturePtr& atlas, Vec2 origin, const Color& color,
                 float scale = 1.0f);
    /// Same, with every glyph corner mapped through `transform` (box coordinates to list positions).
    void AddText(const TextLayout& layout, const TexturePtr& atlas, const Mat4& transform,
                 const Color& color);

    const std::vector<Vertex2D>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }
    const std::vector<DrawCommand2D>& Commands() const { return m_commands; }

  private:
    DrawCommand2D& CommandFor(const TexturePtr& texture, uint32_t addedIndices);

    std::vector<Vertex2D> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<DrawCommand2D> m_commands;
    std::vector<Rect> m_clipStack;
    BlendMode2D m_blend = BlendMode2D::Alpha;
    Ref<Camera> m_camera;
};

}  // namespace engine

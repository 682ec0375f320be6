#pragma once
// Sprites, camera-facing billboards and texts placed in the world.
#include <string>

#include "engine/render/RenderComponent.h"
#include "engine/render/Text.h"

namespace engine {

/// A sprite in the object's XY plane, facing -Z (towards a camera looking along +Z), sized by the sprite's
/// pixels per unit and placed by its pivot.
class SpriteRenderer : public RenderComponent {
  public:
    SpritePtr m_sprite;
    Color m_color = Color::White();
    bool m_flipX = false;
    bool m_flipY = false;
    /// Null: unlit, alpha blended, with the sprite's texture.
    MaterialPtr m_material;

    static void Reflect(TypeBuilder<SpriteRenderer>& t);
    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;

  private:
    MaterialPtr m_own;  // material carrying the sprite's texture
};

/// A quad that always faces the camera, centred on the object, m_size world units (times the object's x
/// scale).
class Billboard : public RenderComponent {
  public:
    Vec2 m_size{1, 1};
    Color m_color = Color::White();
    /// Optional picture; without one the quad is the material's colour (or a soft particle).
    SpritePtr m_sprite;
    MaterialPtr m_material;

    static void Reflect(TypeBuilder<Billboard>& t);
    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;

  private:
    MaterialPtr m_own;
};

/// Text in the object's XY plane (readable from a camera looking along +Z), or facing the camera.
class WorldText : public RenderComponent {
  public:
    std::string m_text;
    /// Height of one em in world units.
    float m_characterSize = 0.5f;
    TextAnchor m_alignment = TextAnchor::MiddleCenter;
    Color m_color = Color::White();
    bool m_faceCamera = false;
    /// Glyph raster size in pixels per em: sharper when larger.
    int m_resolution = 64;
    float m_lineSpacing = 1.0f;
    FontPtr m_font;

    static void Reflect(TypeBuilder<WorldText>& t);
    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;
    /// Size of the laid-out text in world units (before the object's scale).
    Vec2 Size();

  private:
    const TextLayout& Layout();
    TextLayout m_layout;
    std::string m_laidOut;
    float m_laidSize = -1;
    TextAnchor m_laidAlign = TextAnchor::MiddleCenter;
    float m_laidSpacing = -1;
    uint64_t m_laidGeneration = 0;
    Font* m_laidFont = nullptr;
    MaterialPtr m_own;
};

}  // namespace engine

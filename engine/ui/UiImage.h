#pragma once
// A sprite drawn into the rectangle: stretched (simple), nine-sliced by the sprite's border (sliced), or
// partly filled (filled: horizontal, vertical or radial around the centre). Without a sprite it is a plain
// coloured rectangle. Named UiImage because engine::Image is the CPU picture of the renderer.
#include "engine/content/RectCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UiImage final : public Graphic {
  public:
    SpritePtr m_sprite;
    ImageType m_type = ImageType::Simple;
    /// Simple images keep the sprite's aspect ratio inside the rectangle.
    bool m_preserveAspect = false;
    /// Sliced images draw their middle part.
    bool m_fillCenter = true;
    /// Sprite texels per canvas unit for the slice borders (2: borders half as wide).
    float m_pixelsPerUnitMultiplier = 1.0f;
    FillMethod m_fillMethod = FillMethod::Radial360;
    /// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    /// Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int m_fillOrigin = 0;
    /// Radial fills sweep clockwise (as seen on screen) from the origin.
    bool m_fillClockwise = true;
    float m_fillAmount = 1.0f;
    static void Reflect(TypeBuilder<UiImage>& t);

    const SpritePtr& GetSprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite) { m_sprite = std::move(sprite); }
    float FillAmount() const { return m_fillAmount; }
    /// Clamped to [0, 1].
    void SetFillAmount(float amount);
    /// The sprite's size in texels (0 without a sprite).
    Vec2 NativeSize() const;
    void SetNativeSize();

    void Populate(const UiDrawContext& ctx) override;
};

/// A texture (or a part of it) drawn into the rectangle.
class RawImage final : public Graphic {
  public:
    TexturePtr m_texture;
    /// Texture coordinates drawn: x, y, width, height in 0..1 (offset and tiling).
    Rect m_uvRect{0, 0, 1, 1};
    static void Reflect(TypeBuilder<RawImage>& t);

    void Populate(const UiDrawContext& ctx) override;
};

}  // namespace engine

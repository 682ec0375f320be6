#pragma once
// Scrolls a raw image's texture: the UV offset moves by m_offsetVelocity per unscaled second. The offset is
// kept within 0..1 (a repeating texture looks the same), so hours of scrolling lose no float precision.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/UiImage.h"

namespace kit {

class UITextureScrolling : public engine::Component {
  public:
    /// UV units per second.
    engine::Vec2 m_offsetVelocity{1, 1};
    /// The image; the one on this object when empty.
    engine::Ref<engine::RawImage> m_rawImage;

    static void Reflect(engine::TypeBuilder<UITextureScrolling>& t);

    engine::Vec2 CurrentOffset() const { return m_currentOffset; }

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Vec2 m_currentOffset{0};
};

}  // namespace kit

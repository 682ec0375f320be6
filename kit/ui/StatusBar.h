#pragma once
// A health bar or a row of hearts that follows a world object on the screen.
//
// Bar mode: the foreground fill is value / max, and a damage trail behind it catches up at
// m_damageBarLerpSpeed per second. Heart mode: one heart per m_numHealthPointsPerHeart points of the maximum;
// heart i covers points (i * n, (i + 1) * n] and each heart's damage image sweeps down to its new fill.
// A maximum or points-per-heart of 0 or less shows an empty bar and no hearts instead of dividing by zero.
// Main thread only.
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/ui/UIElement.h"

namespace kit {

/// Radial origins of the heart's damage image: top for the upper half of a heart, left for the lower.
inline constexpr int kHeartOriginTop = 2;
inline constexpr int kHeartOriginLeft = 3;

class StatusBarHeart : public engine::Component {
  public:
    engine::Ref<engine::UiImage> m_foregroundImage;
    engine::Ref<engine::UiImage> m_damageImage;
    engine::Ref<engine::UiImage> m_backgroundImage;

    static void Reflect(engine::TypeBuilder<StatusBarHeart>& t);

    float Fill() const;
    void SetFill(float fill);
    float DamageProgress() const { return m_damageProgress; }
    void SetDamageProgress(float p) { m_damageProgress = p; }
    void SetDamageVisible(bool visible);
    /// Shapes the damage image for progress `p` on its way to fill `f`.
    void UpdateDamageImage(float p, float f);

  private:
    float m_damageProgress = 1;
    float m_startValue = -1;  // progress when the current change began; below 0 when none is running
};

class StatusBar : public UIElement {
  public:
    engine::AssetRef<engine::Template> m_heartTemplate;
    bool m_displayHearts = false;
    int32_t m_numHealthPointsPerHeart = 2;
    float m_damageBarLerpSpeed = 5.0f;
    engine::Ref<engine::UiImage> m_imageForegroundBar;
    engine::Ref<engine::UiImage> m_imageBackgroundBar;
    engine::Ref<engine::UiImage> m_imageDamageBar;
    engine::Ref<engine::Text> m_textValue;
    engine::Ref<engine::RectTransform> m_layoutHearts;

    static void Reflect(engine::TypeBuilder<StatusBar>& t);

    /// Follows `target` shifted by `offset` (canvas units), bars sized to `size` and the foreground tinted
    /// `color`, showing `value` of `maxValue`.
    void Create(engine::Canvas* canvas, engine::Transform* target, engine::Vec2 offset, engine::Vec2 size,
                engine::Color color, float value, float maxValue);
    float Value() const { return m_value; }
    float MaxValue() const { return m_maxValue; }
    /// Clamped to 0..max; refills the hearts.
    void SetValue(float value);
    /// A maximum below 0 is taken as 0. Rebuilds the hearts.
    void SetMaxValue(float maxValue);
    int HeartCount() const { return static_cast<int>(m_hearts.size()); }
    StatusBarHeart* Heart(int i) const;

    /// Heart `index`'s fill for `value` with `perHeart` points per heart (0 for perHeart <= 0).
    static float HeartFill(int index, float value, int perHeart);

  protected:
    void OnLateUpdate() override;

  private:
    void SetHeartCount(int count);
    void RefillHearts();
    void Follow();

    engine::Ref<engine::GameObject> m_target;
    engine::Vec2 m_offset{0};
    engine::Ref<engine::Canvas> m_canvas;
    float m_value = 0;
    float m_maxValue = 0;
    std::vector<engine::Ref<StatusBarHeart>> m_hearts;
};

}  // namespace kit

#pragma once
// Base of everything a canvas draws: a colour, a raycast-target flag and the tint that selectables fade.
// Derived classes emit their geometry in Populate; the canvas calls it in hierarchy order.
//
// Keep Component as the first base of every class deriving from Graphic (content reflection relies on it).
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class DrawList2D;
class RectTransform;
template <class T>
class TypeBuilder;

/// What a graphic needs while it is drawn.
struct UiDrawContext {
    DrawList2D* list = nullptr;
    RectTransform* rect = nullptr;
    float alpha = 1.0f;        ///< product of the canvas groups above
    float scaleFactor = 1.0f;  ///< screen pixels per canvas unit
};

class Graphic : public Component {
  public:
    Color m_color = Color::White();
    /// Hit by the event system's raycast (and so blocks what lies below it).
    bool m_raycastTarget = true;
    static void Reflect(TypeBuilder<Graphic>& t);

    Color GetColor() const { return m_color; }
    void SetColor(const Color& c) { m_color = c; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float a) { m_color.a = a; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool v) { m_raycastTarget = v; }

    /// A multiplier on top of the colour, faded by buttons and toggles. Not saved in content.
    Color Tint() const { return m_tint; }
    void SetTint(const Color& c);
    /// Fades the tint to `target` over `duration` seconds (0: at once). With `useAlpha` false the tint keeps
    /// its alpha.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    /// Colour as drawn: colour * tint, alpha times `groupAlpha`.
    Color DrawColor(float groupAlpha) const;

    RectTransform* GetRectTransform() const;
    /// Whether a screen point hits this graphic (its rectangle by default).
    virtual bool Raycast(Vec2 screen) const;
    /// Emits the geometry. Called only when active, enabled and not fully transparent.
    virtual void Populate(const UiDrawContext& ctx) = 0;

  protected:
    void OnDestroy() override;

  private:
    Color m_tint = Color::White();
    Tween m_fade;
};

}  // namespace engine

#pragma once
// Scrolls a content rectangle inside a viewport by dragging, with inertia and an elastic or clamped edge.
// Put a Mask on the viewport to hide what is outside it. Motion runs on unscaled time.
//
// Normalised positions: 0 shows the content's left / bottom edge, 1 its right / top edge.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

enum class ScrollMovementType { Unrestricted, Elastic, Clamped };

class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
  public:
    Ref<RectTransform> m_content;
    /// The visible area; this object's own rectangle when empty.
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    ScrollMovementType m_movementType = ScrollMovementType::Elastic;
    /// Seconds an elastic edge takes to spring back.
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    /// Fraction of the velocity left after one second.
    float m_decelerationRate = 0.135f;
    /// Called with the normalised position whenever the content moved.
    UiEvent<Vec2> onValueChanged;
    static void Reflect(TypeBuilder<ScrollRect>& t);

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    /// Canvas units per second.
    Vec2 Velocity() const { return m_velocity; }
    void SetVelocity(Vec2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = Vec2(0); }
    bool IsDragging() const { return m_dragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  protected:
    void OnLateUpdate() override;
    void OnDisable() override;

  private:
    struct Bounds2 {
        Vec2 min{0}, max{0};
        Vec2 Size() const { return max - min; }
    };
    RectTransform* Viewport() const;
    /// Content and view bounds in the viewport's local units.
    bool GetBounds(Bounds2& view, Bounds2& content) const;
    /// How far the content is outside the view (0 when inside), per axis, after moving by `delta`.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 p);
    void SetNormalized(float value, int axis);

    Vec2 m_velocity{0};
    bool m_dragging = false;
    Vec2 m_pointerStartLocal{0};
    Vec2 m_contentStartPosition{0};
    Vec2 m_prevPosition{0};
    bool m_havePrev = false;
};

}  // namespace engine

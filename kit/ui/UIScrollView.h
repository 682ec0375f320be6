#pragma once
// A snapping carousel or grid of equal-sized elements, without the toolkit's scroll rectangle.
//
// Init makes a "Content" child anchored at the view's top-left corner; elements are copies of one
// template placed on a grid inside it (element i at column i mod columns, row i div columns, rows going
// down). The view takes drags (direction lock, start threshold), turns a quick flick into a velocity that
// decays, snaps to the nearest element once slow, scales (and optionally shifts) elements by their
// distance from the view's pivot, and can animate to an element. The two notifications fire from the
// per-frame hook whenever the element at the centre changes.
//
// Units: content and element positions are canvas units of the view; drag input is screen pixels scaled to
// a 1920 x 1080 reference screen. Motion runs on unscaled time. Main thread only.
//
// Vertical scrolling: content y grows as the list moves up, so row v is at the top when y = v * pitch.y;
// the vertical centre index and target use that sign (y stays within [0, content height - view height]).
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Signal.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace kit {

class UIScrollView : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IRectDimensionsHandler {
  public:
    engine::AssetRef<engine::Template> m_elementTemplate;
    /// Columns per row: 0 is one unbounded row, 1 one column.
    int m_maxHorizontalElements = 0;
    engine::Vec2 m_offsetBetween{100, 25};
    engine::Vec2 m_topLeftOffset{150, -150};
    float m_scrollSpeed = 10;
    float m_scrollSpeedDecreaseTime = 5;
    float m_dragSpeed = 1;
    float m_endDragSpeed = 1;
    float m_endDragMaxDeltaMagnitude = 500;
    float m_endDragMaxTimeToAddForce = 0.2f;
    /// Pointer travel (screen pixels) from the press point before a drag moves the content: it starts once
    /// either axis with a threshold passes it. An axis with 0 has none and does not start it; with both 0
    /// every drag moves the content at once.
    float m_dragHorizontalThreshold = 0;
    float m_dragVerticalThreshold = 0;
    bool m_snapEnabled = true;
    float m_snapMaxScrollVelocity = 50;
    float m_snapSpeed = 5;
    bool m_scaleElements = true;
    float m_elementScaleMin = 0.5f;
    float m_elementScaleMax = 1.25f;
    /// Canvas units from the view's pivot at which scale and shift reach their far values.
    float m_elementScaleOffsetMaxDistance = 300;
    bool m_offsetElements = false;
    engine::Vec2 m_offsetMin{0, 0};
    engine::Vec2 m_offsetMax{0, 0};
    float m_animationEndConditionEpsilon = 10;

    engine::Signal<> OnElementAtHorizontalCenterChangedEvent;
    engine::Signal<> OnElementAtVerticalCenterChangedEvent;

    bool IsDragging = false;
    bool IsAnimating = false;
    bool Interactable = false;

    static void Reflect(engine::TypeBuilder<UIScrollView>& t);

    /// Makes the content once; later calls do nothing. Runs when created.
    void Init();
    /// Adds a copy of `templateOverride` (same size as the element template) or of the element template.
    /// Null, with a log line, when there is neither.
    virtual engine::GameObject* AddElement(const engine::Template* templateOverride = nullptr);
    /// Destroys element `index` and closes the gap; the content keeps its size. Out of range: logged.
    virtual void RemoveElement(int index);
    /// Destroys every element and shrinks the content back to the view's size.
    virtual void RemoveAllElements();
    engine::GameObject* GetElement(int index) const;
    int NumElements() const { return static_cast<int>(m_elements.size()); }

    engine::Vec2 ContentPosition() const;
    /// Writes the content position within the bounds; an axis that hits a bound loses its velocity.
    void SetContentPosition(engine::Vec2 position);
    engine::Vec2 ContentSize() const;
    /// How far the content has scrolled, as fractions of its size: (-x / width, y / height), both >= 0.
    engine::Vec2 NormalizedInvertedContentPosition() const;
    engine::Vec2 ScrollVelocity() const { return m_scrollVelocity; }
    engine::Vec2 Pitch() const { return m_calculatedOffsetBetween; }
    engine::Vec2 ElementSize() const { return m_elementSize; }
    engine::RectTransform* Content() const { return m_content.Get(); }

    /// The element index at the view's reference point (halves round to even); 0 without a pitch.
    int ElementIndexHorizontalCenter() const;
    int ElementIndexVerticalCenter() const;
    /// Content position that brings column h and row v to the reference point.
    engine::Vec2 CalculateTargetPos(int h, int v) const;
    /// Jumps there at once, or animates there (drags and flicks are ignored until it arrives).
    void SetTargetPositionByIndex(int h, int v, bool animate);
    /// Grid position of index i inside the content.
    engine::Vec2 GridPosition(int index) const;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnRectTransformDimensionsChange() override;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override {}
    void OnUpdate() override;

  private:
    void UpdateResolutionFactor();
    void ClampToBounds(engine::Vec2& position, bool& clampedX, bool& clampedY) const;
    void ApplyDistanceEffects(int fromIndex);
    float DistanceRatio(int index) const;

    engine::Ref<engine::RectTransform> m_transform;
    engine::Ref<engine::RectTransform> m_content;
    std::vector<engine::Ref<engine::GameObject>> m_elements;
    std::vector<engine::Vec2> m_elementOriginalPositions;
    engine::Vec2 m_elementSize{0, 0};
    engine::Vec2 m_scrollVelocity{0, 0};
    engine::Vec2 m_beginDragPos{0, 0};
    float m_beginDragTime = 0;
    float m_lastDragTime = 0;
    engine::Vec2 m_calculatedOffsetBetween{0, 0};
    engine::Vec2 m_resolutionFactor{1, 1};
    bool m_initialized = false;
    bool m_thresholdDisabled = false;
    engine::Vec2 m_animationContentTargetPosition{0, 0};
    int m_elementIndexAtHorizontalCenter = 0;
    int m_elementIndexAtVerticalCenter = 0;
};

}  // namespace kit

#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle.
//
// The object's Transform keeps the local rotation and scale and the z of the position; the rect transform
// drives the x and y of the local position from its anchors, pivot and anchored position, every time one of
// them changes and again in each layout pass (so parents that resize move their children). A position set
// on the Transform directly (a tween of the world position, SetParent keeping the world pose) is read back
// into the anchored position.
//
// Units are canvas units: screen pixels divided by the canvas scale factor. The canvas is a screen overlay,
// so world space of UI objects is screen pixels (origin bottom-left, y up, z = 0 on the screen plane).
//
// Hit-testing and screen-to-local mapping work in 2D on the world corners and never invert a matrix, so
// an element scaled to z = 0 (window animations do that) still receives its clicks.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Canvas;
class GameObject;
struct UiNodeCache;
template <class T>
class TypeBuilder;

enum class RectAxis { Horizontal, Vertical };
enum class RectEdge { Left, Right, Top, Bottom };

/// Components on the same object are told when the size of its rectangle changed (in the layout pass).
class IRectDimensionsHandler {
  public:
    virtual ~IRectDimensionsHandler() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform final : public Component {
  public:
    RectTransform();
    ~RectTransform() override;

    // Content fields. Prefer the setters at run time: they move the Transform at once.
    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_anchoredPosition{0, 0};
    Vec2 m_sizeDelta{100, 100};
    Vec2 m_pivot{0.5f, 0.5f};
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vec2 AnchorMin() const { return m_anchorMin; }
    Vec2 AnchorMax() const { return m_anchorMax; }
    Vec2 Pivot() const { return m_pivot; }
    Vec2 SizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);

    /// Position of the pivot relative to the anchor reference point, in parent units.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    /// Anchored position with the Transform's local z.
    Vec3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 p);

    /// The rectangle in local units, relative to the pivot: x = -pivot.x * width.
    Rect GetRect() const;
    Vec2 Size() const {
        Rect r = GetRect();
        return {r.width, r.height};
    }
    /// Sets the size along one axis, keeping the anchors (the size delta absorbs the difference).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    /// Anchors to one parent edge, `inset` from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    Vec3 LocalScale() const;
    void SetLocalScale(Vec3 s);

    /// Corners bottom-left, top-left, top-right, bottom-right, in local units (z = 0).
    void GetLocalCorners(Vec3 corners[4]) const;
    /// The same corners in world space (screen pixels for the overlay canvas).
    void GetWorldCorners(Vec3 corners[4]) const;
    /// Axis-aligned pixel bounds of the world corners.
    Rect ScreenRect() const;
    /// Whether a screen point lies in the rectangle as drawn (rotation and scale included), tested in 2D.
    bool ContainsScreenPoint(Vec2 screen) const;
    /// Maps a screen point into local units of this rectangle (same origin as GetRect). False when the
    /// rectangle has no area on screen.
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
    /// World point on this rectangle's plane under a screen point (overlay: the point itself at the
    /// rectangle's z).
    bool ScreenPointToWorld(Vec2 screen, Vec3& world) const;

    /// The rect transform of an object, or null (faster than GetComponent).
    static RectTransform* Of(const GameObject& object);
    /// The parent's rect transform, or null (a root or a parent without one: a zero-sized parent rect).
    RectTransform* ParentRect() const;
    /// The canvas this element is drawn by (nearest ancestor with a Canvas), or null.
    Canvas* GetCanvas() const;

    // Layout pass (internal) ------------------------------------------------------------------------------
    /// Writes the Transform's local x and y from the anchors against the parent's rectangle.
    void ApplyLayout();
    /// Reads a position that other code wrote onto the Transform back into the anchored position.
    void SyncFromTransform() const;
    /// Compares the size with the previous pass and tells IRectDimensionsHandler components.
    void CheckDimensions();
    /// Same as GetWorldCorners without first bringing the ancestors' positions up to date (the passes,
    /// which go parents first).
    void WorldCornersNoRefresh(Vec3 corners[4]) const;
    Rect ScreenRectNoRefresh() const;
    bool ContainsScreenPointNoRefresh(Vec2 screen) const;
    /// UI components of this object, cached (see RectTransform.cpp).
    UiNodeCache& Node() const;

  protected:
    void OnCreate() override;

  private:
    Rect ParentRectangle() const;
    Vec2 AnchorReference() const;
    void Changed();
    void RefreshChain() const;

    mutable bool m_applied = false;
    mutable Vec3 m_writtenLocal{0};
    Vec2 m_lastSize{-1, -1};
    mutable std::unique_ptr<UiNodeCache> m_node;
};

}  // namespace engine

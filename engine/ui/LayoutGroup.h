#pragma once
// Layout groups place their active children (those without LayoutElement::m_ignoreLayout) in the layout
// pass, parents before children. Driven children are anchored to the group's top-left corner.
//
// Horizontal and vertical groups: children in a row or column, `spacing` apart inside the padding. With
// child-control on an axis a child's size on that axis is its preferred size (a LayoutElement's, a Text's,
// or 0), grown to share the free space when force-expand is on; without it the child keeps its own size and
// force-expand only spreads the children out. The block of children is aligned by m_childAlignment.
// Grid groups: cells of m_cellSize in rows or columns, constrained by a column or row count or by the width.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Text.h"

namespace engine {

class RectTransform;
template <class T>
class TypeBuilder;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    static void Reflect(TypeBuilder<RectOffset>& t);
};

/// Overrides the sizes a layout group uses for this child, or keeps it out of the layout.
class LayoutElement final : public Component {
  public:
    bool m_ignoreLayout = false;
    /// Negative: not set.
    float m_preferredWidth = -1;
    float m_preferredHeight = -1;
    /// Share of the free space (negative: not set; force-expand counts as 1).
    float m_flexibleWidth = -1;
    float m_flexibleHeight = -1;
    static void Reflect(TypeBuilder<LayoutElement>& t);
};

class LayoutGroup : public Component {
  public:
    RectOffset m_padding;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    static void Reflect(TypeBuilder<LayoutGroup>& t);

    /// Positions and sizes the children of `self` (the group's own rectangle).
    virtual void Arrange(RectTransform& self) = 0;
    /// Size the children need, padding included.
    virtual Vec2 PreferredSize(RectTransform& self) = 0;

  protected:
    /// Children that take part in the layout, in order.
    static void LayoutChildren(RectTransform& self, std::vector<RectTransform*>& out);
    /// Places `child` at (x, y) from the group's top-left corner (y downwards) with the given size.
    static void Place(RectTransform& child, float x, float y, float width, float height);
    /// 0, 0.5 or 1 for the alignment's column and row (row 0 is the top).
    Vec2 AlignmentFraction() const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float m_spacing = 0;
    bool m_childControlWidth = false;
    bool m_childControlHeight = false;
    bool m_childForceExpandWidth = true;
    bool m_childForceExpandHeight = true;
    bool m_reverseArrangement = false;
    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

    void Arrange(RectTransform& self) override;
    Vec2 PreferredSize(RectTransform& self) override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

  private:
    bool m_vertical;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t);
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t);
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup final : public LayoutGroup {
  public:
    Vec2 m_cellSize{100, 100};
    Vec2 m_spacing{0, 0};
    GridCorner m_startCorner = GridCorner::UpperLeft;
    /// Fill rows first (Horizontal) or columns first (Vertical).
    GridAxis m_startAxis = GridAxis::Horizontal;
    GridConstraint m_constraint = GridConstraint::Flexible;
    int m_constraintCount = 2;
    static void Reflect(TypeBuilder<GridLayoutGroup>& t);

    void Arrange(RectTransform& self) override;
    Vec2 PreferredSize(RectTransform& self) override;

  private:
    void GridShape(RectTransform& self, int count, int& columns, int& rows) const;
};

enum class FitMode { Unconstrained, PreferredSize };

/// Sizes its own rectangle to the preferred size of the layout group or text on the same object.
class ContentSizeFitter final : public Component {
  public:
    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
    static void Reflect(TypeBuilder<ContentSizeFitter>& t);

    void Fit(RectTransform& self);
};

}  // namespace engine

/*
 * Positions and sizes the children of layout groups and fits a rectangle to its content. Groups
 * share one path: LayoutChildren picks the participants, sizes are worked out, and Place writes
 * the result into the child's anchors, size and position. PreferredSize measures without moving
 * anything, and ContentSizeFitter uses it to resize the group's own rectangle, while Arrange works
 * from the size the rectangle has at that moment. Offsets here run from the parent's top-left
 * corner with y growing downwards, and Place alone converts them to the upward y of anchored
 * positions.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::LayoutElement);
ENGINE_REGISTER_COMPONENT(engine::HorizontalLayoutGroup);
ENGINE_REGISTER_COMPONENT(engine::VerticalLayoutGroup);
ENGINE_REGISTER_COMPONENT(engine::GridLayoutGroup);
ENGINE_REGISTER_COMPONENT(engine::ContentSizeFitter);
ENGINE_REGISTER_ENUM(engine::GridCorner,
                     {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}});
ENGINE_REGISTER_ENUM(engine::GridAxis, {{"Horizontal", 0}, {"Vertical", 1}});
ENGINE_REGISTER_ENUM(engine::GridConstraint,
                     {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});
ENGINE_REGISTER_ENUM(engine::FitMode, {{"Unconstrained", 0}, {"PreferredSize", 1}});

void RectOffset::Reflect(TypeBuilder<RectOffset>& t) {
    t.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field("m_ignoreLayout", &LayoutElement::m_ignoreLayout)
        .Field("m_preferredWidth", &LayoutElement::m_preferredWidth)
        .Field("m_preferredHeight", &LayoutElement::m_preferredHeight)
        .Field("m_flexibleWidth", &LayoutElement::m_flexibleWidth)
        .Field("m_flexibleHeight", &LayoutElement::m_flexibleHeight);
}

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("m_padding", &LayoutGroup::m_padding).Field("m_childAlignment", &LayoutGroup::m_childAlignment);
}

// Appends in hierarchy order without clearing `out`, so callers pass an empty vector.
void LayoutGroup::LayoutChildren(RectTransform& self, std::vector<RectTransform*>& out) {
    for (Transform* child : self.GetTransform().Children()) {
        GameObject& go = child->GetGameObject();
        if (!go.ActiveSelf()) continue;
        RectTransform* rt = RectTransform::Of(go);
        if (!rt) continue;
        LayoutElement* e = rt->Node().element.Get();
        // A disabled LayoutElement has no say, so its child takes part again.
        if (e && e->Enabled() && e->m_ignoreLayout) continue;
        out.push_back(rt);
    }
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float width, float height) {
    Vec2 pivot = child.Pivot();
    // Both anchors sit on the parent's top-left corner, so the anchors add nothing to the size and
    // sizeDelta is the size itself. Whatever anchors the child had are overwritten.
    child.m_anchorMin = child.m_anchorMax = Vec2(0, 1);
    child.m_sizeDelta = {width, height};
    // The anchored position is that of the pivot, so the pivot's share of the size is added. A 100
    // by 40 child with a centred pivot, placed at x 10, y 20, gets (60, -40).
    child.SetAnchoredPosition({x + pivot.x * width, -(y + (1.0f - pivot.y) * height)});
}

Vec2 LayoutGroup::AlignmentFraction() const {
    // Alignment values run row by row, three to a row. Value 5 gives 5 % 3 = 2 and 5 / 3 = 1, so
    // (1, 0.5): all spare width goes before the child and half of the spare height above it.
    int a = static_cast<int>(m_childAlignment);
    return {(a % 3) * 0.5f, (a / 3) * 0.5f};
}

namespace {

struct ChildSizes {
    float preferred[2] = {0, 0};
    float flexible[2] = {0, 0};
};

// Finds the size a child asks for and its share of spare space, per axis (0 is width, 1 is
// height).
ChildSizes SizesOf(RectTransform& child, const bool control[2], const bool expand[2]) {
    ChildSizes s;
    UiNodeCache& node = child.Node();
    LayoutElement* e = node.element.Get();
    if (e && !e->Enabled()) e = nullptr;
    Text* text = node.text.Get();
    Vec2 current = child.Size();
    for (int axis = 0; axis < 2; ++axis) {
        // A negative value means unset, which is also what a missing or disabled element yields.
        float preferred = axis == 0 ? (e ? e->m_preferredWidth : -1) : (e ? e->m_preferredHeight : -1);
        // On an axis the group does not control, the child's current size counts and its
        // LayoutElement's preferred size is ignored. On a controlled axis the order is
        // LayoutElement, then enabled Text, then 0.
        if (!control[axis])
            preferred = current[axis];
        else if (preferred < 0)
            preferred = text && text->Enabled() ? text->PreferredSize()[axis] : 0.0f;
        float flexible = axis == 0 ? (e ? e->m_flexibleWidth : -1) : (e ? e->m_flexibleHeight : -1);
        flexible = std::max(0.0f, flexible);
        // Forced expansion gives a weight of at least 1: a child with 0 is raised to 1, one with 3
        // keeps 3.
        if (expand[axis]) flexible = std::max(flexible, 1.0f);
        s.preferred[axis] = preferred;
        s.flexible[axis] = flexible;
    }
    return s;
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("m_spacing", &HorizontalOrVerticalLayoutGroup::m_spacing)
        .Field("m_childControlWidth", &HorizontalOrVerticalLayoutGroup::m_childControlWidth)
        .Field("m_childControlHeight", &HorizontalOrVerticalLayoutGroup::m_childControlHeight)
        .Field("m_childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_childForceExpandWidth)
        .Field("m_childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_childForceExpandHeight)
        .Field("m_reverseArrangement", &HorizontalOrVerticalLayoutGroup::m_reverseArrangement);
}
void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Base<HorizontalOrVerticalLayoutGroup>();
}
void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Base<HorizontalOrVerticalLayoutGroup>();
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(RectTransform& self) {
    std::vector<RectTransform*> children;
    LayoutChildren(self, children);
    const bool control[2] = {m_childControlWidth, m_childControlHeight};
    // Measuring reads preferred sizes alone, so the expansion flags have no bearing here.
    const bool expand[2] = {false, false};
    // Indexing by `along` and `across` lets one body serve both rows and columns.
    int along = m_vertical ? 1 : 0, across = 1 - along;
    float sum = 0, widest = 0;
    for (RectTransform* c : children) {
        ChildSizes s = SizesOf(*c, control, expand);
        sum += s.preferred[along];
        widest = std::max(widest, s.preferred[across]);
    }
    // The check matters for an empty group, where the unsigned size() - 1 would wrap to a huge
    // number. Widths 50, 60 and 70 with spacing 10 give 180 + 20 = 200 before padding.
    if (children.size() > 1) sum += m_spacing * static_cast<float>(children.size() - 1);
    Vec2 out;
    out[along] = sum + (along == 0 ? m_padding.Horizontal() : m_padding.Vertical());
    out[across] = widest + (across == 0 ? m_padding.Horizontal() : m_padding.Vertical());
    return out;
}

void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self) {
    std::vector<RectTransform*> children;
    LayoutChildren(self, children);
    // Also protects the unsigned size() - 1 in the spacing sum below.
    if (children.empty()) return;
    // Reverses the local list, leaving the hierarchy and so the drawing order as they were.
    if (m_reverseArrangement) std::reverse(children.begin(), children.end());
    const bool control[2] = {m_childControlWidth, m_childControlHeight};
    const bool expand[2] = {m_childForceExpandWidth, m_childForceExpandHeight};
    int along = m_vertical ? 1 : 0, across = 1 - along;
    Vec2 size = self.Size();
    Vec2 inner = {size.x - m_padding.Horizontal(), size.y - m_padding.Vertical()};
    Vec2 align = AlignmentFraction();

    std::vector<ChildSizes> sizes;
    float total = m_spacing * static_cast<float>(children.size() - 1), flexTotal = 0;
    for (RectTransform* c : children) {
        sizes.push_back(SizesOf(*c, control, expand));
        total += sizes.back().preferred[along];
        flexTotal += sizes.back().flexible[along];
    }
    // Clamped at zero, so children that do not fit keep their preferred size and run past the end
    // instead of shrinking.
    float free = std::max(0.0f, inner[along] - total);
    // Without flexible children the block keeps its size and is aligned inside the free space.
    float pos = flexTotal > 0 ? 0.0f : free * align[along];
    for (size_t i = 0; i < children.size(); ++i) {
        const ChildSizes& s = sizes[i];
        // Spare space is split by weight. With 300 inside, two children of 50 and spacing 10, 190
        // is free; weights 1 and 3 add 47.5 and 142.5, making cells of 97.5 and 192.5 that fill
        // the 300 together with the spacing.
        float cell = s.preferred[along] + (flexTotal > 0 ? free * s.flexible[along] / flexTotal : 0.0f);
        float childAlong = control[along] ? cell : s.preferred[along];
        // A child whose size is not controlled stays as it is inside its grown cell, and the
        // alignment decides where in the cell it sits.
        float offsetInCell = (cell - childAlong) * align[along];
        // Filling the cross axis takes both control and forced expansion; flexible weights play no
        // part on this axis.
        float childAcross =
            control[across] ? (expand[across] ? inner[across] : s.preferred[across]) : s.preferred[across];
        // Goes negative when the child is larger than the inner area: a centred child then spills
        // over equally on both sides.
        float acrossPos = (inner[across] - childAcross) * align[across];

        float x, y, w, h;
        if (along == 0) {
            x = m_padding.left + pos + offsetInCell;
            y = m_padding.top + acrossPos;
            w = childAlong;
            h = childAcross;
        } else {
            x = m_padding.left + acrossPos;
            y = m_padding.top + pos + offsetInCell;
            w = childAcross;
            h = childAlong;
        }
        Place(*children[i], x, y, w, h);
        // Advances by the cell, not the child, so a smaller child does not pull the next one
        // closer.
        pos += cell + m_spacing;
    }
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("m_cellSize", &GridLayoutGroup::m_cellSize)
        .Field("m_spacing", &GridLayoutGroup::m_spacing)
        .Field("m_startCorner", &GridLayoutGroup::m_startCorner)
        .Field("m_startAxis", &GridLayoutGroup::m_startAxis)
        .Field("m_constraint", &GridLayoutGroup::m_constraint)
        .Field("m_constraintCount", &GridLayoutGroup::m_constraintCount);
}

void GridLayoutGroup::GridShape(RectTransform& self, int count, int& columns, int& rows) const {
    // A count of zero or less is treated as 1, which keeps the divisions below valid.
    int n = std::max(1, m_constraintCount);
    if (m_constraint == GridConstraint::FixedColumnCount) {
        columns = n;
        // Division rounded up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
        rows = (count + columns - 1) / columns;
    } else if (m_constraint == GridConstraint::FixedRowCount) {
        rows = n;
        columns = (count + rows - 1) / rows;
    } else {
        float width = self.Size().x - m_padding.Horizontal();
        float pitch = m_cellSize.x + m_spacing.x;
        // The last column needs no spacing after it, so one spacing is added to the width first. A
        // width of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns, where 320 /
        // 110 would give 2. The small addend keeps rounding error from losing a column that just
        // fits. A pitch of zero or less puts all children in one row.
        columns = pitch > 0 ? static_cast<int>(std::floor((width + m_spacing.x + 1e-3f) / pitch)) : count;
        // The upper bound is kept at 1 or more because std::clamp needs its low bound not to
        // exceed its high one, even with no children. A grid narrower than one cell still gets a
        // column.
        columns = std::clamp(columns, 1, std::max(1, count));
        rows = (count + columns - 1) / columns;
    }
    rows = std::max(rows, count > 0 ? 1 : 0);
}

Vec2 GridLayoutGroup::PreferredSize(RectTransform& self) {
    std::vector<RectTransform*> children;
    LayoutChildren(self, children);
    int columns = 0, rows = 0;
    // In the flexible case the column count follows the current width, so the preferred height
    // depends on it too.
    GridShape(self, static_cast<int>(children.size()), columns, rows);
    auto extent = [](int n, float cell, float spacing) {
        // Spacing lies between cells: 3 cells of 100 with spacing 10 take 320. Zero cells take 0,
        // not minus one spacing.
        return n > 0 ? n * cell + (n - 1) * spacing : 0.0f;
    };
    return {extent(columns, m_cellSize.x, m_spacing.x) + m_padding.Horizontal(),
            extent(rows, m_cellSize.y, m_spacing.y) + m_padding.Vertical()};
}

void GridLayoutGroup::Arrange(RectTransform& self) {
    std::vector<RectTransform*> children;
    LayoutChildren(self, children);
    int count = static_cast<int>(children.size());
    // With at least one child, rows and columns are both 1 or more, so the divisions and
    // remainders below are valid.
    if (count == 0) return;
    int columns = 0, rows = 0;
    GridShape(self, count, columns, rows);
    // Filling columns first may need fewer columns than the constraint allows.
    if (m_startAxis == GridAxis::Vertical && m_constraint != GridConstraint::FixedColumnCount)
        columns = (count + rows - 1) / rows;
    Vec2 size = self.Size();
    Vec2 inner = {size.x - m_padding.Horizontal(), size.y - m_padding.Vertical()};
    float blockW = columns * m_cellSize.x + (columns - 1) * m_spacing.x;
    float blockH = rows * m_cellSize.y + (rows - 1) * m_spacing.y;
    Vec2 align = AlignmentFraction();
    // Aligns the whole block of cells within the padding, not the separate rows. A block wider
    // than the inner area makes the offset negative unless it is left-aligned.
    float startX = m_padding.left + (inner.x - blockW) * align.x;
    float startY = m_padding.top + (inner.y - blockH) * align.y;
    bool fromRight = m_startCorner == GridCorner::UpperRight || m_startCorner == GridCorner::LowerRight;
    bool fromBottom = m_startCorner == GridCorner::LowerLeft || m_startCorner == GridCorner::LowerRight;
    for (int i = 0; i < count; ++i) {
        int col, row;
        // The start axis decides which index runs fastest. Child 5 lands in column 2, row 1 when
        // filling rows of 3, but in row 2, column 1 when filling columns of 3.
        if (m_startAxis == GridAxis::Horizontal) {
            col = i % columns;
            row = i / columns;
        } else {
            row = i % rows;
            col = i / rows;
        }
        // Mirrors the index rather than the position: with 3 columns, column 0 becomes 2. An
        // incomplete last line therefore gathers on the start corner's side.
        if (fromRight) col = columns - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        Place(*children[i], startX + col * (m_cellSize.x + m_spacing.x),
              startY + row * (m_cellSize.y + m_spacing.y), m_cellSize.x, m_cellSize.y);
    }
}

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("m_horizontalFit", &ContentSizeFitter::m_horizontalFit)
        .Field("m_verticalFit", &ContentSizeFitter::m_verticalFit);
}

void ContentSizeFitter::Fit(RectTransform& self) {
    if (m_horizontalFit == FitMode::Unconstrained && m_verticalFit == FitMode::Unconstrained) return;
    UiNodeCache& node = self.Node();
    Vec2 preferred;
    // An enabled layout group takes precedence over text on the same object. With neither there is
    // nothing to measure and the size is left alone.
    if (LayoutGroup* group = node.layout.Get(); group && group->Enabled())
        preferred = group->PreferredSize(self);
    else if (Text* text = node.text.Get(); text && text->Enabled())
        preferred = text->PreferredSize();
    else
        return;
    Vec2 size = self.Size();
    // Sizes already within the tolerance are not written again, so a settled layout stays
    // untouched from one pass to the next.
    if (m_horizontalFit == FitMode::PreferredSize && std::abs(size.x - preferred.x) > 1e-4f)
        self.SetSizeWithCurrentAnchors(RectAxis::Horizontal, preferred.x);
    if (m_verticalFit == FitMode::PreferredSize && std::abs(size.y - preferred.y) > 1e-4f)
        self.SetSizeWithCurrentAnchors(RectAxis::Vertical, preferred.y);
}

}  // namespace engine

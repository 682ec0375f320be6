/*
 * Scrolls a content rectangle inside a viewport by drag, inertia, spring-back and normalized
 * position. GetBounds expresses both rectangles in the viewport's local units, and CalculateOffset
 * derives from them the correction that brings the content back to the view's edges. A drag
 * records its starting points and places the content relative to them, while OnLateUpdate measures
 * the velocity during the drag and uses it up afterwards. Change events come from OnLateUpdate, by
 * comparison with the previous position, and from the normalized setters.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::ScrollRect);
ENGINE_REGISTER_ENUM(engine::ScrollMovementType, {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});

namespace {

// Past the edge the content follows the pointer less and less, up to about half the view size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // With a view of 200, an overstretch of 100 gives 1 - 1 / 1.275, about 0.216, and so a shift
    // of about 43. The sign follows overStretching.
    return (1.0f - (1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("m_content", &ScrollRect::m_content)
        .Field("m_viewport", &ScrollRect::m_viewport)
        .Field("m_horizontal", &ScrollRect::m_horizontal)
        .Field("m_vertical", &ScrollRect::m_vertical)
        .Field("m_movementType", &ScrollRect::m_movementType)
        .Field("m_elasticity", &ScrollRect::m_elasticity)
        .Field("m_inertia", &ScrollRect::m_inertia)
        .Field("m_decelerationRate", &ScrollRect::m_decelerationRate)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = m_viewport.Get()) return v;
    return RectTransform::Of(GetGameObject());
}

// Goes through the content's world corners, so its scale and rotation count; the result is their
// axis-aligned bounds. False when a rectangle is missing or the viewport has no area on screen.
bool ScrollRect::GetBounds(Bounds2& view, Bounds2& content) const {
    RectTransform* viewport = Viewport();
    RectTransform* c = m_content.Get();
    if (!viewport || !c) return false;
    Rect vr = viewport->GetRect();
    view = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    Vec3 corners[4];
    c->GetWorldCorners(corners);
    Vec2 mn(std::numeric_limits<float>::max()), mx(std::numeric_limits<float>::lowest());
    for (auto& corner : corners) {
        Vec2 local;
        if (!viewport->ScreenPointToLocal({corner.x, corner.y}, local)) return false;
        mn = glm::min(mn, local);
        mx = glm::max(mx, local);
    }
    content = {mn, mx};
    // Content smaller than the view behaves as if it filled the view, placed by its pivot.
    Vec2 size = content.Size(), viewSize = view.Size();
    Vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = viewSize[axis] - size[axis];
        if (excess > 0) {
            // The pivot decides which side grows. In a view from -100 to 100, content from 0 to
            // 100 with pivot 1 has its centre moved from 50 to 0 and then spans the whole view.
            float centre = (content.min[axis] + content.max[axis]) * 0.5f - excess * (pivot[axis] - 0.5f);
            content.min[axis] = centre - viewSize[axis] * 0.5f;
            content.max[axis] = centre + viewSize[axis] * 0.5f;
        }
    }
    return true;
}

// The correction to add after moving the content by `delta`, or 0 on an axis without a gap. With a
// view from 0 to 200 and content from 0 to 500, a delta of 30 opens a gap on the left and returns
// -30. GetBounds has widened the content to at least the view, so a gap opens on one side of an
// axis at a time.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset(0);
    if (m_movementType == ScrollMovementType::Unrestricted) return offset;
    Bounds2 view, content;
    if (!GetBounds(view, content)) return offset;
    Vec2 mn = content.min + delta, mx = content.max + delta;
    if (m_horizontal) {
        if (mn.x > view.min.x)
            offset.x = view.min.x - mn.x;
        else if (mx.x < view.max.x)
            offset.x = view.max.x - mx.x;
    }
    if (m_vertical) {
        if (mx.y < view.max.y)
            offset.y = view.max.y - mx.y;
        else if (mn.y > view.min.y)
            offset.y = view.min.y - mn.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    RectTransform* c = m_content.Get();
    if (!c) return;
    Vec2 current = c->AnchoredPosition();
    if (!m_horizontal) p.x = current.x;
    if (!m_vertical) p.y = current.y;
    if (p != current) c->SetAnchoredPosition(p);
}

Vec2 ScrollRect::NormalizedPosition() const {
    Bounds2 view, content;
    if (!GetBounds(view, content)) return Vec2(0);
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = content.Size()[axis] - view.Size()[axis];
        // Nothing to scroll, so the division below is avoided and the result is 0 or 1.
        if (hidden <= 1e-3f)
            out[axis] = view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
        else
            out[axis] = (view.min[axis] - content.min[axis]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = m_content.Get();
    Bounds2 view, content;
    if (!c || !GetBounds(view, content) || !std::isfinite(value)) return;
    float hidden = content.Size()[axis] - view.Size()[axis];
    // Inverts NormalizedPosition: with 300 units hidden, a value of 1 wants the content's low edge
    // 300 below the view's. The value is not clamped, and moves of 0.01 or less are dropped
    // without an event.
    float wantedMin = view.min[axis] - value * hidden;
    Vec2 p = c->AnchoredPosition();
    float moved = p[axis] + wantedMin - content.min[axis];
    if (std::abs(moved - p[axis]) > 0.01f) {
        p[axis] = moved;
        c->SetAnchoredPosition(p);
        onValueChanged.Invoke(NormalizedPosition());
    }
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(v, 0);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalized(v, 1);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    m_velocity = Vec2(0);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* viewport = Viewport();
    RectTransform* c = m_content.Get();
    if (!IsActiveAndEnabled() || !viewport || !c) return;
    // Measured from where the drag began (the press), so the threshold distance is not lost.
    if (!viewport->ScreenPointToLocal(e.pressPosition, m_pointerStartLocal)) return;
    m_contentStartPosition = c->AnchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* viewport = Viewport();
    RectTransform* c = m_content.Get();
    if (!m_dragging || !IsActiveAndEnabled() || !viewport || !c) return;
    Vec2 local;
    if (!viewport->ScreenPointToLocal(e.position, local)) return;
    // Measured from the start of the drag and not from the last frame, so rounding and edge
    // corrections do not pile up.
    Vec2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    Vec2 offset = CalculateOffset(position - c->AnchoredPosition());
    // This puts the content exactly on the edge; the elastic branch then gives part of the
    // overshoot back. Dragged 100 too far in a view of 200, the offset is -100 and subtracting a
    // rubber delta of about -43 leaves the content 43 past the edge.
    position += offset;
    if (m_movementType == ScrollMovementType::Elastic) {
        Bounds2 view, content;
        if (GetBounds(view, content)) {
            if (offset.x != 0) position.x -= RubberDelta(offset.x, view.Size().x);
            if (offset.y != 0) position.y -= RubberDelta(offset.y, view.Size().y);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    m_dragging = false;
}

void ScrollRect::OnDisable() {
    m_dragging = false;
    m_velocity = Vec2(0);
    // The first update after enabling then only records the position, without an event or a
    // velocity measured across the pause.
    m_havePrev = false;
}

void ScrollRect::OnLateUpdate() {
    RectTransform* c = m_content.Get();
    if (!c) return;
    // Unscaled, so scrolling keeps its pace whatever the game's time scale is.
    float dt = Time::UnscaledDeltaTime();
    Vec2 offset = CalculateOffset(Vec2(0));
    if (!m_dragging && dt > 0 && (offset != Vec2(0) || m_velocity != Vec2(0))) {
        Vec2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (m_movementType == ScrollMovementType::Elastic && offset[axis] != 0) {
                float speed = m_velocity[axis];
                // The spring starts from the coasting speed and hands back the new one, so
                // coasting past an edge turns into the return without a jump.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                            m_elasticity, std::numeric_limits<float>::infinity(), dt);
                if (std::abs(speed) < 1) speed = 0;
                m_velocity[axis] = speed;
            } else if (m_inertia) {
                // The rate is the share of velocity left after one second, whatever the frame
                // rate: at 0.25, half a second leaves half.
                m_velocity[axis] *= std::pow(m_decelerationRate, dt);
                if (std::abs(m_velocity[axis]) < 1) m_velocity[axis] = 0;
                position[axis] += m_velocity[axis] * dt;
            } else {
                m_velocity[axis] = 0;
            }
        }
        if (m_movementType == ScrollMovementType::Clamped)
            position += CalculateOffset(position - c->AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    Vec2 now = c->AnchoredPosition();
    if (m_dragging && m_inertia && dt > 0 && m_havePrev) {
        Vec2 measured = (now - m_prevPosition) / dt;
        // Smooths the measured velocity: a frame of 0.02 s counts for a fifth, one of 0.1 s or
        // longer replaces the old value. Holding the pointer still measures 0 and lets the
        // velocity fade before the release.
        m_velocity = glm::mix(m_velocity, measured, std::min(1.0f, dt * 10.0f));
    }
    if (!m_havePrev || now != m_prevPosition) {
        if (m_havePrev) onValueChanged.Invoke(NormalizedPosition());
        m_prevPosition = now;
        m_havePrev = true;
    }
}

}  // namespace engine

/*
 * Moves a content rectangle behind a fixed view and places element copies on a grid inside it. The
 * drag handlers write the content position directly and leave a velocity only at release; OnUpdate
 * then picks one motion per frame: a requested animation, a snap, or free scrolling. Once Init has
 * made the content, its position is written through SetContentPosition, which keeps it in bounds.
 * m_elements and m_elementOriginalPositions are parallel lists and must change together. The
 * pitch, element size plus gap, ties grid places, centre indices and target positions to one
 * another.
 */
#include "kit/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIScrollView);

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Covers a fraction of the remaining distance, not a fixed step; callers clamp the factor to 0..1,
// so a long frame lands on the target instead of passing it.
engine::Vec2 MoveTowards(engine::Vec2 from, engine::Vec2 to, float factor) {
    return from + (to - from) * factor;
}
// -round(position / pitch), halves to even; no pitch means everything sits at index 0.
int IndexAt(float position, float pitch) {
    // The sign is left to the callers: x = -450 at pitch 300 gives -1.5, which rounds to -2, and
    // the horizontal caller turns it into index 2.
    if (pitch == 0.0f || !std::isfinite(position / pitch)) return 0;
    return static_cast<int>(std::nearbyint(position / pitch));
}
}  // namespace

void UIScrollView::Reflect(engine::TypeBuilder<UIScrollView>& t) {
    t.Field("m_elementTemplate", &UIScrollView::m_elementTemplate)
        .Field("m_maxHorizontalElements", &UIScrollView::m_maxHorizontalElements)
        .Field("m_offsetBetween", &UIScrollView::m_offsetBetween)
        .Field("m_topLeftOffset", &UIScrollView::m_topLeftOffset)
        .Field("m_scrollSpeed", &UIScrollView::m_scrollSpeed)
        .Field("m_scrollSpeedDecreaseTime", &UIScrollView::m_scrollSpeedDecreaseTime)
        .Field("m_dragSpeed", &UIScrollView::m_dragSpeed)
        .Field("m_endDragSpeed", &UIScrollView::m_endDragSpeed)
        .Field("m_endDragMaxDeltaMagnitude", &UIScrollView::m_endDragMaxDeltaMagnitude)
        .Field("m_endDragMaxTimeToAddForce", &UIScrollView::m_endDragMaxTimeToAddForce)
        .Field("m_dragHorizontalThreshold", &UIScrollView::m_dragHorizontalThreshold)
        .Field("m_dragVerticalThreshold", &UIScrollView::m_dragVerticalThreshold)
        .Field("m_snapEnabled", &UIScrollView::m_snapEnabled)
        .Field("m_snapMaxScrollVelocity", &UIScrollView::m_snapMaxScrollVelocity)
        .Field("m_snapSpeed", &UIScrollView::m_snapSpeed)
        .Field("m_scaleElements", &UIScrollView::m_scaleElements)
        .Field("m_elementScaleMin", &UIScrollView::m_elementScaleMin)
        .Field("m_elementScaleMax", &UIScrollView::m_elementScaleMax)
        .Field("m_elementScaleOffsetMaxDistance", &UIScrollView::m_elementScaleOffsetMaxDistance)
        .Field("m_offsetElements", &UIScrollView::m_offsetElements)
        .Field("m_offsetMin", &UIScrollView::m_offsetMin)
        .Field("m_offsetMax", &UIScrollView::m_offsetMax)
        .Field("m_animationEndConditionEpsilon", &UIScrollView::m_animationEndConditionEpsilon);
}

void UIScrollView::OnCreate() {
    Init();
}

// The flag is set only after the RectTransform is found, so a failed call can be repeated later.
// AddElement also calls this, which lets elements be added before OnCreate has run.
void UIScrollView::Init() {
    if (m_initialized) return;
    m_transform = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    if (!m_transform) {
        engine::LogError("UIScrollView on {0} needs a RectTransform", GetGameObject().Name());
        return;
    }
    m_initialized = true;
    engine::GameObject& contentObject = engine::GameObject::Create("Content", GetTransform());
    auto& content = contentObject.AddComponent<engine::RectTransform>();
    content.SetAnchors({0, 1}, {0, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta(m_transform->Size());
    content.SetAnchoredPosition({0, 0});
    content.SetLocalScale({1, 1, 1});
    m_content = engine::Ref<engine::RectTransform>(&content);

    // The size is read from the template before any element exists; if it cannot be read, it stays
    // zero and the pitch is just m_offsetBetween.
    if (auto tmpl = m_elementTemplate.Get()) {
        engine::RectTransform probe;
        if (tmpl->ReadComponent(probe)) m_elementSize = probe.m_sizeDelta;
    }
    m_calculatedOffsetBetween = m_elementSize + m_offsetBetween;
    UpdateResolutionFactor();
    Interactable = true;
}

// On a screen 960 pixels wide the x factor is 2, so a 10 pixel drag counts as 20; a screen size of
// zero gives 1 and avoids a division by zero.
void UIScrollView::UpdateResolutionFactor() {
    engine::IVec2 screen = engine::Input::ScreenSize();
    m_resolutionFactor = {screen.x > 0 ? 1920.0f / static_cast<float>(screen.x) : 1.0f,
                          screen.y > 0 ? 1080.0f / static_cast<float>(screen.y) : 1.0f};
}

void UIScrollView::OnRectTransformDimensionsChange() {
    UpdateResolutionFactor();
    if (!m_content || !m_transform) return;
    // The content is never smaller than the view, so the bounds below always hold.
    engine::Vec2 view = m_transform->Size();
    engine::Vec2 size = m_content->SizeDelta();
    m_content->SetSizeDelta({std::max(size.x, view.x), std::max(size.y, view.y)});
    SetContentPosition(ContentPosition());
}

// With 3 columns, pitch (300, 225) and the default top-left offset, index 7 is column 1, row 2 and
// lands at (450, -600).
engine::Vec2 UIScrollView::GridPosition(int index) const {
    int column = index;
    int row = 0;
    if (m_maxHorizontalElements > 0) {
        column = index % m_maxHorizontalElements;
        row = index / m_maxHorizontalElements;
    }
    return {m_topLeftOffset.x + static_cast<float>(column) * m_calculatedOffsetBetween.x,
            m_topLeftOffset.y - static_cast<float>(row) * m_calculatedOffsetBetween.y};
}

engine::GameObject* UIScrollView::AddElement(const engine::Template* templateOverride) {
    Init();
    if (!m_content) return nullptr;
    // Keeps the element template alive while the raw pointer below is in use.
    std::shared_ptr<const engine::Template> fallback;
    const engine::Template* tmpl = templateOverride;
    if (!tmpl) {
        fallback = m_elementTemplate.Get();
        tmpl = fallback.get();
    }
    if (!tmpl) {
        engine::LogError("UIScrollView {0}: no element template", GetGameObject().Name());
        return nullptr;
    }
    engine::GameObject& element = engine::Instantiate(*tmpl, &m_content->GetTransform());
    engine::Vec2 position = GridPosition(NumElements());
    if (auto* rt = engine::RectTransform::Of(element)) {
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetAnchoredPosition(position);
    }
    // The top-left offset is repeated as a margin on the far sides: an element at (450, -600) with
    // offset (150, -150) needs 600 by 750. The content can grow here but not shrink.
    engine::Vec2 size = m_content->SizeDelta();
    size.x = std::max(size.x, position.x + m_topLeftOffset.x);
    size.y = std::max(size.y, std::abs(position.y + m_topLeftOffset.y));
    m_content->SetSizeDelta(size);
    m_elements.emplace_back(&element);
    m_elementOriginalPositions.push_back(position);
    ApplyDistanceEffects(NumElements() - 1);
    return &element;
}

void UIScrollView::RemoveElement(int index) {
    if (index < 0 || index >= NumElements()) {
        engine::LogWarning("UIScrollView {0}: no element {1} to remove (of {2})", GetGameObject().Name(),
                           index, NumElements());
        return;
    }
    if (auto* go = m_elements[index].Get()) engine::Destroy(*go);
    m_elements.erase(m_elements.begin() + index);
    m_elementOriginalPositions.erase(m_elementOriginalPositions.begin() + index);
    // Later elements each move back one grid place. The write also drops any distance shift, which
    // ApplyDistanceEffects puts back afterwards.
    for (int i = index; i < NumElements(); ++i) {
        m_elementOriginalPositions[i] = GridPosition(i);
        if (auto* go = m_elements[i].Get())
            if (auto* rt = engine::RectTransform::Of(*go))
                rt->SetAnchoredPosition(m_elementOriginalPositions[i]);
    }
    ApplyDistanceEffects(index);
}

void UIScrollView::RemoveAllElements() {
    for (auto& element : m_elements)
        if (auto* go = element.Get()) engine::Destroy(*go);
    m_elements.clear();
    m_elementOriginalPositions.clear();
    if (m_content && m_transform) {
        m_content->SetSizeDelta(m_transform->Size());
        // The content is now exactly the view's size, so the bounds leave only (0, 0) and this
        // rewinds the scroll.
        SetContentPosition(ContentPosition());
    }
}

engine::GameObject* UIScrollView::GetElement(int index) const {
    if (index < 0 || index >= NumElements()) return nullptr;
    return m_elements[index].Get();
}

engine::Vec2 UIScrollView::ContentPosition() const {
    return m_content ? m_content->AnchoredPosition() : engine::Vec2{0, 0};
}

engine::Vec2 UIScrollView::ContentSize() const {
    return m_content ? m_content->SizeDelta() : engine::Vec2{0, 0};
}

void UIScrollView::SetContentPosition(engine::Vec2 position) {
    if (!m_content || !m_transform) return;
    engine::Vec2 p = position;
    bool clampedX = false, clampedY = false;
    ClampToBounds(p, clampedX, clampedY);
    if (clampedX) m_scrollVelocity.x = 0;
    if (clampedY) m_scrollVelocity.y = 0;
    m_content->SetAnchoredPosition(p);
}

// The checks run in the view's own units rather than on world corners, so a view that a window animation
// scales to nothing keeps its position instead of collapsing onto a bound.
void UIScrollView::ClampToBounds(engine::Vec2& p, bool& clampedX, bool& clampedY) const {
    if (!m_content || !m_transform) return;
    engine::Vec2 view = m_transform->Size();
    engine::Vec2 content = m_content->SizeDelta();
    // NaN would slip through the comparisons below, so it is replaced first; the replacement
    // itself does not count as a clamp.
    if (!std::isfinite(p.x)) p.x = 0;
    if (!std::isfinite(p.y)) p.y = 0;
    // A view 1000 wide over content 2400 wide allows x from -1400 to 0. The comparisons are
    // strict, so resting exactly on a bound is not a clamp and leaves the velocity alone.
    if (p.x + content.x < view.x) {
        p.x = view.x - content.x;
        clampedX = true;
    }
    if (p.x > 0) {
        p.x = 0;
        clampedX = true;
    }
    if (p.y < 0) {
        p.y = 0;
        clampedY = true;
    }
    if (p.y - content.y > -view.y) {
        p.y = content.y - view.y;
        clampedY = true;
    }
}

engine::Vec2 UIScrollView::NormalizedInvertedContentPosition() const {
    engine::Vec2 p = ContentPosition();
    engine::Vec2 s = ContentSize();
    return {s.x != 0 ? -p.x / s.x : 0.0f, s.y != 0 ? p.y / s.y : 0.0f};
}

// Strictly a column: in a grid of several rows it does not name a single element, and it is not
// limited to the element count.
int UIScrollView::ElementIndexHorizontalCenter() const {
    return -IndexAt(ContentPosition().x, m_calculatedOffsetBetween.x);
}

int UIScrollView::ElementIndexVerticalCenter() const {
    return IndexAt(ContentPosition().y, m_calculatedOffsetBetween.y);
}

// At this position column h sits m_topLeftOffset.x from the view's left edge, as column 0 does
// when unscrolled. The result may lie outside the bounds; SetContentPosition clamps it when it is
// applied.
engine::Vec2 UIScrollView::CalculateTargetPos(int h, int v) const {
    return {-static_cast<float>(h) * m_calculatedOffsetBetween.x,
            static_cast<float>(v) * m_calculatedOffsetBetween.y};
}

void UIScrollView::SetTargetPositionByIndex(int h, int v, bool animate) {
    if (!animate) {
        SetContentPosition(CalculateTargetPos(h, v));
        IsAnimating = false;
        return;
    }
    // The target is stored unclamped and uses the pitch of this moment, so Init must have run
    // before.
    m_animationContentTargetPosition = CalculateTargetPos(h, v);
    IsAnimating = true;
}

// IsAnimating is left as it is, so an unfinished animation carries on. With the stored indices at
// 0, the next OnUpdate notifies if the centre is elsewhere.
void UIScrollView::OnEnable() {
    m_scrollVelocity = {0, 0};
    IsDragging = false;
    m_elementIndexAtHorizontalCenter = 0;
    m_elementIndexAtVerticalCenter = 0;
}

void UIScrollView::OnPointerDown(engine::PointerEventData&) {
    m_scrollVelocity = {0, 0};
}

void UIScrollView::OnBeginDrag(engine::PointerEventData& e) {
    if (!Interactable) return;
    m_beginDragPos = e.position;
    m_beginDragTime = engine::Time::UnscaledTime();
    m_lastDragTime = m_beginDragTime;
    m_scrollVelocity = {0, 0};
    IsDragging = true;
    m_thresholdDisabled = false;
}

void UIScrollView::OnDrag(engine::PointerEventData& e) {
    if (!Interactable) return;
    const float now = engine::Time::UnscaledTime();
    if (!IsAnimating) {
        if (!m_thresholdDisabled) {
            engine::Vec2 travel = e.position - e.pressPosition;
            const bool hasH = m_dragHorizontalThreshold > 0, hasV = m_dragVerticalThreshold > 0;
            const bool passedH = hasH && std::abs(travel.x) > m_dragHorizontalThreshold;
            const bool passedV = hasV && std::abs(travel.y) > m_dragVerticalThreshold;
            m_thresholdDisabled = (!hasH && !hasV) || passedH || passedV;
        }
        engine::Vec2 p = ContentPosition();
        if (m_thresholdDisabled) {
            engine::Vec2 d = e.delta * m_dragSpeed * m_resolutionFactor;
            // The direction is chosen anew for each event, not once per drag: a grid follows the
            // larger axis, with ties going to horizontal.
            if (m_maxHorizontalElements >= 2) {
                if (std::abs(d.x) >= std::abs(d.y))
                    d.y = 0;
                else
                    d.x = 0;
            } else if (m_maxHorizontalElements == 1) {
                d.x = 0;
            } else {
                d.y = 0;
            }
            p += d;
        }
        SetContentPosition(p);
    }
    m_lastDragTime = now;
    if (now - m_beginDragTime > m_endDragMaxTimeToAddForce) {
        // Only the last stretch of a long drag counts as a flick.
        m_beginDragPos = e.position;
        m_beginDragTime = now;
    }
}

void UIScrollView::OnEndDrag(engine::PointerEventData& e) {
    if (!Interactable) return;
    IsDragging = false;
    if (engine::Time::UnscaledTime() - m_lastDragTime > m_endDragMaxTimeToAddForce || IsAnimating) return;
    engine::Vec2 f = (e.position - m_beginDragPos) * m_resolutionFactor;
    // A flick of (800, 600) has length 1000; with the default limit of 500 it is halved to (400,
    // 300), which keeps its direction.
    float length = glm::length(f);
    if (length > m_endDragMaxDeltaMagnitude && length > 0)
        f *= std::max(m_endDragMaxDeltaMagnitude, 0.0f) / length;
    f *= m_endDragSpeed;
    // Only the stronger axis gets velocity; a vertical flick in a single unbounded row is dropped.
    if (std::abs(f.x) > std::abs(f.y))
        m_scrollVelocity.x += f.x;
    else if (m_maxHorizontalElements >= 1)
        m_scrollVelocity.y += f.y;
}

// Uses the grid position, not the shifted one, so a shift does not feed back into the next frame's
// ratio. In a 1000 by 400 view with a centred pivot the top-left is (-500, 200); content at (-100,
// 0) and an element at (450, -200) give (-150, 0), and 150 of 300 is 0.5.
float UIScrollView::DistanceRatio(int index) const {
    if (!m_transform || !m_content) return 0;
    engine::Rect view = m_transform->GetRect();
    engine::Vec2 topLeft{view.x, view.y + view.height};
    engine::Vec2 at = topLeft + ContentPosition() + m_elementOriginalPositions[index];
    float distance = glm::length(at);
    if (m_elementScaleOffsetMaxDistance <= 0) return distance > 0 ? 1.0f : 0.0f;
    return Clamp01(distance / m_elementScaleOffsetMaxDistance);
}

void UIScrollView::ApplyDistanceEffects(int fromIndex) {
    for (int i = std::max(fromIndex, 0); i < NumElements(); ++i) {
        engine::GameObject* go = m_elements[i].Get();
        if (!go) continue;
        float t = DistanceRatio(i);
        if (m_scaleElements) {
            float s = m_elementScaleMax + (m_elementScaleMin - m_elementScaleMax) * t;
            go->GetTransform().SetLocalScale({s, s, 1});
        }
        if (m_offsetElements)
            if (auto* rt = engine::RectTransform::Of(*go))
                rt->SetAnchoredPosition(m_elementOriginalPositions[i] + m_offsetMin +
                                        (m_offsetMax - m_offsetMin) * t);
    }
}

void UIScrollView::OnUpdate() {
    if (!m_content) return;
    const float dt = engine::Time::UnscaledDeltaTime();
    // OnEndDrag returns early while not interactable, so an interrupted drag is ended here;
    // otherwise snapping would stay blocked.
    if (!Interactable) IsDragging = false;
    engine::Vec2 p = ContentPosition();
    if (IsAnimating) {
        p = MoveTowards(p, m_animationContentTargetPosition, Clamp01(dt * m_snapSpeed));
        SetContentPosition(p);
        engine::Vec2 now = ContentPosition();
        // A target beyond the bounds is reached as closely as the bounds allow, so it still ends.
        engine::Vec2 reachable = m_animationContentTargetPosition;
        bool clampedX = false, clampedY = false;
        ClampToBounds(reachable, clampedX, clampedY);
        if (std::abs(now.x - reachable.x) <= m_animationEndConditionEpsilon &&
            std::abs(now.y - reachable.y) <= m_animationEndConditionEpsilon)
            IsAnimating = false;
    } else if (m_snapEnabled && !IsDragging && glm::length(m_scrollVelocity) < m_snapMaxScrollVelocity) {
        engine::Vec2 target =
            CalculateTargetPos(ElementIndexHorizontalCenter(), ElementIndexVerticalCenter());
        SetContentPosition(MoveTowards(p, target, Clamp01(dt * m_snapSpeed)));
    } else {
        // During a drag the velocity is zero, so this leaves the content where OnDrag put it.
        SetContentPosition(p + m_scrollVelocity * m_scrollSpeed * dt);
    }
    // Decays in all three modes. With the defaults at 60 frames a second, one twelfth is lost per
    // frame, so a flick of 400 falls under the snap limit of 50 after about 24 frames.
    m_scrollVelocity = MoveTowards(m_scrollVelocity, {0, 0}, Clamp01(m_scrollSpeedDecreaseTime * dt));
    if (m_scaleElements || m_offsetElements) ApplyDistanceEffects(0);

    // The new index is stored before the signal fires, and the content has already moved, so
    // handlers see the current state. The vertical index is read afterwards and includes any move
    // a horizontal handler makes.
    int h = ElementIndexHorizontalCenter();
    if (h != m_elementIndexAtHorizontalCenter) {
        m_elementIndexAtHorizontalCenter = h;
        OnElementAtHorizontalCenterChangedEvent.Emit();
    }
    int v = ElementIndexVerticalCenter();
    if (v != m_elementIndexAtVerticalCenter) {
        m_elementIndexAtVerticalCenter = v;
        OnElementAtVerticalCenterChangedEvent.Emit();
    }
}

}  // namespace kit

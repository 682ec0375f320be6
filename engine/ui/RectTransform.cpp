/*
 * Computes a UI rectangle from its anchors, pivot and size delta and keeps the Transform's local x
 * and y in step with it. Sizes are worked out on demand by recursing through the parents, while
 * positions go through SyncFromTransform, which takes in an outside move, and then Changed, which
 * writes the result and remembers it for the next comparison. Corner, hit and mapping queries
 * first refresh the ancestors, except the NoRefresh variants, which rely on the caller having done
 * so. A per-object cache of UI components saves repeated cast searches.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <typeinfo>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::RectTransform);

namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
Vec2 XY(Vec3 v) {
    return {v.x, v.y};
}

}  // namespace

// The cache is out of date when the number of components changed or a reference that was once set
// no longer resolves. A slot that was never filled has no id and does not count as gone.
bool UiNodeCache::Stale(const GameObject& go) const {
    if (componentCount != go.Components().size()) return true;
    auto gone = [](const auto& ref) { return ref.Id() && !ref.Get(); };
    return gone(graphic) || gone(mask) || gone(group) || gone(layout) || gone(element) || gone(fitter) ||
           gone(canvas) || gone(text);
}

// Starts from an empty cache and keeps the first component of each kind in component order. The
// tests are independent, so one component can fill several slots.
void UiNodeCache::Refresh(const GameObject& go) {
    *this = UiNodeCache{};
    componentCount = go.Components().size();
    for (auto& owned : go.Components()) {
        Component* c = owned.get();
        if (c->IsDestroyRequested()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c); g && !graphic) graphic.Reset(g);
        if (auto* t = dynamic_cast<Text*>(c); t && !text) text.Reset(t);
        if (auto* m = dynamic_cast<Mask*>(c); m && !mask) mask.Reset(m);
        if (auto* cg = dynamic_cast<CanvasGroup*>(c); cg && !group) group.Reset(cg);
        if (auto* l = dynamic_cast<LayoutGroup*>(c); l && !layout) layout.Reset(l);
        if (auto* e = dynamic_cast<LayoutElement*>(c); e && !element) element.Reset(e);
        if (auto* f = dynamic_cast<ContentSizeFitter*>(c); f && !fitter) fitter.Reset(f);
        if (auto* cv = dynamic_cast<Canvas*>(c); cv && !canvas) canvas.Reset(cv);
        if (dynamic_cast<IRectDimensionsHandler*>(c)) hasDimensionHandlers = true;
    }
}

RectTransform* RectTransform::Of(const GameObject& go) {
    // RectTransform is final, so a type compare finds it without a cast search.
    for (auto& c : go.Components()) {
        Component& component = *c;
        if (typeid(component) == typeid(RectTransform) && !c->IsDestroyRequested())
            return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("m_anchorMin", &RectTransform::m_anchorMin)
        .Field("m_anchorMax", &RectTransform::m_anchorMax)
        .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition)
        .Field("m_sizeDelta", &RectTransform::m_sizeDelta)
        .Field("m_pivot", &RectTransform::m_pivot);
}

// Creates the cache on first use and checks it on each call. The returned reference is to the
// shared cache, whose contents a later call may rebuild.
UiNodeCache& RectTransform::Node() const {
    if (!m_node) m_node = std::make_unique<UiNodeCache>();
    if (m_node->Stale(GetGameObject())) m_node->Refresh(GetGameObject());
    return *m_node;
}

void RectTransform::OnCreate() {
    ApplyLayout();
}

RectTransform* RectTransform::ParentRect() const {
    Transform* parent = GetTransform().Parent();
    return parent ? Of(parent->GetGameObject()) : nullptr;
}

Canvas* RectTransform::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>();
}

// Without a parent rect the result has no size, so the anchors add nothing and the size is the
// size delta alone.
Rect RectTransform::ParentRectangle() const {
    RectTransform* parent = ParentRect();
    return parent ? parent->GetRect() : Rect{};
}

Rect RectTransform::GetRect() const {
    Rect pr = ParentRectangle();
    // The anchors claim a share of the parent and the size delta is added to it. With a parent 400
    // wide, anchors 0 to 1 and a delta of -20, the width is 380, and a pivot of 0.5 puts x at
    // -190.
    Vec2 size = Vec2(pr.width, pr.height) * (m_anchorMax - m_anchorMin) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

// The point in the parent's pivot-relative units from which the anchored position is measured.
// When the anchors are apart, the pivot picks the point between them: a parent 400 wide with its
// pivot at 0.5 starts at -200, so anchors 0 to 1 with an own pivot of 0.25 give -100.
Vec2 RectTransform::AnchorReference() const {
    Rect pr = ParentRectangle();
    Vec2 anchor = m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot;
    return Vec2(pr.x, pr.y) + Vec2(pr.width, pr.height) * anchor;
}

void RectTransform::SyncFromTransform() const {
    // Before the first write there is nothing to compare with, so the content fields win over the
    // position the Transform starts with.
    if (!m_applied) return;
    Vec3 local = GetTransform().LocalPosition();
    if (local == m_writtenLocal) return;
    // Someone moved the Transform: that position is now the truth.
    auto* self = const_cast<RectTransform*>(this);
    // Uses the anchors and pivot as they are now. The setters therefore sync before they change a
    // field; afterwards the outside position would be converted against the wrong reference.
    self->m_anchoredPosition = XY(local) - AnchorReference();
    m_writtenLocal = local;
}

// Pushes the fields to the Transform, keeping its z, and writes only when the position differs.
// Call SyncFromTransform first, or an outside move since the last write is overwritten.
void RectTransform::Changed() {
    Vec3 local = GetTransform().LocalPosition();
    Vec2 xy = AnchorReference() + m_anchoredPosition;
    Vec3 wanted(xy.x, xy.y, local.z);
    if (wanted != local) GetTransform().SetLocalPosition(wanted);
    m_writtenLocal = wanted;
    m_applied = true;
}

void RectTransform::ApplyLayout() {
    SyncFromTransform();
    Changed();
}

// Climbs to the topmost rect transform in an unbroken chain of parents and applies positions on
// the way back down, so the world matrix read next rests on current positions.
void RectTransform::RefreshChain() const {
    auto* self = const_cast<RectTransform*>(this);
    if (RectTransform* parent = ParentRect()) parent->RefreshChain();
    self->ApplyLayout();
}

void RectTransform::CheckDimensions() {
    Vec2 size = Size();
    // A negative width marks that nothing was measured yet: the first call records the size and
    // tells nobody.
    if (m_lastSize.x < 0) {
        m_lastSize = size;
        return;
    }
    // m_lastSize stays as it was here, so tiny changes add up over the passes until they count.
    if (std::abs(size.x - m_lastSize.x) < 1e-4f && std::abs(size.y - m_lastSize.y) < 1e-4f) return;
    m_lastSize = size;
    if (!Node().hasDimensionHandlers) return;
    // Gathered before the first call, so a handler that adds a component does not disturb the loop
    // over the component list.
    std::vector<IRectDimensionsHandler*> handlers;
    for (auto& c : GetGameObject().Components())
        if (auto* h = dynamic_cast<IRectDimensionsHandler*>(c.get()); h && c->IsActiveAndEnabled())
            handlers.push_back(h);
    for (auto* h : handlers) h->OnRectTransformDimensionsChange();
}

Vec2 RectTransform::AnchoredPosition() const {
    SyncFromTransform();
    return m_anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    SyncFromTransform();  // keeps an outside z change
    m_anchoredPosition = p;
    Changed();
}

Vec3 RectTransform::AnchoredPosition3D() const {
    Vec2 p = AnchoredPosition();
    return {p.x, p.y, GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vec3 p) {
    SyncFromTransform();
    m_anchoredPosition = {p.x, p.y};
    Vec3 local = GetTransform().LocalPosition();
    // The z has to reach the Transform before Changed, which reads it back from there.
    GetTransform().SetLocalPosition({local.x, local.y, p.z});
    m_writtenLocal.z = p.z;
    Changed();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    SyncFromTransform();
    m_anchorMin = v;
    Changed();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    SyncFromTransform();
    m_anchorMax = v;
    Changed();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SyncFromTransform();
    m_anchorMin = min;
    m_anchorMax = max;
    Changed();
}

// The anchored position is kept, so the rectangle itself moves: with both anchors together and a
// width of 100, going from pivot 0.5 to 0 shifts it 50 to the right.
void RectTransform::SetPivot(Vec2 v) {
    SyncFromTransform();
    m_pivot = v;
    Changed();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    SyncFromTransform();
    m_sizeDelta = v;
    Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    int i = axis == RectAxis::Horizontal ? 0 : 1;
    Rect pr = ParentRectangle();
    float parentSize = i == 0 ? pr.width : pr.height;
    Vec2 delta = m_sizeDelta;
    // The inverse of the size formula in GetRect: for a size of 150 in a parent 400 wide with
    // anchors 0.25 and 0.75, the delta is 150 - 200 = -50.
    delta[i] = size - parentSize * (m_anchorMax[i] - m_anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    SyncFromTransform();
    int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    float anchor = end ? 1.0f : 0.0f;
    m_anchorMin[axis] = anchor;
    m_anchorMax[axis] = anchor;
    m_sizeDelta[axis] = size;
    // Places the pivot so that the near edge ends up at the inset. For the right edge with inset
    // 10, size 100 and pivot 0.5 this gives -60: the pivot is 60 left of the parent's edge and the
    // right side 10 left of it. The other axis is untouched.
    m_anchoredPosition[axis] = end ? -inset - size * (1.0f - m_pivot[axis]) : inset + size * m_pivot[axis];
    Changed();
}

Vec3 RectTransform::LocalScale() const {
    return GetTransform().LocalScale();
}
void RectTransform::SetLocalScale(Vec3 s) {
    GetTransform().SetLocalScale(s);
}

void RectTransform::GetLocalCorners(Vec3 corners[4]) const {
    Rect r = GetRect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::WorldCornersNoRefresh(Vec3 corners[4]) const {
    GetLocalCorners(corners);
    const Mat4& m = GetTransform().LocalToWorldMatrix();
    for (int i = 0; i < 4; ++i) corners[i] = Vec3(m * Vec4(corners[i], 1.0f));
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
    RefreshChain();
    WorldCornersNoRefresh(corners);
}

Rect RectTransform::ScreenRectNoRefresh() const {
    Vec3 c[4];
    WorldCornersNoRefresh(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::ScreenRect() const {
    RefreshChain();
    return ScreenRectNoRefresh();
}

bool RectTransform::ContainsScreenPointNoRefresh(Vec2 p) const {
    Vec3 c3[4];
    WorldCornersNoRefresh(c3);
    Vec2 c[4] = {XY(c3[0]), XY(c3[1]), XY(c3[2]), XY(c3[3])};
    // The corners span a parallelogram on the screen; without area (a scale of 0 in x or y) nothing hits.
    if (std::abs(Cross(c[3] - c[0], c[1] - c[0])) < 1e-6f) return false;
    // A point is inside when it lies on the same side of all four edges. Either sign will do,
    // since a mirroring scale reverses the corner order, and a point exactly on an edge gives 0
    // and counts as inside.
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        float side = Cross(c[(i + 1) % 4] - c[i], p - c[i]);
        anyPositive |= side > 0;
        anyNegative |= side < 0;
    }
    return !(anyPositive && anyNegative);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    RefreshChain();
    return ContainsScreenPointNoRefresh(screen);
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    Vec3 c[4];
    GetWorldCorners(c);
    Vec2 origin = XY(c[0]);
    Vec2 u = XY(c[3]) - origin;  // along the width
    Vec2 v = XY(c[1]) - origin;  // along the height
    float det = Cross(u, v);
    if (std::abs(det) < 1e-12f) return false;
    Vec2 d = screen - origin;
    // Solves d = a * u + b * v, so a and b are the fractions along width and height. Points
    // outside the rectangle give values below 0 or above 1 and are still mapped, which lets a drag
    // continue beyond it.
    float a = Cross(d, v) / det;
    float b = Cross(u, d) / det;
    Rect r = GetRect();
    local = {r.xMin() + a * r.width, r.yMin() + b * r.height};
    return true;
}

bool RectTransform::ScreenPointToWorld(Vec2 screen, Vec3& world) const {
    Vec3 c[4];
    GetWorldCorners(c);
    // The overlay canvas is seen straight on: the world point is the screen point at the rectangle's depth.
    world = {screen.x, screen.y, (c[0].z + c[1].z + c[2].z + c[3].z) * 0.25f};
    return true;
}

}  // namespace engine

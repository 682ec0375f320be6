/*
 * Lays out and draws a UI tree in two separate passes over the same rects. UpdateLayout turns the
 * screen size into a scale factor, sizes the root rect in canvas units and lays out from parent to
 * child; BuildDrawList then walks the tree again and fills the draw list, passing alpha and
 * clipping down. BuildDrawList and the coordinate conversions reuse the scale factor stored by the
 * last UpdateLayout, so layout comes first in a frame. Enabled canvases sit in a shared registry,
 * from which All picks the roots in drawing order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Canvas);
ENGINE_REGISTER_COMPONENT(engine::CanvasScaler);
ENGINE_REGISTER_COMPONENT(engine::SafeArea);
ENGINE_REGISTER_ENUM(engine::CanvasScaleMode, {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});

// --- UiScreen -------------------------------------------------------------------------------------------

namespace {
// Empty means that the whole screen is usable.
std::optional<Rect>& SafeAreaOverride() {
    static std::optional<Rect> r;
    return r;
}
// Filled in OnEnable and emptied in OnDisable. Its order is the order of enabling, which decides
// between canvases of equal sorting order in All.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}
}  // namespace

Vec2 UiScreen::Size() {
    IVec2 s = Input::ScreenSize();
    // At least 1 pixel each way, because the scaler and SafeArea::Apply divide by this size or
    // take its logarithm.
    return {static_cast<float>(std::max(1, s.x)), static_cast<float>(std::max(1, s.y))};
}

Rect UiScreen::SafeArea() {
    Vec2 size = Size();
    Rect full{0, 0, size.x, size.y};
    if (!SafeAreaOverride()) return full;
    // Never outside the screen, whatever was set.
    Rect r = *SafeAreaOverride();
    float x0 = std::clamp(r.x, 0.0f, size.x), y0 = std::clamp(r.y, 0.0f, size.y);
    // The lower bound is the clamped near edge, so the size cannot turn negative. On a screen 100
    // wide, x 90 with width 30 gives 90 to 100, and x 120 collapses to width 0 at 100.
    float x1 = std::clamp(r.xMax(), x0, size.x), y1 = std::clamp(r.yMax(), y0, size.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Stored as given and clamped on each read, so the limits follow a later change of screen size.
void UiScreen::SetSafeArea(const Rect& pixels) {
    SafeAreaOverride() = pixels;
}
void UiScreen::ClearSafeArea() {
    SafeAreaOverride().reset();
}

// --- passes ---------------------------------------------------------------------------------------------

namespace {

// An inactive child is skipped with its whole subtree. A child without a RectTransform also ends
// the descent, so rects below it are not visited.
template <class F>
void ForEachChildRect(RectTransform& rt, F&& f) {
    for (Transform* child : rt.GetTransform().Children()) {
        GameObject& go = child->GetGameObject();
        if (!go.ActiveSelf()) continue;
        if (auto* crt = RectTransform::Of(go)) f(*crt);
    }
}

// Order matters: the rect is applied, then fitted, then its group arranges the children, and after
// that the children lay themselves out against a finished parent.
void LayoutNode(RectTransform& rt) {
    UiNodeCache& node = rt.Node();
    rt.ApplyLayout();
    if (ContentSizeFitter* fitter = node.fitter.Get(); fitter && fitter->Enabled()) fitter->Fit(rt);
    if (LayoutGroup* group = node.layout.Get(); group && group->Enabled()) group->Arrange(rt);
    rt.CheckDimensions();
    ForEachChildRect(rt, [](RectTransform& child) { LayoutNode(child); });
}

// The context is taken by value, so a changed alpha reaches the descendants but not the siblings.
void DrawNode(RectTransform& rt, UiDrawContext ctx) {
    UiNodeCache& node = rt.Node();
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25, or at 0.5 if the inner one ignores its
    // parents.
    if (CanvasGroup* group = node.group.Get(); group && group->Enabled())
        ctx.alpha = group->m_ignoreParentGroups ? group->Alpha() : ctx.alpha * group->Alpha();
    Mask* mask = node.mask.Get();
    if (mask && !mask->Enabled()) mask = nullptr;
    Graphic* graphic = node.graphic.Get();
    // An invisible graphic skips just its own drawing. The children are still visited, since a
    // group below may ignore parent groups and be visible again.
    if (graphic && graphic->Enabled() && !(mask && !mask->m_showMaskGraphic) && ctx.alpha > 0.0f &&
        graphic->DrawColor(ctx.alpha).a > 0.0f) {
        ctx.rect = &rt;
        graphic->Populate(ctx);
    }
    // Pushed after the node's own graphic, so the mask clips its descendants and not itself. Each
    // push needs the pop below.
    if (mask) ctx.list->PushClipRect(rt.ScreenRectNoRefresh());
    ForEachChildRect(rt, [&](RectTransform& child) { DrawNode(child, ctx); });
    if (mask) ctx.list->PopClipRect();
}

}  // namespace

// --- Canvas ---------------------------------------------------------------------------------------------

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("m_sortingOrder", &Canvas::m_sortingOrder);
}

void Canvas::OnCreate() {
    if (!GetGameObject().GetComponent<RectTransform>()) GetGameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    auto& r = Registry();
    // Refs to destroyed canvases are dropped here, and the search below prevents a second entry.
    std::erase_if(r, [](const Ref<Canvas>& c) { return !c; });
    if (std::find(r.begin(), r.end(), this) == r.end()) r.emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

RectTransform* Canvas::GetRectTransform() const {
    return GetGameObject().GetComponent<RectTransform>();
}

Vec2 Canvas::Size() const {
    RectTransform* rt = GetRectTransform();
    return rt ? rt->Size() : Vec2(0);
}

void Canvas::UpdateLayout() {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Vec2 screen = UiScreen::Size();
    float scale = 1.0f;
    if (auto* scaler = GetGameObject().GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
        scale = scaler->ComputeScaleFactor(screen);
    // Written as a negated comparison so that NaN is caught too; the scale is a divisor below and
    // in ScreenToCanvas.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    m_scaleFactor = scale;
    // Centred on the screen and scaled, so world space below is screen pixels.
    rt->m_anchorMin = rt->m_anchorMax = rt->m_pivot = Vec2(0.5f);
    // Size in canvas units: 1920 pixels at scale 2 give 960 units, which the local scale brings
    // back to 1920.
    rt->m_sizeDelta = screen / scale;
    rt->SetAnchoredPosition(screen * 0.5f);
    Transform& t = GetTransform();
    if (t.LocalScale() != Vec3(scale, scale, 1.0f)) t.SetLocalScale({scale, scale, 1.0f});
    LayoutNode(*rt);
}

void Canvas::BuildDrawList(DrawList2D& list) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    UiDrawContext ctx;
    ctx.list = &list;
    ctx.scaleFactor = m_scaleFactor;
    DrawNode(*rt, ctx);
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    return screen / m_scaleFactor;
}
Vec2 Canvas::CanvasToScreen(Vec2 canvas) const {
    return canvas * m_scaleFactor;
}

std::vector<Canvas*> Canvas::All() {
    std::vector<Canvas*> out;
    All(out);
    return out;
}

// Refills the caller's vector, so its capacity can be reused from frame to frame.
void Canvas::All(std::vector<Canvas*>& out) {
    out.clear();
    for (auto& ref : Registry()) {
        Canvas* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        Transform* parent = c->GetTransform().Parent();
        // The search starts at the parent, otherwise the canvas would find itself.
        if (parent && parent->GetGameObject().GetComponentInParent<Canvas>()) continue;  // drawn by its root
        out.push_back(c);
    }
    // Insertion sort by sorting order: stable and in place (stable_sort would allocate every frame).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->m_sortingOrder < out[j - 1]->m_sortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

// --- CanvasScaler ---------------------------------------------------------------------------------------

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("m_uiScaleMode", &CanvasScaler::m_uiScaleMode)
        .Field("m_referenceResolution", &CanvasScaler::m_referenceResolution)
        .Field("m_matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight)
        .Field("m_scaleFactor", &CanvasScaler::m_scaleFactor);
}

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
    if (m_uiScaleMode == CanvasScaleMode::ConstantPixelSize)
        return m_scaleFactor > 0.0f ? m_scaleFactor : 1.0f;
    // Also rejects NaN, and keeps the divisions and logarithms below finite.
    if (!(m_referenceResolution.x > 0.0f) || !(m_referenceResolution.y > 0.0f)) {
        LogWarning("CanvasScaler: the reference resolution must be positive; using a scale of 1");
        return 1.0f;
    }
    // Blending on a log scale keeps a 2x wider and 2x lower screen at the same scale for a match of 0.5.
    float logWidth = std::log2(screen.x / m_referenceResolution.x);
    float logHeight = std::log2(screen.y / m_referenceResolution.y);
    float match = Clamp01(m_matchWidthOrHeight);
    // Match 0 follows the width and 1 the height. With a reference of 1920x1080 and a screen of
    // 1920x2160 the logs are 0 and 1, so match 0 gives 1, match 1 gives 2 and 0.5 gives about
    // 1.41.
    return std::pow(2.0f, logWidth + (logHeight - logWidth) * match);
}

// --- SafeArea -------------------------------------------------------------------------------------------

void SafeArea::Apply() {
    auto* rt = GetGameObject().GetComponent<RectTransform>();
    if (!rt) return;
    Vec2 screen = UiScreen::Size();
    Rect safe = UiScreen::SafeArea();
    // Anchors are fractions of the screen, so the result fits when the parent rect covers the
    // screen. A safe range of 50 to 950 on a height of 1000 becomes 0.05 to 0.95.
    Vec2 min{safe.x / screen.x, safe.y / screen.y};
    Vec2 max{safe.xMax() / screen.x, safe.yMax() / screen.y};
    // Nothing is written when the rect already matches, so repeated calls are cheap.
    if (rt->AnchorMin() == min && rt->AnchorMax() == max && rt->SizeDelta() == Vec2(0) &&
        rt->AnchoredPosition() == Vec2(0))
        return;
    rt->SetAnchors(min, max);
    rt->SetSizeDelta(Vec2(0));
    rt->SetAnchoredPosition(Vec2(0));
}

}  // namespace engine

/*
 * Builds tweens for UI values by giving the tween library a getter, a setter, an end value and a
 * duration. Each public function only chooses the pair of accessors; Make wraps them so that they
 * can outlive the component.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace engine {

namespace {
// A tween of one component value that stops touching the component once it is gone.
template <class T, class C, class Get, class Set>
Tween Make(C& component, T end, float duration, Get get, Set set) {
    // The lambdas run long after this call returns, so they hold a Ref instead of the C++
    // reference. Once the component is gone the getter yields a default value and the setter does
    // nothing.
    Ref<C> ref(component);
    return Tweens::To<T>([ref, get] { return ref ? get(*ref) : T{}; },
                         [ref, set](T v) {
                             if (ref) set(*ref, v);
                         },
                         end, duration)
        .SetTarget(component.GetGameObject());
}
}  // namespace

Tween TweenAnchorPos(RectTransform& rect, Vec2 end, float duration) {
    return Make<Vec2>(
        rect, end, duration, [](RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, Vec2 v) { r.SetAnchoredPosition(v); });
}

// Also moves z, which TweenAnchorPos leaves out of its end value.
Tween TweenAnchorPos3D(RectTransform& rect, Vec3 end, float duration) {
    return Make<Vec3>(
        rect, end, duration, [](RectTransform& r) { return r.AnchoredPosition3D(); },
        [](RectTransform& r, Vec3 v) { r.SetAnchoredPosition3D(v); });
}

Tween TweenSizeDelta(RectTransform& rect, Vec2 end, float duration) {
    return Make<Vec2>(
        rect, end, duration, [](RectTransform& r) { return r.SizeDelta(); },
        [](RectTransform& r, Vec2 v) { r.SetSizeDelta(v); });
}

Tween TweenColor(Graphic& graphic, Color end, float duration) {
    return Make<Color>(
        graphic, end, duration, [](Graphic& g) { return g.GetColor(); },
        [](Graphic& g, Color c) { g.SetColor(c); });
}

Tween TweenFade(Graphic& graphic, float alpha, float duration) {
    return Make<float>(
        graphic, alpha, duration, [](Graphic& g) { return g.Alpha(); },
        [](Graphic& g, float a) { g.SetAlpha(a); });
}

Tween TweenFade(CanvasGroup& group, float alpha, float duration) {
    return Make<float>(
        group, alpha, duration, [](CanvasGroup& g) { return g.Alpha(); },
        [](CanvasGroup& g, float a) { g.SetAlpha(a); });
}

// SetFillAmount clamps every step, so an end of 1.2 makes the image reach full early and stay
// there until the tween ends. The change shows only on images of type Filled.
Tween TweenFillAmount(UiImage& image, float amount, float duration) {
    return Make<float>(
        image, amount, duration, [](UiImage& i) { return i.FillAmount(); },
        [](UiImage& i, float a) { i.SetFillAmount(a); });
}

}  // namespace engine

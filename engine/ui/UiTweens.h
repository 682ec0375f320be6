#pragma once
// Tweens of UI values. Like the transform tweens they target the element's GameObject: they die with it
// and Tweens::Kill(object) stops them. UI tweens usually want SetUpdate(true) (unscaled time).
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace engine {

class RectTransform;
class Graphic;
class CanvasGroup;
class UiImage;

Tween TweenAnchorPos(RectTransform& rect, Vec2 end, float duration);
Tween TweenAnchorPos3D(RectTransform& rect, Vec3 end, float duration);
Tween TweenSizeDelta(RectTransform& rect, Vec2 end, float duration);
/// The graphic's colour (alpha included).
Tween TweenColor(Graphic& graphic, Color end, float duration);
/// The graphic's alpha only.
Tween TweenFade(Graphic& graphic, float alpha, float duration);
Tween TweenFade(CanvasGroup& group, float alpha, float duration);
Tween TweenFillAmount(UiImage& image, float amount, float duration);

}  // namespace engine

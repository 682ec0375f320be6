#pragma once
// Tweens of an object's transform. Each one targets the GameObject, so it dies with the object and
// Tweens::Kill(object) stops it.
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace engine {

/// World position.
Tween TweenPosition(GameObject& object, Vec3 end, float duration);
Tween TweenLocalPosition(GameObject& object, Vec3 end, float duration);
Tween TweenScale(GameObject& object, Vec3 end, float duration);
/// Uniform scale on all three axes.
Tween TweenScale(GameObject& object, float end, float duration);
/// Local Euler angles in degrees (taken the long way if asked: no wrapping).
Tween TweenLocalEulerAngles(GameObject& object, Vec3 end, float duration);
/// Shakes the local scale towards start + punch and back, `vibrato` half swings that die out, ending on
/// the start scale. `elasticity` 0..1: how far a swing goes past the start.
Tween TweenPunchScale(GameObject& object, Vec3 punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
Tween TweenPunchPosition(GameObject& object, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);

}  // namespace engine

/*
 * Builds tweens that move, turn, scale or punch the transform of a GameObject. The plain ones go
 * through Make, which wraps a getter and a setter for Tweens::To; the punches hand their own pair
 * to Tweens::Punch. In both cases the object becomes the target, which lets the tween system find
 * the tween by object and end it when the object is destroyed.
 */
#include "engine/tween/TransformTweens.h"

namespace engine {

namespace {
// Getter and setter of a transform value that do nothing once the object is gone.
template <class Get, class Set>
Tween Make(GameObject& object, Vec3 end, float duration, Get get, Set set) {
    // The lambdas outlive this call, so they copy the Ref instead of capturing the object by
    // reference, which could dangle.
    Ref<GameObject> ref(object);
    return Tweens::To<Vec3>([ref, get] { return ref ? get(ref->GetTransform()) : Vec3(0); },
                            [ref, set](Vec3 v) {
                                if (ref) set(ref->GetTransform(), v);
                            },
                            end, duration)
        .SetTarget(object);
}
}  // namespace

Tween TweenPosition(GameObject& object, Vec3 end, float duration) {
    return Make(
        object, end, duration, [](Transform& t) { return t.Position(); },
        [](Transform& t, Vec3 v) { t.SetPosition(v); });
}

Tween TweenLocalPosition(GameObject& object, Vec3 end, float duration) {
    return Make(
        object, end, duration, [](Transform& t) { return t.LocalPosition(); },
        [](Transform& t, Vec3 v) { t.SetLocalPosition(v); });
}

Tween TweenScale(GameObject& object, Vec3 end, float duration) {
    return Make(
        object, end, duration, [](Transform& t) { return t.LocalScale(); },
        [](Transform& t, Vec3 v) { t.SetLocalScale(v); });
}

Tween TweenScale(GameObject& object, float end, float duration) {
    return TweenScale(object, Vec3(end), duration);
}

// The three angles are blended as plain numbers: a start read as 350 with an end of 10 turns back
// through 340 degrees.
Tween TweenLocalEulerAngles(GameObject& object, Vec3 end, float duration) {
    return Make(
        object, end, duration, [](Transform& t) { return t.LocalEulerAngles(); },
        [](Transform& t, Vec3 v) { t.SetLocalEulerAngles(v); });
}

Tween TweenPunchScale(GameObject& object, Vec3 punch, float duration, int vibrato, float elasticity) {
    Ref<GameObject> ref(object);
    // The fallback of 1 is the neutral scale; the setter ignores whatever is computed from it once
    // the object is gone.
    return Tweens::Punch<Vec3>([ref] { return ref ? ref->GetTransform().LocalScale() : Vec3(1); },
                               [ref](Vec3 v) {
                                   if (ref) ref->GetTransform().SetLocalScale(v);
                               },
                               punch, duration, vibrato, elasticity)
        .SetTarget(object);
}

Tween TweenPunchPosition(GameObject& object, Vec3 punch, float duration, int vibrato, float elasticity) {
    Ref<GameObject> ref(object);
    return Tweens::Punch<Vec3>([ref] { return ref ? ref->GetTransform().LocalPosition() : Vec3(0); },
                               [ref](Vec3 v) {
                                   if (ref) ref->GetTransform().SetLocalPosition(v);
                               },
                               punch, duration, vibrato, elasticity)
        .SetTarget(object);
}

}  // namespace engine

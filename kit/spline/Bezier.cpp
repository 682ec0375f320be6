/*
 * The cubic blends two quadratics that share b and c, so it runs from a at t = 0 to d at t = 1.
 */
#include "kit/spline/Bezier.h"

namespace kit {

using engine::Lerp;
using engine::Vec2;

Vec2 Bezier::EvaluateQuadratic(Vec2 a, Vec2 b, Vec2 c, float t) {
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

Vec2 Bezier::EvaluateCubic(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
    return Lerp(EvaluateQuadratic(a, b, c, t), EvaluateQuadratic(b, c, d, t), t);
}

}  // namespace kit

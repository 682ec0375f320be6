#pragma once
// A place on a spline, in world space.
#include "engine/math/Math.h"

namespace engine {

struct SplineSample {
    Vec3 location{0};
    Vec3 tangent{0, 0, 1};         ///< unit, in the direction of travel
    Vec3 up{0, 1, 0};              ///< unit, at right angles to the tangent, after roll (the banked up)
    float roll = 0;                ///< degrees, interpolated between the curve's two knots
    float distance = 0;            ///< arc length from the start of its own curve
    float t = 0;                   ///< the curve's Bézier parameter at this place
    int curveIndex = -1;           ///< -1 on a spline without curves
    Quat orientation{1, 0, 0, 0};  ///< +Z along the tangent, +Y along up
};

}  // namespace engine

#pragma once
// One knot of a spline as level content writes it:
//   {"position": [0, 0, 5], "inHandle": [0, 0, -2], "outHandle": [0, 0, 2], "roll": 15, "up": [0, 1, 0]}
// Everything is in the spline object's local space. Handles are offsets from the knot's position: the curve
// leaving this knot has its second control point at position + outHandle, the curve arriving has its third
// at position + inHandle. Zero handles are allowed; the curve then leaves the knot straight at its neighbour.
#include "engine/content/Reflection.h"

namespace engine {

struct SplineKnot {
    Vec3 position{0};
    Vec3 inHandle{0};
    Vec3 outHandle{0};
    float roll = 0;    ///< degrees about the direction of travel, the way a positive Euler z angle turns
    Vec3 up{0, 1, 0};  ///< the path's up before roll; a zero vector counts as world up

    static void Reflect(TypeBuilder<SplineKnot>& t) {
        t.Field("position", &SplineKnot::position)
            .Field("inHandle", &SplineKnot::inHandle)
            .Field("outHandle", &SplineKnot::outHandle)
            .Field("roll", &SplineKnot::roll)
            .Field("up", &SplineKnot::up);
    }
};

}  // namespace engine

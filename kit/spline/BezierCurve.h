#pragma once
// Cubic Bézier on 3D points by de Casteljau's construction, and a fixed polyline of it for ropes.
#include <vector>

#include "engine/math/Math.h"

namespace kit {

class BezierCurve {
  public:
    /// t is not clamped: values outside [0, 1] extrapolate the polynomial.
    static engine::Vec3 DeCasteljausAlgorithm(engine::Vec3 A, engine::Vec3 B, engine::Vec3 C, engine::Vec3 D,
                                              float t);
    /// Replaces the list's contents with 11 points: the curve at t = 0, 0.1, ..., 0.9 (single-precision
    /// sums) and then D itself, so the polyline always ends exactly on D.
    static void GetBezierCurve(engine::Vec3 A, engine::Vec3 B, engine::Vec3 C, engine::Vec3 D,
                               std::vector<engine::Vec3>& allRopeSections);
};

}  // namespace kit

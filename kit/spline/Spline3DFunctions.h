#pragma once
// Helpers over the engine's spline component.
#include "engine/spline/Spline.h"

namespace kit {

class Spline3DFunctions {
  public:
    /// The sample of `spline` nearest to a world point, and its arc length from the spline's start. Every
    /// curve is asked in order; a later curve wins only when strictly nearer, so ties keep the earlier one.
    /// The returned sample is the curve's own: its distance field is the distance within that curve.
    static engine::SplineSample GetProjectionSample(const engine::Spline& spline, engine::Vec3 pointToProject,
                                                    float& distanceInSpline);
};

}  // namespace kit

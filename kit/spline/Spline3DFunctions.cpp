/*
 * Splits the engine's projection result in two: the distance along the whole spline goes to the
 * out parameter, the sample is returned.
 */
#include "kit/spline/Spline3DFunctions.h"

namespace kit {

engine::SplineSample Spline3DFunctions::GetProjectionSample(const engine::Spline& spline,
                                                            engine::Vec3 pointToProject,
                                                            float& distanceInSpline) {
    engine::SplineProjection p = spline.ProjectNearest(pointToProject);
    distanceInSpline = p.distanceInSpline;
    return p.sample;
}

}  // namespace kit

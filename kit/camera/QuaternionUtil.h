#pragma once
// Rotation smoothing on the frame's scaled time, over the engine's component-wise quaternion smooth-damp.
#include "engine/math/Math.h"

namespace kit {

struct QuaternionUtil {
    /// One step from `rot` towards `target` (the shorter arc) with smoothing time `time`; `deriv` is the
    /// caller's state. A frame without scaled time (pause) returns `rot` unchanged.
    static engine::Quat SmoothDamp(engine::Quat rot, engine::Quat target, engine::Quat& deriv, float time);
};

}  // namespace kit

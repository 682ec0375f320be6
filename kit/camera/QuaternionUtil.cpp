/*
 * Feeds the frame's scaled delta time to the engine's smooth-damp, so callers supply only the
 * rotations, their state and the smoothing time.
 */
#include "kit/camera/QuaternionUtil.h"

#include "engine/core/Time.h"

namespace kit {

engine::Quat QuaternionUtil::SmoothDamp(engine::Quat rot, engine::Quat target, engine::Quat& deriv,
                                        float time) {
    return engine::SmoothDamp(rot, target, deriv, time, engine::Time::DeltaTime());
}

}  // namespace kit

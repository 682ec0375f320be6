/*
 * Assigning a newly constructed SplinePath also returns closing and automatic control points to
 * off.
 */
#include "kit/spline/SplinePathCreator.h"

#include "engine/core/Transform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SplinePathCreator);

void SplinePathCreator::CreatePath() {
    engine::Vec3 p = GetTransform().Position();
    path = SplinePath(engine::Vec2(p.x, p.y));
}

}  // namespace kit

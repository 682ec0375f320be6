#pragma once
// Where a world point shows on the screen through the main camera, for UI that sits over world objects.
// Kept in its own file: the camera's header and the UI image's header cannot share a translation unit.
#include "engine/math/Math.h"

namespace kit {

/// Screen pixels (bottom-left origin) and depth of `world` through the main camera; false without one.
bool WorldToScreenThroughMainCamera(engine::Vec3 world, engine::Vec3& screen);

}  // namespace kit

/*
 * Projects a world point through the main camera; without a camera, `screen` is left as it was.
 */
#include "kit/ui/UIScreenPoint.h"

#include "engine/render/Camera.h"

namespace kit {

bool WorldToScreenThroughMainCamera(engine::Vec3 world, engine::Vec3& screen) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    screen = camera->WorldToScreenPoint(world);
    return true;
}

}  // namespace kit

#pragma once
// Marks the box (a BoxCollider on the same object) whose edges a CameraBounding keeps out of view.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace kit {

class CameraBoundingVolume : public engine::Component {
  public:
    /// Forbid moving the camera along world x, respectively z.
    bool FreezeCameraPosX = false;
    bool FreezeCameraPosZ = false;

    static void Reflect(engine::TypeBuilder<CameraBoundingVolume>& t) {
        t.Field("FreezeCameraPosX", &CameraBoundingVolume::FreezeCameraPosX)
            .Field("FreezeCameraPosZ", &CameraBoundingVolume::FreezeCameraPosZ);
    }
};

}  // namespace kit

#pragma once
// A point the camera may turn to (an enemy, a pickup): the level manager picks the nearest one ahead.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace game {

class CameraTarget : public engine::Component {
  public:
    /// Metres from which the camera may pick it; 0 means any distance.
    float m_maxRange = 0;

    static void Reflect(engine::TypeBuilder<CameraTarget>& t) {
        t.Field("m_maxRange", &CameraTarget::m_maxRange);
    }
};

}  // namespace game

#pragma once
// A point the camera may turn to (an enemy, a pickup): the level manager picks the nearest one ahead.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace game {

class CameraTarget : public engine::Component {
  public:
    /// Metres from which the camera may pick it; 0 means any distance.
    float m_maxRange = 0;

    /// Every enabled target on an active object, in the order they were switched on. Main thread.
    static const std::vector<CameraTarget*>& Live();

    static void Reflect(engine::TypeBuilder<CameraTarget>& t) {
        t.Field("m_maxRange", &CameraTarget::m_maxRange);
    }

  protected:
    // The camera asks every frame; a level full of bones and halves is too big to walk for the few targets.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace game

#pragma once
// Turns its object towards a world direction after every frame's updates, easing by a fraction of the way
// each frame. It sets the world rotation, so it wins over whatever the parent turned during the frame.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace kit {

class SmoothLookAt : public engine::Component {
  public:
    /// Fraction of the remaining turn per second.
    float m_lerpSpeed = 1.0f;
    bool m_useUnscaledTime = false;
    /// World direction to face; shorter than about 0.03 leaves the rotation as it is.
    engine::Vec3 m_targetDir{0};

    static void Reflect(engine::TypeBuilder<SmoothLookAt>& t) {
        t.Field("m_lerpSpeed", &SmoothLookAt::m_lerpSpeed)
            .Field("m_useUnscaledTime", &SmoothLookAt::m_useUnscaledTime)
            .Field("m_targetDir", &SmoothLookAt::m_targetDir);
    }

  protected:
    void OnLateUpdate() override;
};

}  // namespace kit

#pragma once
// Scales its trail's lifetime with the time scale, so the trail keeps its length in world units while the
// game runs in slow motion.
#include "engine/content/Reflection.h"

namespace kit {

class TrailRendererIgnoreTimeScale : public engine::Component {
  public:
    float m_originalTime = 0;  ///< the trail's lifetime when this was created

  protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace kit

#pragma once
// A particle trail that follows the pointer until the press ends, then lets its particles die and removes
// its object.
#include "engine/content/Reflection.h"

namespace engine {
class Camera;
}

namespace kit {

class SwipeTrail : public engine::Component {
  public:
    /// The press has ended; the trail no longer follows.
    bool m_done = false;

    /// Where the camera's ray through `screen` meets the plane facing the camera one unit from the world
    /// origin; the origin when it misses.
    static engine::Vec3 PointOnPlane(const engine::Camera& camera, engine::Vec2 screen);

  protected:
    void OnUpdate() override;
};

}  // namespace kit

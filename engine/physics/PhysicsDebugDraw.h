#pragma once
// Wire-frame output for the collider overlay. The renderer implements it; physics never includes render
// headers. Called on the main thread from PhysicsWorld::DrawColliders.
#include "engine/math/Math.h"

namespace engine {

class PhysicsDebugDraw {
  public:
    virtual ~PhysicsDebugDraw() = default;
    /// One line segment in world space.
    virtual void DrawLine(const Vec3& from, const Vec3& to, const Color& color) = 0;
};

}  // namespace engine

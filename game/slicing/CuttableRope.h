#pragma once
// Lets the blade cut a rope: a trigger capsule on this object is kept along the rope from its anchor to its
// load, and a touch of anything on the "Sword" layer cuts the rope. While the rope is cut the capsule is
// off, so a reset rope is whole again until the next touch.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/rope/RopeController.h"

namespace game {

class CuttableRope : public engine::Component {
  public:
    /// Empty: the nearest rope in this object's parents.
    engine::Ref<kit::RopeController> m_rope;
    /// Capsule radius around the rope, metres.
    float m_radius = 0.08f;

    static void Reflect(engine::TypeBuilder<CuttableRope>& t) {
        t.Field("m_rope", &CuttableRope::m_rope).Field("m_radius", &CuttableRope::m_radius);
    }

  protected:
    void OnStart() override;
    void OnLateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnContactEnter(const engine::Collision& collision) override;

  private:
    void Touched(const engine::GameObject& other);
    void FollowRope();
};

}  // namespace game

#pragma once
// Lengthens the blade's colliders along their z axis for the equipped weapon.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class Collider;
}

namespace game {

class SwordColliderScaler : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Collider>> m_colliders;
    /// Local scales taken on the first frame, one per collider.
    std::vector<engine::Vec3> m_originalScales;

    static void Reflect(engine::TypeBuilder<SwordColliderScaler>& t);

  protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game

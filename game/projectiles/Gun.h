#pragma once
// Keeps a gun model pointing along its parent's forward direction, eased by the look-at beside it, so it
// trails the enemy's turn instead of snapping with it.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace kit {
class SmoothLookAt;
}

namespace game {

class Gun : public engine::Component {
  public:
    static void Reflect(engine::TypeBuilder<Gun>&) {}

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Ref<kit::SmoothLookAt> m_lookAt;
};

}  // namespace game

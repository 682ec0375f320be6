#pragma once
// Gives the sword its pointer input and its collision handler back some time after a blocked hit took them.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/time/Timer.h"

namespace game {

class Sword;
class SwordCollisionHandler;

class SwordInputEnabler : public engine::Component {
  public:
    kit::Timer m_timerEnableInput;
    engine::Ref<Sword> m_sword;
    engine::Ref<SwordCollisionHandler> m_swordCollisionHandler;

    /// Input and the collision handler return after `delay` unscaled seconds.
    void EnableInput(float delay) { m_timerEnableInput.Start(delay); }

    static void Reflect(engine::TypeBuilder<SwordInputEnabler>& t) {}

  protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace game

#pragma once
// A pickup a dying enemy scatters: it bursts out with a random push and spin, waits, then flies to the
// player's aim point and is collected by itself. A reward effect only: collecting raises OnDropCollected
// (the HUD turns it into a sound, a haptic and a UI particle) and adds no currency. The wait runs on
// unscaled time and the flight moves a fixed distance per frame, so both go on through slow motion and a
// paused game.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "kit/time/Timer.h"

namespace engine {
class Rigidbody;
}

namespace game {

class DroppedObject : public engine::Component {
  public:
    static engine::Signal<>& OnDropCollected();

    float m_forceScale = 5;
    float m_minYForceDir = 0.2f;
    float m_forwardForceScale = 5;
    float m_torqueScale = 5;
    float m_timeToCollect = 1;
    /// Distance moved per frame while flying.
    float m_collectSpeed = 10;
    /// Distance at which it counts as collected.
    float m_epsilon = 0.1f;
    kit::Timer m_timerCollect;

    /// Called once right after the drop is spawned; `moveDelay` staggers drops of one death.
    void Create(float moveDelay);
    bool IsFlying() const { return m_flying; }

    static void Reflect(engine::TypeBuilder<DroppedObject>& t);

  protected:
    void OnUpdate() override;

  private:
    engine::Ref<engine::Rigidbody> m_body;
    bool m_created = false;
    bool m_flying = false;
    bool m_collected = false;
};

}  // namespace game

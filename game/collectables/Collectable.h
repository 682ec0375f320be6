#pragma once
// A coin or key placed in a level. The player collects it by touching it, with its body or its blade; it
// counts once, adds to the level's coins or keys (credited when the level is won), then plays its "split"
// animation, which ends by destroying it. Trigger callbacks come from the physics step, on the main thread.
#include <cstdint>
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "kit/events/Events.h"

namespace engine {
class Animator;
}

namespace game {

class Collectable : public engine::Component {
  public:
    static engine::Signal<>& OnCoinCollected();
    static engine::Signal<>& OnKeyCollected();

    kit::CurrencyType m_currencyType = kit::CurrencyType::Coin;
    int32_t m_amount = 1;
    /// Activated on collection (a burst of particles); optional.
    engine::Ref<engine::GameObject> m_particleOnColelct;
    /// Played on collection; empty is silent.
    std::string m_soundID;
    bool m_slowMotionOnCollect = false;
    /// Collected already.
    bool m_destroyed = false;

    /// Destroys the pickup; the last event of its "split" animation.
    void DestroySelf();
    /// Whether touching `other` collects: the player's body or the blade, nothing else in the level.
    static bool IsCollector(const engine::Collider& other);

    static void Reflect(engine::TypeBuilder<Collectable>& t);

  protected:
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void Collect();
};

}  // namespace game

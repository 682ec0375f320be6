#pragma once
// A trigger volume of the level that asks for slow motion of its kind while the player is inside.
// It only records who is inside; the level manager reads it every frame. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "game/time/SlowMotionType.h"

namespace game {

class SlowMotionTrigger : public engine::Component {
  public:
    SlowMotionType m_type = SlowMotionType::Slow;
    /// The player's object while one of its colliders on the layer "Player" is inside, else empty.
    engine::Ref<engine::GameObject> m_player;

    bool IsCollidingWithPlayer() const { return static_cast<bool>(m_player); }

    /// The first of `triggers`, in order, that holds the player: true and its kind in `index`. Otherwise
    /// false and `index` unchanged. Destroyed triggers are skipped.
    static bool FirstHoldingPlayer(const std::vector<engine::Ref<SlowMotionTrigger>>& triggers,
                                   int32_t& index);

    static void Reflect(engine::TypeBuilder<SlowMotionTrigger>& t) {
        t.Field("m_type", &SlowMotionTrigger::m_type);
    }

  protected:
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game

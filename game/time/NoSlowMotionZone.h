#pragma once
// A trigger volume of the level inside which slow motion stays off, whatever asks for it.
// It only records who is inside; the level manager reads it every frame. Main thread only.
#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"

namespace game {

class NoSlowMotionZone : public engine::Component {
  public:
    /// The player's object while one of its colliders is inside, else empty.
    engine::Ref<engine::GameObject> m_player;

    /// The player's object a collider belongs to: the collider's object or its nearest ancestor tagged
    /// "Player"; nullptr for anything else.
    static engine::GameObject* PlayerOf(engine::Collider& collider);
    /// Whether any zone on an active object at or below `root` holds the player.
    static bool AnyHoldsPlayer(const engine::GameObject& root);

    static void Reflect(engine::TypeBuilder<NoSlowMotionZone>&) {}

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game

#pragma once
// The training ground: targets that come back after they were cut, and play that starts at once.
#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "kit/time/Timer.h"

namespace game {

/// Keeps one target standing at this object: spawns it on the first frame and again m_respawnDelay unscaled
/// seconds after it is gone (cut, or fallen below the configured kill height).
class TargetSpawner : public engine::Component {
  public:
    engine::AssetRef<engine::Template> m_template;
    float m_respawnDelay = 2.0f;
    engine::Ref<engine::GameObject> m_current;
    kit::Timer m_timer;

    engine::GameObject* Spawn();

    static void Reflect(engine::TypeBuilder<TargetSpawner>& t);

  protected:
    void OnStart() override;
    void OnUpdate() override;
};

/// Beside the level manager of a scene without a player: moves the level into play on its first frame, so
/// the blade answers the first touch.
class TrainingGround : public engine::Component {
  public:
    static void Reflect(engine::TypeBuilder<TrainingGround>& t) {}

  protected:
    void OnUpdate() override;
};

}  // namespace game

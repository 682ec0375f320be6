#pragma once
// Hit points of enemies and cuttable obstacles. The blade and projectiles take one point per hit while two or
// more are left; the last point is taken by the cut itself.
#include <cstdint>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace engine {
class Text;
class Animator;
}  // namespace engine

namespace game {

class HealthComponent : public engine::Component {
  public:
    int32_t m_maxHealth = 3;
    bool m_displayInHUD = false;
    /// Set to m_maxHealth when created.
    int32_t m_health = 3;
    /// Shows the number; the first text below this object when not set.
    engine::Ref<engine::Text> m_lifeDisplay;
    engine::AssetRef<engine::Template> m_takeDamageParticleTemplate;
    engine::Ref<engine::GameObject> m_takeDamageParticleSpawnPoint;
    /// Gets the "damage" trigger; the one on this object when not set.
    engine::Ref<engine::Animator> m_animator;
    /// Raised when the health reaches 0.
    engine::Signal<> OnDeathEvent;

    static constexpr float m_lifeDisplayPunchScaleFactor = 0.2f;
    static constexpr float m_lifeDisplayPunchDuration = 0.3f;

    void TakeDamage(int damage);
    float m_healthPercentage() const {
        return m_maxHealth > 0 ? static_cast<float>(m_health) / static_cast<float>(m_maxHealth) : 0.0f;
    }
    bool IsDead() const { return m_health == 0; }

    static void Reflect(engine::TypeBuilder<HealthComponent>& t);

  protected:
    void OnCreate() override;
};

}  // namespace game

#pragma once
// Demo-scene helper: every m_interval scaled seconds each spot launches m_template at m_target; every
// m_reflectEvery-th projectile is turned (or sent home) by an invisible blade once it is m_reflectDistance
// from the target, as a player's swing would.
#include <cstdint>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"

namespace game {

class Projectile;

class ProjectileVolleyDemo : public engine::Component {
  public:
    engine::AssetRef<engine::Template> m_template;
    std::vector<engine::Ref<engine::GameObject>> m_spots;
    engine::Ref<engine::GameObject> m_target;
    float m_interval = 2.0f;
    float m_firstShot = 0.2f;
    /// Seconds between the spots of one volley.
    float m_stagger = 0.15f;
    int32_t m_reflectEvery = 0;
    float m_reflectDistance = 2.0f;
    bool m_sendBack = false;
    bool m_isPlayer = false;

    static void Reflect(engine::TypeBuilder<ProjectileVolleyDemo>& t) {
        t.Field("m_template", &ProjectileVolleyDemo::m_template)
            .Field("m_spots", &ProjectileVolleyDemo::m_spots)
            .Field("m_target", &ProjectileVolleyDemo::m_target)
            .Field("m_interval", &ProjectileVolleyDemo::m_interval)
            .Field("m_firstShot", &ProjectileVolleyDemo::m_firstShot)
            .Field("m_stagger", &ProjectileVolleyDemo::m_stagger)
            .Field("m_reflectEvery", &ProjectileVolleyDemo::m_reflectEvery)
            .Field("m_reflectDistance", &ProjectileVolleyDemo::m_reflectDistance)
            .Field("m_sendBack", &ProjectileVolleyDemo::m_sendBack)
            .Field("m_isPlayer", &ProjectileVolleyDemo::m_isPlayer);
    }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Launch(engine::GameObject& spot);

    float m_next = 0;
    size_t m_spotIndex = 0;
    int32_t m_count = 0;
    std::vector<engine::Ref<Projectile>> m_toTurn;
};

}  // namespace game

/*
 * Launches shots from the spots in turn and turns some of them around in flight. OnStart sets the
 * first launch time, and OnUpdate launches from at most one spot per frame. Launch puts the chosen
 * shots in m_toTurn, which OnUpdate polls each frame until a shot is near enough to the target or
 * gone.
 */
#include "game/projectiles/ProjectileDemo.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/projectiles/Projectile.h"
#include "game/slicing/SlicingConfig.h"

ENGINE_REGISTER_COMPONENT(game::ProjectileVolleyDemo);

namespace game {

using namespace engine;

void ProjectileVolleyDemo::OnStart() {
    m_next = Time::TimeSinceStart() + m_firstShot;
}

void ProjectileVolleyDemo::Launch(GameObject& spot) {
    const GameObject* target = m_target.Get();
    if (!target) return;
    Vec3 from = spot.GetTransform().Position();
    GameObject* shot = Instantiate(m_template, from, Quat(1, 0, 0, 0));
    auto* projectile = shot ? shot->GetComponent<Projectile>() : nullptr;
    if (!projectile) return;
    ProjectileParam param;
    param.direction = target->GetTransform().Position() - from;
    param.isPlayer = m_isPlayer;
    param.owner.Reset(&spot);
    projectile->Create(param);
    // Without a level there is no player to arc towards: the demo's target stands in.
    if (projectile->m_guidedMissile && !m_isPlayer) {
        projectile->m_targetObj.Reset(const_cast<GameObject*>(target));
        projectile->m_startHeight = from.y;
    }
    // The short circuit means m_count advances only while turning is on. With m_reflectEvery at 3,
    // shots 3, 6 and 9 are queued.
    if (m_reflectEvery > 0 && ++m_count % m_reflectEvery == 0) m_toTurn.emplace_back(projectile);
}

void ProjectileVolleyDemo::OnUpdate() {
    if (!m_spots.empty() && Time::TimeSinceStart() >= m_next) {
        // An empty spot still uses up its turn, so the rhythm of the volley holds.
        if (GameObject* spot = m_spots[m_spotIndex].Get()) Launch(*spot);
        m_spotIndex = (m_spotIndex + 1) % m_spots.size();
        // Added to the planned time, not to the current one, so a late frame does not shift the
        // schedule. With three spots and the defaults, launches fall due at 0.2, 0.35, 0.5 and
        // then 2.5: the interval runs from the last spot of a volley.
        m_next += m_spotIndex == 0 ? std::max(m_interval, 0.1f) : m_stagger;
    }
    const GameObject* target = m_target.Get();
    const float force = SlicingData().m_projectileReflectForce;
    // Returning true drops the entry, so a shot is turned at most once; without a target the live
    // ones stay queued.
    std::erase_if(m_toTurn, [&](const Ref<Projectile>& r) {
        Projectile* p = r.Get();
        if (!p) return true;
        if (!target || glm::distance(p->GetTransform().Position(), target->GetTransform().Position()) >
                           m_reflectDistance)
            return false;
        if (m_sendBack)
            p->ReflectBackToOwner(force);
        else
            p->Reflect(force);
        return true;
    });
}

}  // namespace game

#include "game/bot/BotTargets.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/enemy/Enemy.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/EnemyShoot.h"
#include "game/projectiles/Projectile.h"
#include "game/slicing/CuttableRope.h"
#include "game/slicing/Slicable.h"

namespace game {

namespace {
engine::Signal<std::vector<BotTarget>&>& Sources() {
    static engine::Signal<std::vector<BotTarget>&> s;
    return s;
}

// Scratch kept between frames, so a collection allocates nothing once warmed.
std::vector<Enemy*> s_enemies;
std::vector<Slicable*> s_slicables;
std::vector<Projectile*> s_projectiles;
std::vector<CuttableRope*> s_ropes;

void CollectLevelObjects(std::vector<BotTarget>& out) {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    engine::GameObject& root = level->GetGameObject();
    s_enemies.clear();
    root.GetComponentsInChildren(s_enemies);
    for (const Enemy* e : s_enemies) {
        if (e->State == EnemyState::Removed || e->IsBeingRemoved()) continue;
        engine::Vec3 aim = e->GetProjectileTargetPos();
        // Aimed at the chest: the body runs down to the feet and up to the head, about half as far again.
        float below = std::max(0.0f, aim.y - e->GetTransform().Position().y);
        bool shoots = e->GetComponent<EnemyShoot>() != nullptr;
        out.push_back({aim, shoots ? BotTargetKind::Shooter : BotTargetKind::Enemy, below, below * 0.4f});
    }
    // What flies at the player: cut, reflected or sent back by the same swipe a player makes.
    s_projectiles.clear();
    root.GetComponentsInChildren(s_projectiles);
    for (const Projectile* p : s_projectiles)
        if (!p->IsSpent() && !p->m_isPlayer && !p->IsReflected)
            out.push_back({p->GetTransform().Position(), BotTargetKind::Projectile});
    s_slicables.clear();
    root.GetComponentsInChildren(s_slicables);
    for (const Slicable* s : s_slicables) {
        // Halves of earlier cuts fly off by themselves; an enemy's own body is aimed at above.
        if (s->timeLastSlice != 0 || s->IsDestroying() || s->m_consumed) continue;
        if (s->GetGameObject().GetComponentInParent<Enemy>()) continue;
        out.push_back({s->GetTransform().Position(), BotTargetKind::Prop});
    }
    // A hung load drops once its rope is cut: aim at the middle of the rope, the part the blade can cut.
    s_ropes.clear();
    root.GetComponentsInChildren(s_ropes);
    for (const CuttableRope* r : s_ropes) {
        const kit::RopeController* rope = r->m_rope.Get();
        if (!rope || rope->State() != kit::RopeControllerState::Connected) continue;
        const engine::GameObject* anchor = rope->whatTheRopeIsConnectedTo.Get();
        const engine::GameObject* load = rope->whatIsHangingFromTheRope.Get();
        if (!anchor || !load) continue;
        engine::Vec3 a = anchor->GetTransform().Position(), b = load->GetTransform().Position();
        out.push_back({(a + b) * 0.5f, BotTargetKind::Rope});
    }
}
}  // namespace

engine::Connection BotTargets::Register(Source source) {
    return Sources().Connect(std::move(source));
}

void BotTargets::Collect(std::vector<BotTarget>& out) {
    out.clear();
    CollectLevelObjects(out);
    Sources().Emit(out);
}

}  // namespace game

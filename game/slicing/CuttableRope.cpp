/*
 * Keeps a trigger capsule fitted to a rope and cuts the rope when a "Sword" object touches it.
 * OnStart finds the rope and the capsule, FollowRope refits the capsule every late update, and
 * both contact callbacks end in Touched. No cut flag is stored here: the rope's own Connected
 * state decides whether the capsule is on and whether a touch counts.
 */
#include "game/slicing/CuttableRope.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "game/stats/RunStats.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::CuttableRope);

void CuttableRope::OnStart() {
    // A rope assigned beforehand wins over the parent search; if neither gives one, FollowRope and
    // Touched return early.
    if (!m_rope) m_rope.Reset(GetGameObject().GetComponentInParent<kit::RopeController>());
    auto* capsule = GetGameObject().GetComponent<CapsuleCollider>();
    if (!capsule) capsule = &GetGameObject().AddComponent<CapsuleCollider>();
    capsule->m_isTrigger = true;
    // Must match the Vec3(0, 1, 0) axis that FollowRope turns towards the anchor.
    capsule->m_direction = 1;
    FollowRope();
}

void CuttableRope::OnLateUpdate() {
    FollowRope();
}

void CuttableRope::FollowRope() {
    kit::RopeController* rope = m_rope.Get();
    auto* capsule = GetGameObject().GetComponent<CapsuleCollider>();
    if (!rope || !capsule) return;
    bool whole = rope->State() == kit::RopeControllerState::Connected;
    // Done before the end checks, so a cut rope switches its capsule off even when an end is gone.
    if (capsule->Enabled() != whole) capsule->SetEnabled(whole);
    GameObject* anchor = rope->whatTheRopeIsConnectedTo.Get();
    GameObject* load = rope->whatIsHangingFromTheRope.Get();
    if (!whole || !anchor || !load) return;
    Vec3 a = anchor->GetTransform().Position(), b = load->GetTransform().Position();
    // The capsule stands along the straight line between the ends, which the drawn curve stays close to.
    GetTransform().SetPositionAndRotation((a + b) * 0.5f, FromToRotation(Vec3(0, 1, 0), a - b));
    capsule->m_radius = m_radius;
    // Never less than the diameter: with radius 0.08 and ends 0.05 apart the height is 0.16.
    capsule->m_height = std::max(glm::length(a - b), 2.0f * m_radius);
}

void CuttableRope::Touched(const GameObject& other) {
    kit::RopeController* rope = m_rope.Get();
    if (!rope || rope->State() != kit::RopeControllerState::Connected) return;
    if (other.Layer() != Layers::NameToLayer("Sword")) return;
    rope->CutRope();
    RunStats::Get().ropesCut += 1;
}

void CuttableRope::OnTriggerEnter(Collider& other) {
    Touched(other.GetGameObject());
}

void CuttableRope::OnContactEnter(const Collision& collision) {
    if (GameObject* other = collision.gameObject.Get()) Touched(*other);
}

}  // namespace game

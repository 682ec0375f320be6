#include "kit/ragdoll/RagdollPuppet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"

ENGINE_REGISTER_COMPONENT(kit::RagdollPuppet);

namespace kit {

using namespace engine;

namespace {

// A landing opens the joints of its limbs by centimetres within a step; they close in the next one.
constexpr float kLimbStiffness = 1.0f;

template <class T>
void SwitchParts(const std::vector<Ref<Rigidbody>>& bodies, bool on) {
    for (const Ref<Rigidbody>& ref : bodies)
        if (Rigidbody* body = ref.Get())
            for (T* part : body->GetGameObject().GetComponents<T>()) part->SetEnabled(on);
}

}  // namespace

std::vector<Rigidbody*> RagdollPuppet::Rigidbodies() const {
    return GetGameObject().GetComponentsInChildren<Rigidbody>();
}

Rigidbody& RagdollPuppet::AddLimb(const RagdollLimbDesc& desc) {
    GameObject& bone = *desc.bone;
    if (int layer = Layers::NameToLayer(m_aliveLayer); layer >= 0) bone.SetLayer(layer);
    Component* collider = nullptr;
    Component* joint = nullptr;
    if (desc.box) {
        auto& box = bone.AddComponent<BoxCollider>();
        collider = &box;
        box.m_center = desc.center;
        box.m_size = desc.boxSize;
    } else {
        auto& capsule = bone.AddComponent<CapsuleCollider>();
        collider = &capsule;
        capsule.m_center = desc.center;
        capsule.m_radius = desc.radius;
        capsule.m_height = std::max(desc.height, 2 * desc.radius);
        capsule.m_direction = desc.direction;
    }
    auto& body = bone.AddComponent<Rigidbody>();
    body.m_mass = desc.mass;
    body.m_isKinematic = true;
    // A little damping so a limp body comes to rest instead of rocking on its rounded limbs.
    body.m_drag = 0.1f;
    body.m_angularDrag = 1.2f;
    // A limb lands end first at several metres per second: it must stop at the ground, not a step into it.
    body.m_collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;

    if (desc.parent && desc.joint != RagdollJoint::None) {
        const Transform& self = bone.GetTransform();
        const Transform& parent = desc.parent->GetTransform();
        Vec3 connectedAnchor = parent.InverseTransformPoint(self.TransformPoint(desc.anchor));
        // The parent's rotation relative to this limb where the joint is centred.
        Quat rest = glm::inverse(self.Rotation() * desc.coneCentre) * parent.Rotation();
        if (desc.joint == RagdollJoint::Hinge) {
            auto& hinge = bone.AddComponent<HingeJoint>();
            joint = &hinge;
            hinge.m_connectedBody.Reset(desc.parent);
            hinge.m_anchor = desc.anchor;
            hinge.m_connectedAnchor = connectedAnchor;
            hinge.m_axis = desc.axis;
            hinge.m_useLimits = true;
            hinge.m_lowerLimit = desc.lowerLimit;
            hinge.m_upperLimit = desc.upperLimit;
            hinge.m_useRestRotation = true;
            hinge.m_restRotation = glm::inverse(self.Rotation()) * parent.Rotation();
            hinge.m_anchorStiffness = kLimbStiffness;
        } else {
            auto& cone = bone.AddComponent<ConeTwistJoint>();
            joint = &cone;
            cone.m_connectedBody.Reset(desc.parent);
            cone.m_anchor = desc.anchor;
            cone.m_connectedAnchor = connectedAnchor;
            cone.m_axis = desc.axis;
            cone.m_swingLimit = desc.swingLimit;
            cone.m_twistLimit = desc.twistLimit;
            cone.m_useRestRotation = true;
            cone.m_restRotation = rest;
            cone.m_anchorStiffness = kLimbStiffness;
        }
    }
    if (m_limbsOut && !m_dead) {
        if (joint) joint->SetEnabled(false);
        collider->SetEnabled(false);
        body.SetEnabled(false);
    }
    m_cached = false;
    return body;
}

void RagdollPuppet::CacheBodies() {
    if (m_cached) return;
    m_cached = true;
    m_bodies.clear();
    std::vector<Rigidbody*> bodies = Rigidbodies();
    for (Rigidbody* body : bodies) m_bodies.emplace_back(body);
    m_parents.assign(bodies.size(), -1);
    m_pivots.assign(bodies.size(), Vec3(0));
    m_connectedPivots.assign(bodies.size(), Vec3(0));
    m_spans.assign(bodies.size(), 0.0f);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Rigidbody* parent = nullptr;
        GameObject& object = bodies[i]->GetGameObject();
        if (auto* cone = object.GetComponent<ConeTwistJoint>()) {
            parent = cone->m_connectedBody.Get();
            m_pivots[i] = cone->m_anchor;
            m_connectedPivots[i] = cone->m_connectedAnchor;
        } else if (auto* hinge = object.GetComponent<HingeJoint>()) {
            parent = hinge->m_connectedBody.Get();
            m_pivots[i] = hinge->m_anchor;
            m_connectedPivots[i] = hinge->m_connectedAnchor;
        }
        auto found = std::find(bodies.begin(), bodies.end(), parent);
        // Only a parent above it in the hierarchy: moving a limb's object moves what hangs from it.
        if (parent && found != bodies.end() && bodies[i]->GetTransform().IsChildOf(parent->GetTransform())) {
            m_parents[i] = static_cast<int>(found - bodies.begin());
            m_spans[i] =
                glm::distance(bodies[i]->GetTransform().Position(), parent->GetTransform().Position());
        }
    }
    m_previous = m_last = Sample{};
    // Also what was hung on the limbs after they were built (a held item with its own body).
    if (m_limbsOut && !m_dead) SetLimbsSimulated(false);
}

void RagdollPuppet::KeepLimbsOutUntilKill() {
    if (m_dead) return;
    m_limbsOut = true;
    m_cached = false;
    CacheBodies();
}

void RagdollPuppet::SetLimbsSimulated(bool on) {
    // Bodies first when switching on, so each collider and joint finds its body; last when switching off.
    if (on) {
        SwitchParts<Rigidbody>(m_bodies, on);
        SwitchParts<Collider>(m_bodies, on);
        SwitchParts<Joint>(m_bodies, on);
    } else {
        SwitchParts<Joint>(m_bodies, on);
        SwitchParts<Collider>(m_bodies, on);
        SwitchParts<Rigidbody>(m_bodies, on);
    }
}

void RagdollPuppet::Record(Sample& out) const {
    out.positions.resize(m_bodies.size());
    out.rotations.resize(m_bodies.size());
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        const Rigidbody* body = m_bodies[i].Get();
        if (!body) continue;
        const Transform& t = body->GetTransform();
        out.positions[i] = t.Position();
        out.rotations[i] = t.Rotation();
    }
    out.time = Time::TimeSinceStart();
    out.frame = Time::FrameCount();
    out.animated = m_posedFrame >= 0 && m_posedFrame == out.frame - 1;
}

void RagdollPuppet::Stiffen(float keep) {
    // Tree order: a parent's velocities are final before its children are damped against them.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* body = m_bodies[i].Get();
        Rigidbody* parent = m_parents[i] >= 0 ? m_bodies[m_parents[i]].Get() : nullptr;
        if (!body || !parent) continue;
        Vec3 pivot = body->GetTransform().TransformPoint(m_pivots[i]);
        Vec3 spin = body->AngularVelocity();
        Vec3 lost = (spin - parent->AngularVelocity()) * (1.0f - keep);
        // Turning less about the joint point, not about the limb's own centre, so the joint stays closed.
        body->SetAngularVelocity(spin - lost);
        body->SetVelocity(body->Velocity() - glm::cross(lost, body->WorldCenterOfMass() - pivot));
    }
}

namespace {

/// The lowest world point of a limb's collider as the physics world sees it: a box with its edges rounded
/// off by its collision margin (at most 4 cm, an eighth of its thinnest side).
bool LowestPoint(const Collider& collider, Vec3& out) {
    const Transform& t = collider.GetTransform();
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        Vec3 size = glm::abs(box->m_size) * t.LossyScale();
        float margin = std::min(0.04f, std::min({size.x, size.y, size.z}) * 0.125f);
        Vec3 inner = glm::max(
            glm::abs(box->m_size) - Vec3(2 * margin) / glm::max(t.LossyScale(), Vec3(1e-6f)), Vec3(0));
        out = Vec3(0, 1e9f, 0);
        for (int i = 0; i < 8; ++i) {
            Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            Vec3 p = t.TransformPoint(box->m_center + corner * inner);
            if (p.y < out.y) out = p;
        }
        out.y -= margin;
        return true;
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        Vec3 axis(0);
        axis[capsule->m_direction] = std::max(capsule->m_height * 0.5f - capsule->m_radius, 0.0f);
        Vec3 a = t.TransformPoint(capsule->m_center + axis), b = t.TransformPoint(capsule->m_center - axis);
        out = (a.y < b.y ? a : b) - Vec3(0, capsule->m_radius * t.LossyScale().y, 0);
        return true;
    }
    return false;
}

}  // namespace

float RagdollPuppet::HeightAboveGround(Vec3 point) const {
    int layer = Layers::NameToLayer(m_deadLayer);
    LayerMask mask(layer >= 0 ? LayerMatrix::Global().Row(layer) : 0xffffffffu);
    for (const RaycastHit& hit : Physics::RaycastAll(Ray{point + Vec3(0, kRayAbove, 0), Vec3(0, -1, 0)},
                                                     kRayAbove + kFarAbove, mask, QueryTriggers::Ignore)) {
        const Rigidbody* other = hit.rigidbody.Get();
        if (other && std::any_of(m_bodies.begin(), m_bodies.end(),
                                 [other](const Ref<Rigidbody>& b) { return b.Get() == other; }))
            continue;
        return hit.distance - kRayAbove;
    }
    return kFarAbove;
}

float RagdollPuppet::LowestShift(size_t index) const {
    const Rigidbody* body = m_bodies[index].Get();
    if (!body) return 0;
    float lowest = -kFarAbove;
    for (const Collider* collider : body->GetGameObject().GetComponents<Collider>()) {
        Vec3 low;
        if (!collider->Enabled() || collider->m_isTrigger || !LowestPoint(*collider, low)) continue;
        // Above the ground: free to drop that far. In it: lifted out, all but a resting contact's depth.
        float above = HeightAboveGround(low);
        lowest = std::max(lowest, above >= 0 ? -above : std::max(-above - kRestingDepth, 0.0f));
    }
    return lowest;
}

float RagdollPuppet::Slack(size_t index) const {
    return std::max(m_jointTolerance, m_jointSlack * m_spans[index]);
}

void RagdollPuppet::Project() {
    const size_t n = m_bodies.size();
    m_shifts.assign(n, Vec3(0));
    m_weights.assign(n, 0.0f);
    m_lowest.assign(n, -kFarAbove);
    bool open = false, moving = false;
    Vec3 bottom(0, 1e9f, 0);
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* body = m_bodies[i].Get();
        if (!body || body->IsSleeping()) continue;
        m_weights[i] = 1.0f / std::max(body->m_mass, 1e-3f);
        moving |= glm::length(body->Velocity()) > m_settleSpeed;
        if (Rigidbody* parent = m_parents[i] >= 0 ? m_bodies[m_parents[i]].Get() : nullptr)
            open |= glm::distance(parent->GetTransform().TransformPoint(m_connectedPivots[i]),
                                  body->GetTransform().TransformPoint(m_pivots[i])) > Slack(i);
        for (const Collider* collider : body->GetGameObject().GetComponents<Collider>())
            if (Vec3 low; collider->Enabled() && !collider->m_isTrigger && LowestPoint(*collider, low) &&
                          low.y < bottom.y)
                bottom = low;
    }
    // Limbs sink in only as they land, so rays are cast only then, and limb by limb only near the ground.
    // Nothing moves until they are all cast: one sync of the physics world serves them all.
    if (!open && !moving) return;
    bool due = open;
    {
        Physics::QueryBatch batch;
        if (HeightAboveGround(bottom) < kFarAbove)
            for (size_t i = 0; i < n; ++i) {
                const Rigidbody* body = m_bodies[i].Get();
                if (!body || body->IsSleeping()) continue;
                m_lowest[i] = LowestShift(i);
                due |= m_lowest[i] > 0;
            }
    }
    if (!due) return;
    // Position-based: each open joint closes by moving both limbs, the lighter further, and no limb goes
    // into the ground; what one cannot take the other makes up in the next pass.
    for (size_t i = 0; i < n; ++i) m_shifts[i].y = std::max(0.0f, m_lowest[i]);
    for (int pass = 0; pass < kProjectionPasses; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            int p = m_parents[i];
            Rigidbody* body = m_bodies[i].Get();
            Rigidbody* parent = p >= 0 ? m_bodies[p].Get() : nullptr;
            float sum = p >= 0 ? m_weights[i] + m_weights[p] : 0.0f;
            if (!body || !parent || sum <= 0) continue;
            Vec3 gap = parent->GetTransform().TransformPoint(m_connectedPivots[i]) + m_shifts[p] -
                       body->GetTransform().TransformPoint(m_pivots[i]) - m_shifts[i];
            float length = glm::length(gap);
            float slack = Slack(i);
            if (!(length > slack)) continue;
            gap *= 1.0f - slack / length;
            m_shifts[i] += gap * (m_weights[i] / sum);
            m_shifts[p] -= gap * (m_weights[p] / sum);
            m_shifts[i].y = std::max(m_shifts[i].y, m_lowest[i]);
            m_shifts[p].y = std::max(m_shifts[p].y, m_lowest[p]);
        }
    }
    // Root first: moving a limb's object carries those below it, so each is placed after its parent.
    m_targets.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (Rigidbody* body = m_bodies[i].Get()) m_targets[i] = body->GetTransform().Position() + m_shifts[i];
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* body = m_bodies[i].Get();
        if (!body || body->IsSleeping()) continue;
        Transform& t = body->GetTransform();
        if (glm::distance(t.Position(), m_targets[i]) > 1e-6f) body->Teleport(m_targets[i], t.Rotation());
    }
}

Routine RagdollPuppet::ProjectJoints() {
    for (;;) {
        co_await WaitPhysicsStep{};
        Project();
    }
}

bool RagdollPuppet::IsCalm() const {
    // Mass-weighted: a light forearm still swinging does not hold the whole body from rest, a body knocked
    // or thrown as a whole is not calm.
    float mass = 0, speed = 0, spin = 0;
    for (const Ref<Rigidbody>& ref : m_bodies)
        if (const Rigidbody* body = ref.Get()) {
            mass += body->m_mass;
            speed += body->m_mass * glm::dot(body->Velocity(), body->Velocity());
            spin += body->m_mass * glm::dot(body->AngularVelocity(), body->AngularVelocity());
        }
    if (!(mass > 0) || speed > m_settleSpeed * m_settleSpeed * mass ||
        spin > m_settleSpin * m_settleSpin * mass)
        return false;
    // A body still sitting or standing on its hips has not collapsed yet: braked there it would stay so.
    const Rigidbody* root = m_bodies.front().Get();
    return !root || glm::dot(root->GetTransform().Rotation() * kUp, kUp) <= kUprightCos;
}

void RagdollPuppet::OnPhysicsStep() {
    if (!m_dead || m_settled) return;
    float dt = Time::FixedDeltaTime();
    m_deadTime += dt;
    if (float late = m_deadTime - m_stiffenDelay; late > 0) {
        float rate = std::min(m_stiffenRate * late, kStiffenMax);
        Stiffen(1.0f / (1.0f + rate * dt));
    }
    if (m_deadTime < m_settleDelay) return;
    if (!IsCalm()) {
        m_calmTime = 0;
        return;
    }
    m_calmTime += dt;
    bool asleep = m_calmTime >= m_settleTime;
    // Braked while calm, so the last creeping and rocking dies out before the body is put to sleep.
    float keep = 1.0f / (1.0f + kSettleBrake * dt);
    for (const Ref<Rigidbody>& ref : m_bodies) {
        Rigidbody* body = ref.Get();
        if (!body) continue;
        if (asleep) {
            body->Sleep();
        } else {
            body->SetVelocity(body->Velocity() * keep);
            body->SetAngularVelocity(body->AngularVelocity() * keep);
        }
    }
    m_settled = asleep;
}

void RagdollPuppet::OnUpdate() {
    if (m_dead) return;
    CacheBodies();
    std::swap(m_previous, m_last);
    Record(m_last);
}

void RagdollPuppet::OnLateUpdate() {
    if (m_dead) return;
    // Whether before or after this puppet's, the animator's late update of this frame poses the bones that
    // the next frame's sample reads.
    Animator* animator = m_animator.Get();
    if (!animator) animator = GetGameObject().GetComponentInChildren<Animator>();
    if (animator && animator->HasStarted() && animator->IsActiveAndEnabled())
        m_posedFrame = Time::FrameCount();
}

bool RagdollPuppet::Consecutive() const {
    return m_previous.animated && m_last.animated && m_last.frame == m_previous.frame + 1 &&
           m_last.time > m_previous.time;
}

namespace {

Vec3 AtMost(Vec3 v, float limit) {
    float length = glm::length(v);
    return length > limit ? v * (limit / length) : v;
}

}  // namespace

Vec3 RagdollPuppet::TrackedVelocity(size_t index) const {
    if (!Consecutive() || index >= m_previous.positions.size()) return Vec3(0);
    float dt = m_last.time - m_previous.time;
    return AtMost((m_last.positions[index] - m_previous.positions[index]) / dt, kMaxTrackedSpeed);
}

Vec3 RagdollPuppet::TrackedAngularVelocity(size_t index) const {
    if (!Consecutive() || index >= m_previous.rotations.size()) return Vec3(0);
    float dt = m_last.time - m_previous.time;
    Quat delta = m_last.rotations[index] * glm::inverse(m_previous.rotations[index]);
    if (delta.w < 0) delta = -delta;  // the short way round
    float sinHalf = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    if (sinHalf < 1e-7f) return Vec3(0);
    float angle = 2.0f * std::atan2(sinHalf, delta.w);
    return Vec3(delta.x, delta.y, delta.z) / sinHalf * std::min(angle / dt, kMaxTrackedSpin);
}

void RagdollPuppet::Kill() {
    if (m_dead) return;
    CacheBodies();
    m_dead = true;
    Animator* animator = m_animator.Get();
    if (!animator) animator = GetGameObject().GetComponentInChildren<Animator>();
    if (animator) animator->SetEnabled(false);
    Transform& self = GetTransform();
    if (m_detachOnKill && self.Parent()) self.SetParent(self.Parent()->Parent(), true);
    if (m_limbsOut) {
        // Switched on already dynamic: built once, not as kinematic bodies turned over.
        for (const Ref<Rigidbody>& ref : m_bodies)
            if (Rigidbody* body = ref.Get()) body->SetKinematic(false);
        SetLimbsSimulated(true);
    }
    int layer = Layers::NameToLayer(m_deadLayer);
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* body = m_bodies[i].Get();
        if (!body) continue;
        if (layer >= 0) body->GetGameObject().SetLayer(layer);
        body->SetKinematic(false);
        // The tracked velocity is the bone origin's; the body moves at its centre of mass.
        Vec3 w = TrackedAngularVelocity(i);
        Vec3 v =
            TrackedVelocity(i) + glm::cross(w, body->WorldCenterOfMass() - body->GetTransform().Position());
        body->SetVelocity(v);
        body->SetAngularVelocity(w);
    }
    StartRoutine(ProjectJoints());
}

}  // namespace kit

/*
 * Switches a set of rigid bodies between animated and simulated. StartRagdoll only records a
 * request; OnPhysicsStep carries it out, turning the animator off and the bodies dynamic.
 * ResetRagdoll runs a routine over two physics steps that restores the recorded poses and turns
 * the animator back on. The start poses share their index with the body list, so the two must
 * change together.
 */
#include "kit/ragdoll/RagdollComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"

ENGINE_REGISTER_COMPONENT(kit::RagdollComponent);

namespace kit {

using namespace engine;

void RagdollComponent::OnStart() {
    EnsureStarted();
}

void RagdollComponent::EnsureStarted() {
    // Runs once, whoever calls first. OnStart therefore cannot overwrite bodies or a request that
    // arrived before the first frame.
    if (m_started) return;
    m_started = true;
    m_animator.Reset(GetComponent<Animator>());
    m_rigidbodies.clear();
    for (Rigidbody* body : GetGameObject().GetComponentsInChildren<Rigidbody>())
        m_rigidbodies.emplace_back(body);
    m_isRagdollPending = false;
    RecordStartPoses();
}

void RagdollComponent::RecordStartPoses() {
    m_rigidbodyStartPositions.clear();
    m_rigidbodyStartRotations.clear();
    for (const Ref<Rigidbody>& ref : m_rigidbodies) {
        const Rigidbody* body = ref.Get();
        // A missing body still gets a placeholder entry, or the poses after it would shift to the
        // wrong bodies.
        m_rigidbodyStartPositions.push_back(body ? body->GetTransform().Position() : Vec3(0));
        m_rigidbodyStartRotations.push_back(body ? body->GetTransform().Rotation() : Quat(1, 0, 0, 0));
    }
}

void RagdollComponent::SetRigidbodies(std::vector<Ref<Rigidbody>> bodies) {
    EnsureStarted();
    m_rigidbodies = std::move(bodies);
    // A reset must find a start pose for every body it is given.
    RecordStartPoses();
}

// The first body's layer is the only record of the state: it changes in OnPhysicsStep, not when
// StartRagdoll returns.
bool RagdollComponent::IsRagdollActive() const {
    if (m_rigidbodies.empty()) return false;
    const Rigidbody* first = m_rigidbodies.front().Get();
    return first && first->GetGameObject().Layer() == Layers::NameToLayer(m_layerRagdoll);
}

bool RagdollComponent::StartRagdoll(Vec3 force) {
    // Asked before the first frame, the bodies are found now, so the request is not lost when that frame
    // comes.
    EnsureStarted();
    if (IsRagdollActive()) return false;
    // A second call before the physics step replaces the waiting force; the two do not add up.
    m_pendingRagdollForce = force + m_extraForce;
    m_isRagdollPending = true;
    return true;
}

void RagdollComponent::OnPhysicsStep() {
    // A request made during a reset stays pending and is carried out on a physics step after the
    // reset has finished.
    if (!m_isRagdollPending || m_isResetting) return;
    if (Animator* animator = m_animator.Get()) animator->SetEnabled(false);
    int layer = Layers::NameToLayer(m_layerRagdoll);
    for (const Ref<Rigidbody>& ref : m_rigidbodies) {
        Rigidbody* body = ref.Get();
        if (!body) continue;
        // A negative layer index is skipped: the bodies keep their layer but still change mode.
        if (layer >= 0) body->GetGameObject().SetLayer(layer);
        body->SetKinematic(false);
        body->AddForce(m_pendingRagdollForce, ForceMode::Impulse);
    }
    m_isRagdollPending = false;
}

void RagdollComponent::OnDisable() {
    // Deactivation stops the reset routine; without this the component would refuse every later reset.
    StopAllRoutines();
    m_isResetting = false;
}

void RagdollComponent::ResetRagdoll() {
    EnsureStarted();
    if (m_isResetting) return;
    m_isResetting = true;
    StartRoutine(Reset());
}

// Leaves the bodies kinematic and off the ragdoll layer, so StartRagdoll accepts a new request
// afterwards. Velocities are zeroed so that none of the fall's motion is carried over.
Routine RagdollComponent::Reset() {
    int layer = Layers::NameToLayer(m_layerNoCollision);
    for (size_t i = 0; i < m_rigidbodies.size(); ++i) {
        Rigidbody* body = m_rigidbodies[i].Get();
        if (!body) continue;
        body->SetKinematic(true);
        if (layer >= 0) body->GetGameObject().SetLayer(layer);
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
        body->GetTransform().SetRotation(m_rigidbodyStartRotations[i]);
        body->ResetCenterOfMass();
        body->ResetInertiaTensor();
    }
    co_await WaitPhysicsStep{};
    for (size_t i = 0; i < m_rigidbodies.size(); ++i)
        if (Rigidbody* body = m_rigidbodies[i].Get())
            body->GetTransform().SetPosition(m_rigidbodyStartPositions[i]);
    co_await WaitPhysicsStep{};
    // Enabled last, once rotations and positions are both back, so the animator does not pose the
    // bones halfway through the reset.
    if (Animator* animator = m_animator.Get()) animator->SetEnabled(true);
    m_isResetting = false;
}

}  // namespace kit

/*
 * Keeps a spring joint, a load's body and a drawn line in step with one rope length. OnStart looks
 * up the components, records the load's pose and tunes the spring. Each update then finishes a
 * pending reset, clamps the length, retunes the spring if the length changed and redraws the
 * curve. CutRope and ResetToStart change the state between updates, and the reset timer brings it
 * back to Connected.
 */
#include "kit/rope/RopeController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/LineRenderer.h"
#include "kit/spline/BezierCurve.h"

namespace kit {

using namespace engine;

ENGINE_REGISTER_COMPONENT(kit::RopeController);
ENGINE_REGISTER_ENUM(kit::RopeControllerState, {{"Connected", 0}, {"Cut", 1}, {"Resetting", 2}});

float RopeController::SpringForLength() const {
    // For a 1 m rope and a 100 kg load, the rope adds about 9.74 kg, the weight is about 1077 N,
    // and dividing by the 0.01 m stretch gives about 107,700 N/m.
    float weight = (m_loadMass + m_ropeLength * kRopeCrossSection * kRopeDensity) * kGravity;
    return weight / 0.01f;
}

void RopeController::OnStart() {
    m_prevRopeLength = m_ropeLength;
    m_state = RopeControllerState::Connected;
    m_lineRenderer.Reset(GetGameObject().GetComponent<LineRenderer>());
    GameObject* anchor = whatTheRopeIsConnectedTo.Get();
    GameObject* load = whatIsHangingFromTheRope.Get();
    m_springJoint.Reset(anchor ? anchor->GetComponent<SpringJoint>() : nullptr);
    m_body.Reset(load ? load->GetComponent<Rigidbody>() : nullptr);
    if (Rigidbody* body = m_body.Get()) {
        body->SetMass(m_loadMass);
        m_bodyStartPos = body->GetTransform().Position();
        m_bodyStartRotation = body->GetTransform().Rotation();
    }
    // From here on the recorded pose may be used by ResetToStart.
    m_started = true;
    UpdateSpring();
}

void RopeController::UpdateSpring() {
    SpringJoint* joint = m_springJoint.Get();
    if (!joint) return;
    joint->m_spring = SpringForLength();
    joint->m_damper = 0.8f * joint->m_spring;
    joint->m_maxDistance = m_ropeLength;
}

void RopeController::ConnectJoint(bool connected) {
    // Only the connected body changes; the joint component and its tuning stay, so reconnecting
    // needs no new setup.
    if (SpringJoint* joint = m_springJoint.Get()) joint->m_connectedBody = connected ? m_body : nullptr;
}

void RopeController::ShowLine(bool shown) {
    if (LineRenderer* line = m_lineRenderer.Get()) line->SetEnabled(shown);
}

void RopeController::OnUpdate() {
    m_resetTimer.Update();
    if (m_resetTimer.Elapsed()) {
        m_resetTimer.Stop();
        ConnectJoint(true);
        ShowLine(true);
        m_state = RopeControllerState::Connected;
    }

    // Winch: the clamped length is written back so a reader sees the length in use.
    m_ropeLength = std::clamp(m_ropeLength, m_minRopeLength, m_maxRopeLength);
    // Practically any change counts, including one made by the clamp: a length of 0.5 at start
    // becomes 1 with the default limits and retunes the spring. A change of m_loadMass alone does
    // not.
    if (std::abs(m_ropeLength - m_prevRopeLength) > std::numeric_limits<float>::denorm_min()) {
        m_prevRopeLength = m_ropeLength;
        UpdateSpring();
    }
    DrawRope();
}

void RopeController::DrawRope() {
    GameObject* anchor = whatTheRopeIsConnectedTo.Get();
    GameObject* load = whatIsHangingFromTheRope.Get();
    if (!anchor || !load) return;
    const Transform& at = anchor->GetTransform();
    const Transform& lt = load->GetTransform();
    Vec3 a = at.Position(), d = lt.Position();
    float dist = glm::length(a - d);
    // The rope leaves the anchor nearly straight down and bends into the load from above it.
    Vec3 b = a + at.Up() * (-0.1f * dist);
    Vec3 c = d + lt.Up() * (0.5f * dist);
    // The points are refilled even while the line is hidden or absent, so RopeSections stays
    // current after a cut.
    BezierCurve::GetBezierCurve(a, b, c, d, m_ropeSections);
    if (LineRenderer* line = m_lineRenderer.Get()) {
        line->m_startWidth = kLineWidth;
        line->m_endWidth = kLineWidth;
        line->m_useWorldSpace = true;
        line->m_positions.assign(m_ropeSections.begin(), m_ropeSections.end());
    }
}

void RopeController::CutRope() {
    // A reset still pending would otherwise reconnect the load moments after the cut.
    m_resetTimer.Stop();
    m_state = RopeControllerState::Cut;
    ConnectJoint(false);
    ShowLine(false);
}

void RopeController::ResetToStart() {
    m_state = RopeControllerState::Resetting;
    m_resetTimer.Start(m_resetDuration);
    // Before the first frame there is no recorded pose to go back to.
    Rigidbody* body = m_body.Get();
    if (!body || !m_started) return;
    body->Teleport(m_bodyStartPos, m_bodyStartRotation);
    // Speed gathered while falling would otherwise carry the load away from the restored pose
    // before the joint takes hold.
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    body->ResetCenterOfMass();
    body->ResetInertiaTensor();
}

}  // namespace kit

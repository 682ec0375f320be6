#pragma once
// A load hung from an anchor on a stiff spring, drawn as a Bézier rope through this object's line.
//
// The anchor carries an engine::SpringJoint, the load an engine::Rigidbody. The spring is tuned so the
// load's weight plus the rope's own (a 2 cm steel-like cord) stretches it by 1 cm; the joint integrates
// implicitly, so that stiffness holds at the 50 Hz physics step. Cutting disconnects the joint; resetting
// puts the load back where it hung on the first frame and reconnects after a short scaled-time delay, so the
// load is in place before the spring pulls again. Main thread; the rope costs 11 points a frame whatever
// its length.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/rope/RopeControllerState.h"
#include "kit/time/Timer.h"

namespace engine {
class LineRenderer;
class Rigidbody;
class SpringJoint;
}  // namespace engine

namespace kit {

class RopeController : public engine::Component {
  public:
    /// The anchor; carries the spring joint.
    engine::Ref<engine::GameObject> whatTheRopeIsConnectedTo;
    /// The load; carries a rigid body.
    engine::Ref<engine::GameObject> whatIsHangingFromTheRope;
    /// Metres; may change at run time (a winch), clamped each frame to [m_minRopeLength, m_maxRopeLength].
    float m_ropeLength = 1.0f;
    float m_minRopeLength = 1.0f;
    float m_maxRopeLength = 20.0f;
    /// Kilograms given to the load's body on the first frame.
    float m_loadMass = 100.0f;

    /// Seconds of scaled time between ResetToStart and the joint taking the load again.
    static constexpr float m_resetDuration = 0.05f;
    /// Rope radius and density behind the rope's own weight.
    static constexpr float kRopeCrossSection = 0.001256637f;  // pi * 0.02^2
    static constexpr float kRopeDensity = 7750.0f;
    static constexpr float kGravity = 9.81f;
    static constexpr float kLineWidth = 0.2f;

    /// Frees the load and hides the line; cancels a pending reconnection.
    void CutRope();
    /// Puts the load back at its first-frame pose at rest and reconnects after m_resetDuration.
    void ResetToStart();

    RopeControllerState State() const { return m_state; }
    /// The drawn rope's points, refilled every frame.
    const std::vector<engine::Vec3>& RopeSections() const { return m_ropeSections; }
    /// Newtons per metre the joint gets for the current length and load (the damper is 0.8 of it).
    float SpringForLength() const;

    static void Reflect(engine::TypeBuilder<RopeController>& t) {
        t.Field("whatTheRopeIsConnectedTo", &RopeController::whatTheRopeIsConnectedTo)
            .Field("whatIsHangingFromTheRope", &RopeController::whatIsHangingFromTheRope)
            .Field("m_ropeLength", &RopeController::m_ropeLength)
            .Field("m_minRopeLength", &RopeController::m_minRopeLength)
            .Field("m_maxRopeLength", &RopeController::m_maxRopeLength)
            .Field("m_loadMass", &RopeController::m_loadMass);
    }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void UpdateSpring();
    void DrawRope();
    void ConnectJoint(bool connected);
    void ShowLine(bool shown);

    engine::Ref<engine::SpringJoint> m_springJoint;
    engine::Ref<engine::LineRenderer> m_lineRenderer;
    engine::Ref<engine::Rigidbody> m_body;

    std::vector<engine::Vec3> m_ropeSections;
    float m_prevRopeLength = 0;
    RopeControllerState m_state = RopeControllerState::Connected;
    engine::Vec3 m_bodyStartPos{0};
    engine::Quat m_bodyStartRotation{1, 0, 0, 0};
    Timer m_resetTimer;
    bool m_started = false;
};

}  // namespace kit

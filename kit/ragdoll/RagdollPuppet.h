#pragma once
// The death ragdoll of a character. Its limb bodies sit on the bone objects themselves: while the character
// lives they are kinematic on m_aliveLayer and follow the animated bones (or, after KeepLimbsOutUntilKill(),
// are switched off); Kill() hands them to the physics world once, keeping the pose of that frame and the
// velocities the bones moved with between the last two animated frames, and switches the animator off, so
// from then on the bodies pose the bones; after each physics step it keeps the dead body's joints closed
// and its limbs out of the ground. Main thread only.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Reflection.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"

namespace kit {

enum class RagdollJoint { None, ConeTwist, Hinge };

/// One limb to build on a bone: a capsule (or box) body and the joint that holds it to its parent limb.
struct RagdollLimbDesc {
    engine::GameObject* bone = nullptr;
    /// The limb it hangs from; null for the root limb (no joint).
    engine::Rigidbody* parent = nullptr;
    float mass = 1;
    bool box = false;
    engine::Vec3 center{0};      ///< collider centre, bone space
    engine::Vec3 boxSize{0.2f};  ///< box only
    float radius = 0.1f;         ///< capsule only
    float height = 0.4f;         ///< capsule: full length, caps included
    int direction = 1;           ///< capsule axis: 0 X, 1 Y, 2 Z
    RagdollJoint joint = RagdollJoint::None;
    engine::Vec3 anchor{0};                  ///< joint point, bone space
    engine::Vec3 axis{1, 0, 0};              ///< hinge axis or twist axis, bone space
    float swingLimit = 45, twistLimit = 20;  ///< cone-twist, degrees
    float lowerLimit = -90, upperLimit = 0;  ///< hinge, degrees from the pose at build time
    /// Cone-twist: the limb's turn from its pose at build time (bone space) on which the cone is centred.
    engine::Quat coneCentre{1, 0, 0, 0};
};

class RagdollPuppet : public engine::Component {
  public:
    /// The animator the puppet silences on death; the first one on the object or below it when unset.
    engine::Ref<engine::Animator> m_animator;
    /// Physics layer the limbs move to when the puppet dies.
    std::string m_deadLayer = "Ragdoll";
    /// Physics layer of the limbs while the character lives (they must not push its own collider).
    std::string m_aliveLayer = "NoCollision";
    /// On death the puppet's object leaves its parent for the parent's parent, so the ragdoll outlives an
    /// owner that is destroyed right after killing it.
    bool m_detachOnKill = true;
    /// From m_settleDelay seconds after death, while the limbs move slower than m_settleSpeed (m/s) and turn
    /// slower than m_settleSpin (rad/s), both mass-weighted over the body, and the hips no longer stand
    /// upright, the limbs are braked; after m_settleTime of that they sleep. A limp body otherwise creeps and
    /// rocks on its rounded limbs for seconds. The delay and the hips keep a body killed standing from
    /// being held up before it has collapsed.
    float m_settleDelay = 1.0f;
    float m_settleSpeed = 0.5f;
    float m_settleSpin = 2.0f;
    float m_settleTime = 0.3f;
    /// From m_stiffenDelay seconds after death each limb's turn against the limb it hangs from is damped, at
    /// a rate growing by m_stiffenRate (1/s per second) up to kStiffenMax: a limb caught between its joint
    /// limit and the ground otherwise keeps flailing and holds the whole body from the settle above. Only
    /// motion between limbs is damped, so a body thrown or knocked still flies and tumbles.
    float m_stiffenDelay = 2.0f;
    float m_stiffenRate = 30.0f;
    /// After each physics step of the awake dead body, joints whose anchors are further apart than
    /// m_jointSlack of the distance between their two limbs (and at least m_jointTolerance, m) are closed
    /// to that by moving the limbs, the lighter further, and limbs sunk into the ground are lifted out: a
    /// hard landing opens joints and presses limbs in within a step, faster than the solver undoes it. No
    /// limb is moved into the ground. Positions only: the velocities stay as the step left them. Closing
    /// the joints fully would hold a sitting body up against its slumping.
    float m_jointTolerance = 0.002f;
    float m_jointSlack = 0.025f;

    static void Reflect(engine::TypeBuilder<RagdollPuppet>& t) {
        t.Field("m_animator", &RagdollPuppet::m_animator)
            .Field("m_deadLayer", &RagdollPuppet::m_deadLayer)
            .Field("m_aliveLayer", &RagdollPuppet::m_aliveLayer)
            .Field("m_detachOnKill", &RagdollPuppet::m_detachOnKill)
            .Field("m_settleDelay", &RagdollPuppet::m_settleDelay)
            .Field("m_settleSpeed", &RagdollPuppet::m_settleSpeed)
            .Field("m_settleSpin", &RagdollPuppet::m_settleSpin)
            .Field("m_settleTime", &RagdollPuppet::m_settleTime)
            .Field("m_stiffenDelay", &RagdollPuppet::m_stiffenDelay)
            .Field("m_stiffenRate", &RagdollPuppet::m_stiffenRate)
            .Field("m_jointTolerance", &RagdollPuppet::m_jointTolerance)
            .Field("m_jointSlack", &RagdollPuppet::m_jointSlack);
    }

    /// Switches from animation to the bodies. A second call does nothing.
    void Kill();
    bool IsDead() const { return m_dead; }
    /// Switches the limb bodies and the colliders and joints on their objects off until Kill(), limbs built
    /// later too. On a layer that touches nothing they only cost the physics world: a crowd of them is
    /// re-placed in the broadphase every step. The kill still takes the velocities from the bones.
    void KeepLimbsOutUntilKill();
    /// Every limb body below the puppet, in tree order.
    std::vector<engine::Rigidbody*> Rigidbodies() const;

    /// Builds a kinematic limb body on `desc.bone` in its current pose (the rest pose the joint limits are
    /// measured from), with its collider and joint. Returns the body.
    engine::Rigidbody& AddLimb(const RagdollLimbDesc& desc);

    /// Velocity the bones of body `index` (of Rigidbodies()) moved with between the last two animated
    /// frames, m/s at the body's object origin, and its angular velocity, rad/s, held to what a limb can do.
    /// Zero without two consecutive frames posed by the animator: the first frame shows the bind pose.
    engine::Vec3 TrackedVelocity(size_t index) const;
    engine::Vec3 TrackedAngularVelocity(size_t index) const;

    /// Fastest a tracked limb moves (m/s) and turns (rad/s): a sword swing stays well below, a jump of the
    /// whole character (placed or teleported while alive) does not hand the limbs its speed.
    static constexpr float kMaxTrackedSpeed = 12.0f;
    static constexpr float kMaxTrackedSpin = 30.0f;

  protected:
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnPhysicsStep() override;

  private:
    struct Sample {
        std::vector<engine::Vec3> positions;
        std::vector<engine::Quat> rotations;
        float time = 0;
        int64_t frame = -1;
        /// The pose was written by the animator in the frame before.
        bool animated = false;
    };
    bool Consecutive() const;
    void CacheBodies();
    /// Switches the limb bodies and the colliders and joints on their objects on or off.
    void SetLimbsSimulated(bool on);
    void Record(Sample& out) const;
    /// Damps each limb's velocities relative to its parent limb by `keep`, about their joint.
    void Stiffen(float keep);
    engine::Routine ProjectJoints();
    void Project();
    /// The lowest vertical shift projection may give body `index`: minus the free drop to what lies below
    /// it (anything but this ragdoll, at most kFarAbove), or the lift that takes it out of the ground.
    float LowestShift(size_t index) const;
    /// Height of `point` above the first thing below it that is not this ragdoll (negative: inside it), at
    /// most kFarAbove.
    float HeightAboveGround(engine::Vec3 point) const;
    float Slack(size_t index) const;
    bool IsCalm() const;

    /// How hard a calm limb is braked: its velocities shrink by 1 / (1 + kSettleBrake * dt) a step.
    static constexpr float kSettleBrake = 8.0f;
    static constexpr float kStiffenMax = 40.0f;
    static constexpr float kFarAbove = 0.2f;
    /// Rays start this far above a limb's lowest point, so a limb that has sunk in still finds the ground.
    static constexpr float kRayAbove = 0.15f;
    /// How deep a resting contact sits; projection lifts a limb only out of what is deeper.
    static constexpr float kRestingDepth = 0.01f;
    /// Passes over the joints per projection: the hips hold three chains, and a limb held by the ground
    /// passes its share on only over later passes.
    static constexpr int kProjectionPasses = 32;
    /// Cosine of the tilt from upright below which the hips count as fallen over.
    static constexpr float kUprightCos = 0.7f;

    bool m_dead = false;
    bool m_limbsOut = false;
    bool m_settled = false;
    float m_deadTime = 0, m_calmTime = 0;
    std::vector<engine::Ref<engine::Rigidbody>> m_bodies;
    /// Per body: the index of the body its joint hangs it from (-1 for none) and the joint point, bone space.
    std::vector<int> m_parents;
    std::vector<engine::Vec3> m_pivots;
    /// Per body: the joint point in the parent limb's space and the distance between the two limbs.
    std::vector<engine::Vec3> m_connectedPivots;
    std::vector<float> m_spans;
    /// Projection scratch, per body.
    std::vector<engine::Vec3> m_shifts, m_targets;
    std::vector<float> m_weights, m_lowest;
    bool m_cached = false;
    /// Frame in which the animator last posed the bones (in its late update).
    int64_t m_posedFrame = -1;
    Sample m_previous, m_last;
};

}  // namespace kit

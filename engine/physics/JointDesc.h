#pragma once
// Plain description of a joint between two bodies, or between a body and the world. Joint components fill
// it every step; the world rebuilds the constraint only when it changed.
//   Spring:    an implicit spring-damper between the two anchors (stable far beyond 1 / dt).
//   Hinge:     the anchors stay together; B turns about `axis` only, within [lowerLimit, upperLimit].
//   ConeTwist: the anchors stay together; `axis` of B stays within a cone of `swingLimit` around A's, and
//              B twists about it by at most `twistLimit`.
// Anchors are in the owning object's local space (scaled like its transform), or in world space on a side
// that has no body. Angles are radians.
#include "engine/math/Math.h"
#include "engine/physics/PhysicsIds.h"

namespace engine {

enum class JointKind { Spring, Hinge, ConeTwist };

struct JointDesc {
    JointKind kind = JointKind::Spring;
    BodyId bodyA;  ///< none: anchorA is a fixed world point
    BodyId bodyB;  ///< none: anchorB is a fixed world point
    Vec3 anchorA{0};
    Vec3 anchorB{0};
    /// Hinge axis, or the cone's axis, in A's local space (in world space without A); B's axis is where
    /// A's is when the joint is made, or where restRotation puts it.
    Vec3 axis{1, 0, 0};
    /// With both bodies: B's rotation relative to A (object frames) at which the joint is centred (hinge
    /// angle 0, cone axis, no twist), whatever pose the bodies are in when the joint is built. A limb
    /// that turns dynamic mid-animation keeps the limits of its rest pose.
    bool hasRestRotation = false;
    Quat restRotation{1, 0, 0, 0};

    // Spring.
    float spring = 10.0f;  ///< newtons per metre beyond the free range
    float damper = 0.2f;   ///< newton-seconds per metre
    float minDistance = 0.0f;
    float maxDistance = 0.0f;

    // Hinge: no limit when lowerLimit > upperLimit.
    float lowerLimit = 1.0f;
    float upperLimit = -1.0f;

    // Cone-twist.
    float swingLimit = 0.785f;
    float twistLimit = 0.5f;

    bool collideConnected = false;  ///< whether the two bodies still collide with each other
    /// Hinge and cone-twist: the error reduction of the anchors (a hinge's also holds its axis and limit);
    /// 0: the world's.
    float anchorStiffness = 0.0f;

    bool operator==(const JointDesc&) const = default;
};

}  // namespace engine

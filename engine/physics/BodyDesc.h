#pragma once
// Plain description of a simulated body: what the world needs besides the colliders that make its shape.
// Rigidbody fills it from its fields; the world compares it with what it last applied.
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;

enum class ForceMode {
    Force = 0,           ///< newtons, spread over the next step
    Acceleration = 1,    ///< metres per second squared over the next step, whatever the mass
    Impulse = 2,         ///< newton-seconds, at once
    VelocityChange = 3,  ///< metres per second, at once, whatever the mass
};

enum class CollisionDetectionMode {
    Discrete = 0,
    Continuous = 1,  ///< sweeps fast bodies so they do not pass through thin colliders
    /// Keeps contact points up to kSpeculativeDistance apart, which the solver lets close by no more than
    /// their gap in a step: a fast body stops where it meets the ground instead of a step's travel into
    /// it, whichever of its ends comes first. For jointed limbs, whose centre may be far from that end.
    ContinuousSpeculative = 2,
};

/// How far apart the points of a speculative body's pairs are kept, metres: a step's travel at 7.5 m/s.
constexpr float kSpeculativeDistance = 0.15f;

struct BodyDesc {
    float mass = 1.0f;          ///< kilograms; clamped to at least 1e-7
    float drag = 0.0f;          ///< linear damping: v *= 1 / (1 + drag * dt) per step
    float angularDrag = 0.05f;  ///< the same for the angular velocity
    bool useGravity = true;
    bool kinematic = false;  ///< follows its transform (or MovePosition) and pushes dynamic bodies
    CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;

    bool operator==(const BodyDesc&) const = default;
};

}  // namespace engine

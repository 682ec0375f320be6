#pragma once
// What a contact hook receives. Delivered after the physics step that found it, on the main thread.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0};         ///< world position, midway between the two surfaces
    Vec3 normal{0, 1, 0};  ///< unit, from the other collider towards the receiving one
    float separation = 0;  ///< distance between the surfaces; negative while they overlap
};

struct Collision {
    Ref<Collider> collider;      ///< the other collider
    Ref<GameObject> gameObject;  ///< the other collider's object
    Ref<Rigidbody> rigidbody;    ///< the body the other collider belongs to; empty when it has none
    Ref<Collider> thisCollider;  ///< the receiving side's collider (the receiver may be its body's object)
    /// At contact enter: the touching points. At exit: empty.
    std::vector<ContactPoint> contacts;
    /// Linear velocity of the other side minus that of the receiving side, taken before the step in which
    /// the contact began (so an impact is not already cancelled by the solver).
    Vec3 relativeVelocity{0};

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine

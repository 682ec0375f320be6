#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};      ///< surface normal at the hit, facing the ray's origin side
    float distance = 0;  ///< from the ray's origin along its (normalised) direction
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  ///< the collider's body, empty when it has none
    GameObject* GetGameObject() const;
};

/// Whether ray casts hit trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace engine

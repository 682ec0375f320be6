#pragma once
// Internal to engine/physics: the records behind collider and body ids, and Bullet conversions.
// Nothing outside the physics module includes this.
#include <btBulletDynamicsCommon.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeDesc.h"

namespace engine {
class Collider;
class PhysicsWorld;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

/// What a Bullet collision object stands for (its user index 2); its user index is the record's slot and
/// user index 3 the slot of the body it belongs to (0: none), so a body never collides with its own parts.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct ColliderRec {
    uint32_t index = 0;  // own slot
    uint32_t generation = 0;
    bool live = false;
    Collider* component = nullptr;
    InstanceId componentId;
    PhysicsWorld* world = nullptr;
    Transform* transform = nullptr;
    size_t listIndex = 0;  // position in the world's collider list

    // What the shape was last built from.
    ShapeDesc desc;
    Vec3 scale{1};
    bool trigger = false;
    int layer = 0;
    bool hasShape = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<Vec3> meshVertices;
    std::vector<int> meshIndices;
    std::vector<uint32_t> wire;  // hull edges as pairs of the hull shape's point indices (debug drawing)
    float volume = 0;
    btTransform shapeOffset = btTransform::getIdentity();  // shape origin in the transform's (unscaled) frame

    // Material as last resolved.
    std::string materialId;
    bool materialResolved = false;
    std::shared_ptr<const PhysicMaterial> materialHold;
    const PhysicMaterial* material = nullptr;

    // Placement: part of its body's shape, or an object of its own (body-less, trigger, triangle mesh).
    uint32_t body = 0;
    bool inBody = false;
    btTransform relative = btTransform::getIdentity();  // shape pose in the body object's frame
    std::unique_ptr<btRigidBody> object;
    int group = 0, mask = 0;

    // Change tracking.
    uint64_t seenStamp = 0;
    std::vector<const Transform*> chain;  // own transform up to the owning body's (or the root)
    const Transform* chainParent = nullptr;
    bool dirty = true;  // shape or placement to rebuild
    bool filterDirty = false;
    bool posePending = true;
    bool moved = true;  // pushed a new pose for this step
    bool migrate = false;
};

struct BodyRec {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool live = false;
    Rigidbody* component = nullptr;
    InstanceId componentId;
    PhysicsWorld* world = nullptr;
    Transform* transform = nullptr;
    size_t listIndex = 0;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    btTransform com = btTransform::getIdentity();  // centre-of-mass frame in the object's frame
    btVector3 unitInertia{1, 1, 1};                // inertia per kilogram, from the parts' shapes
    std::vector<uint32_t> colliders;               // parts of the body's shape
    std::vector<uint32_t> followers;               // colliders of this body with objects of their own

    // Settings as last applied.
    float mass = 1;
    bool kinematic = false;
    bool gravity = true;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    int group = 0, mask = 0;

    bool dirty = true;           // shape and mass properties to rebuild
    bool relativeCheck = false;  // a part's transform moved relative to the body
    bool filterDirty = false;
    uint64_t seenStamp = 0;
    bool moved = true;
    bool hasMovePosition = false, hasMoveRotation = false;
    Vec3 movePosition{0};
    Quat moveRotation{1, 0, 0, 0};
    Vec3 preStepVelocity{0};
    Vec3 carriedVelocity{0}, carriedAngularVelocity{0};  // given to the Bullet body when it is first made
    int depth = 0;
    bool warnedConcave = false;
    bool migrate = false;
};

/// Process-wide slots (main thread). Index 0 is never used.
std::deque<ColliderRec>& ColliderSlots();  // a deque, so records stay put while slots are added
std::deque<BodyRec>& BodySlots();

inline ColliderRec* FindCollider(ColliderId id) {
    auto& slots = ColliderSlots();
    if (id.index == 0 || id.index >= slots.size()) return nullptr;
    ColliderRec& r = slots[id.index];
    return r.live && r.generation == id.generation ? &r : nullptr;
}
inline BodyRec* FindBody(BodyId id) {
    auto& slots = BodySlots();
    if (id.index == 0 || id.index >= slots.size()) return nullptr;
    BodyRec& r = slots[id.index];
    return r.live && r.generation == id.generation ? &r : nullptr;
}

/// Makes sure a body's Bullet object exists and reflects its colliders, for calls made between steps.
btRigidBody* EnsureBody(BodyId id);

}  // namespace engine::physics_detail

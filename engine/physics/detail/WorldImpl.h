#pragma once
// Internal to engine/physics: the state behind one PhysicsWorld. Only the files in this folder see Bullet.
// The records live in the world's own slot pools; Bullet objects carry the slot index of their record (user
// index), what they stand for (user index 2) and the slot of the body they belong to (user index 3, 0 for
// none) so a body never collides with its own parts. Every Bullet object's user pointer is its WorldImpl, so
// callbacks that Bullet makes without a world find the right records.
//
// The work is split by concern, one file each:
//   Records.cpp       the record store: adding and removing colliders, bodies and joints, the batched
//                     release of Bullet objects, the world's lifetime;
//   Shapes.cpp        building Bullet shapes from shape descriptions;
//   BodySync.cpp      placing colliders, building bodies, pushing scene changes in, stepping, writing back;
//   Contacts.cpp      gathering touching pairs from the manifolds, materials, delivery of hooks;
//   ContactTracker    (Bullet-free) comparing one step's pairs with the last step's;
//   Joints.cpp        springs, hinges and cone-twists;
//   BodyInterface.cpp the per-id body calls of PhysicsWorld;
//   Queries.cpp       ray casts;
//   DebugDraw.cpp     collider wire-frames;
//   PhysicsWorld.cpp  the world's lifetime, step entry and statistics;
//   NearPhase.cpp     sparing hull pairs Bullet's exact test when they are apart or have hardly moved;
//   Settling.cpp      freezing the settled parts of a pile that never sleeps as a whole, thawing them;
//   Coasting.cpp      moving bodies that fly straight without Bullet's integration;
//   SturdyHull        the fallback hull for point sets our quickhull cannot settle.
// Main thread only.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"
#include "engine/core/SlotPool.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/BodyDesc.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/JointDesc.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/ShapeDesc.h"
#include "engine/physics/detail/ContactTracker.h"

namespace engine {
class Collider;
class Component;
class Joint;
class PhysicsWorld;
class Rigidbody;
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

/// What a Bullet collision object stands for (its user index 2).
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

constexpr float kMinScale = 1e-4f;       // shapes never collapse below this, so scale tweens may reach ~0
constexpr float kDefaultMargin = 0.04f;  // Bullet's usual collision margin
constexpr float kMinMass = 1e-7f;

inline Vec3 ClampScale(Vec3 s) {
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(s[a])) s[a] = 1;
        if (std::fabs(s[a]) < kMinScale) s[a] = s[a] < 0 ? -kMinScale : kMinScale;
    }
    return s;
}

inline bool NearlyEqual(const btTransform& a, const btTransform& b) {
    const float kEps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < 1e-6f;
}

struct ColliderRec {
    ColliderId id;
    Collider* component = nullptr;
    InstanceId componentId;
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
    // The full hull's edges, as pairs of indices into wirePoints (shape space before Bullet's scaling), for
    // debug drawing: the collision shape itself may keep fewer points.
    std::vector<uint32_t> wire;
    std::vector<btVector3> wirePoints;
    float volume = 0;
    // A hull built at unit scale and scaled by Bullet (positive scales only), so a scale tween only
    // rescales it: its bounds about its centroid, centroid and volume at unit scale.
    bool hullScaled = false;
    Vec3 hullMin{0}, hullMax{0}, hullCentroid{0};
    float hullVolume = 0;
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
};

struct BodyRec {
    BodyId id;
    Rigidbody* component = nullptr;
    InstanceId componentId;
    const GameObject* object = nullptr;
    Transform* transform = nullptr;
    size_t listIndex = 0;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    btTransform com = btTransform::getIdentity();  // centre-of-mass frame in the object's frame
    btVector3 unitInertia{1, 1, 1};                // inertia per kilogram, from the parts' shapes
    std::vector<uint32_t> colliders;               // parts of the body's shape
    std::vector<uint32_t> followers;               // colliders of this body with objects of their own
    std::vector<uint32_t> joints;                  // constraints that hold this body's Bullet object

    // Settings as last applied.
    BodyDesc desc;
    float mass = 1;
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

    // Settling (Settling.cpp).
    bool frozen = false;     // immovable and asleep until something thaws it (its mass is in `mass`)
    bool settling = false;   // may freeze at the end of this step
    bool still = false;      // slow enough this step
    int stillSteps = 0;      // steps in a row it has been still
    int contactsNow = 0;     // manifolds with points that may hold it up this step
    int frozenContacts = 0;  // ... and when it froze or last step, whichever is more recent
};

struct JointRec {
    JointId id;
    Joint* component = nullptr;
    InstanceId componentId;
    JointDesc desc;
    bool built = false;                             // desc as last built into `constraint`
    bool builtMoving = false;                       // whether an end was dynamic when it was built
    std::unique_ptr<btTypedConstraint> constraint;  // hinge and cone-twist
    uint32_t bodyA = 0, bodyB = 0;                  // slots of the bodies `constraint` holds
    btVector3 comA{0, 0, 0}, comB{0, 0, 0};         // their centres of mass when it was built
};

/// A pair as the contact gatherer saw it this step.
struct PairSeen {
    uint32_t a = 0, b = 0;  // collider slots
    int manifold = -1;
};

struct WorldImpl;

/// Bullet's world with one look at the step's contacts before it builds its islands (Settling.cpp), and
/// coasting bodies moved without Bullet's integration (Coasting.cpp).
class SettlingWorld : public btDiscreteDynamicsWorld {
  public:
    SettlingWorld(WorldImpl& impl, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config);

  protected:
    void calculateSimulationIslands() override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

  private:
    /// Takes the coasting bodies out of Bullet's list of moving bodies (into `coasting`) until RestoreMoving.
    void HoldBackCoasting();
    void RestoreMoving();

    WorldImpl& m_impl;
    btAlignedObjectArray<btRigidBody*> m_allMoving;
    std::vector<btRigidBody*> m_coasting;
};

/// Pairs with a speculative body (CollisionDetectionMode::ContinuousSpeculative) keep their points up to
/// kSpeculativeDistance apart; Bullet's solver lets a gap close by no more than its width in a step.
class SpeculativeDispatcher : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override;
};
/// Whether the object is a dynamic body that keeps speculative points.
bool IsSpeculative(const btCollisionObject* o);

/// Contacts of a group of islands that holds joints get as many iterations as its joints: a joint solved
/// after the contacts gave up pulls a landing limb into the ground.
class JointIslandSolver : public btSequentialImpulseConstraintSolver {
  public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;
};

struct WorldImpl {
    WorldImpl(PhysicsWorld& owner, uint32_t serial);
    ~WorldImpl();

    PhysicsWorld& owner;
    uint32_t serial;
    btDefaultCollisionConfiguration config;
    SpeculativeDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    JointIslandSolver solver;
    SettlingWorld world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    btHashedOverlappingPairCache emptyPairs;  // stands in for the real cache during batched removal

    // --- record store (Records.cpp) ----------------------------------------------------------------------
    SlotPool<ColliderRec, ColliderId> colliderPool;
    SlotPool<BodyRec, BodyId> bodyPool;
    SlotPool<JointRec, JointId> jointPool;
    std::vector<uint32_t> colliders;  // live slots, dense
    std::vector<uint32_t> bodies;
    std::vector<uint32_t> joints;
    std::unordered_map<const GameObject*, uint32_t> bodyByObject;
    // Bullet objects of removed records, still in the Bullet world until the next sync lets go of them in
    // one batch; shapes they may use are kept alive until then too.
    std::vector<std::unique_ptr<btRigidBody>> doomed;
    std::vector<std::unique_ptr<btTypedConstraint>> doomedConstraints;
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> retiredMeshes;
    std::vector<std::vector<Vec3>> retiredVertexArrays;
    std::vector<std::vector<int>> retiredIndexArrays;

    ColliderRec* FindCollider(ColliderId id);
    BodyRec* FindBody(BodyId id);
    JointRec* FindJoint(JointId id);
    // Slot to record, kept beside the pools for the hot paths (contacts, write-back): the pools' records
    // never move, and a free slot holds null.
    std::vector<ColliderRec*> colliderAt{nullptr};
    std::vector<BodyRec*> bodyAt{nullptr};

    /// The record in a slot, for slots known to be live (asserted).
    ColliderRec& C(uint32_t slot) {
        ENGINE_ASSERT(slot < colliderAt.size() && colliderAt[slot], "collider slot is free");
        return *colliderAt[slot];
    }
    BodyRec& B(uint32_t slot) {
        ENGINE_ASSERT(slot < bodyAt.size() && bodyAt[slot], "body slot is free");
        return *bodyAt[slot];
    }
    /// The record in a slot, or null when the slot is free.
    ColliderRec* LiveCollider(int slot) {
        return slot > 0 && static_cast<size_t>(slot) < colliderAt.size()
                   ? colliderAt[static_cast<size_t>(slot)]
                   : nullptr;
    }
    BodyRec* LiveBody(uint32_t slot) { return slot < bodyAt.size() ? bodyAt[slot] : nullptr; }

    ColliderId AddCollider(Collider& c);
    void RemoveCollider(ColliderId id);
    BodyId AddBody(Rigidbody& rb);
    void RemoveBody(BodyId id);
    JointId AddJoint(Joint& j);
    void RemoveJoint(JointId id);
    /// Takes a Bullet object out of the world at the next sync (O(1) now).
    void Doom(std::unique_ptr<btRigidBody> object);
    /// Lets go of every doomed object: one pass over the pair cache instead of one per object.
    void ReleaseDoomed();
    void DetachAll();

    // --- shapes (Shapes.cpp) ------------------------------------------------------------------------------
    ConvexHullBuilder hullBuilder;
    ConvexHull hullScratch;
    std::vector<btVector3> pointScratch;
    std::vector<uint32_t> indexScratch;
    std::vector<uint32_t> keepScratch;
    void BuildShape(ColliderRec& r);
    void BuildHull(ColliderRec& r, Vec3 scale, Vec3& offset);
    void RescaleHull(ColliderRec& r, Vec3 scale);
    void BuildTriangles(ColliderRec& r, Vec3 scale);
    void RetireShape(ColliderRec& r);

    // --- body sync and stepping (BodySync.cpp) -----------------------------------------------------------
    std::vector<uint32_t> writeOrder;  // dynamic bodies, parents before children
    bool topologyDirty = true;
    bool orderDirty = true;
    uint64_t matrixVersion = 0;
    Vec3 gravity{0};
    int64_t steps = 0;

    // Bodies updated in place this sync: their manifolds hold contact points of the old shape.
    std::vector<const btCollisionObject*> refreshed;

    uint32_t FindOwner(ColliderRec& r);
    void ForgetStaleContacts();
    bool ChainChanged(const ColliderRec& r) const;
    void SetOwner(ColliderRec& r, uint32_t bodySlot);
    void DetachFromBody(ColliderRec& r, bool rebuildNow);
    void DestroyObject(ColliderRec& r);
    void Place(ColliderRec& r);
    btTransform ColliderWorldPose(const ColliderRec& r) const;
    btTransform RelativePose(const ColliderRec& r, const BodyRec& b) const;
    void RebuildBody(BodyRec& b);
    void ApplySettings(BodyRec& b);
    void ApplyGravity(BodyRec& b);
    void CheckSettings(BodyRec& b);
    void ApplyDesc(BodyRec& b, const BodyDesc& want);
    void Refilter(ColliderRec& r);
    void RefilterBody(BodyRec& b);
    void ComputeOrder();
    void MigrateScenes();
    void Sync(bool forStep);
    void SyncForQuery();
    uint64_t syncedBatch = 0;  // the query batch this world was last brought up to date in
    void UpdateRelatives(BodyRec& b);
    void ResolveMaterial(ColliderRec& r);
    void Step(float dt);
    void WriteBack();
    /// A body's Bullet object, brought up to date for calls made between steps; null for an unusable id.
    btRigidBody* EnsureBody(BodyId id);
    btTransform BodyObjectPose(const BodyRec& b) const;

    // --- contacts (Contacts.cpp) -------------------------------------------------------------------------
    ContactTracker tracker;
    std::vector<PairSeen> seen;
    std::vector<TrackedPair> pairsNow;
    std::vector<PendingContact> pending;
    std::vector<PendingContact>
        deliverBatch;                       // the events being delivered (pending is free for the next step)
    std::vector<Ref<Component>> receivers;  // scratch for one event's hook receivers
    bool delivering = false;
    const btCollisionObject* ObjectOf(const ColliderRec& r) const;
    Vec3 VelocityOf(const ColliderRec& r) const;
    void CollectContacts();
    void FillContact(PendingContact& e, int manifold);
    bool Usable(uint64_t packed);
    void Deliver();
    uint64_t Pack(const ColliderRec& r) const { return (uint64_t(r.id.generation) << 32) | r.id.index; }
    ColliderRec* Unpack(uint64_t packed);

    // --- near phase (NearPhase.cpp) ----------------------------------------------------------------------
    /// A convex pair's pose at its last exact test, to tell whether its points may be kept.
    struct HeldPair {
        const btCollisionObject* a = nullptr;
        const btCollisionObject* b = nullptr;
        const btCollisionShape* shapeA = nullptr;
        const btCollisionShape* shapeB = nullptr;
        btVector3 scaleA{1, 1, 1}, scaleB{1, 1, 1};  // the shapes' scaling: hulls are rescaled in place
        btTransform rel;                             // the smaller one's pose in the larger one's frame
        bool aIsFrame = true;
        float radius = 0;    // of the smaller one, about its origin
        int64_t step = -1;   // last step that tested or kept the pair
        bool apart = false;  // the exact test left no point: farther apart than the breaking threshold
    };
    std::unordered_map<const btPersistentManifold*, HeldPair> heldPairs;
    /// Keeps a manifold's points for this step when its pair has hardly moved (refreshing them), or keeps
    /// it empty when its pair was apart and has hardly moved; false when the pair needs its exact test.
    bool HoldContacts(btPersistentManifold& m);
    /// Records the pose after an exact test.
    void NoteExactTest(btPersistentManifold& m);
    /// Drops entries of pairs that have gone (every 64 steps: one pass over the entries).
    void ForgetHeldPairs();

    // --- settling (Settling.cpp) --------------------------------------------------------------------------
    int frozenCount = 0;
    std::vector<BodyRec*> touchedScratch;  // bodies picked out by one pass over the contacts
    /// The record of a body's Bullet object in this world, or null.
    BodyRec* BodyOf(const btCollisionObject* o);
    void Freeze(BodyRec& b);
    /// Gives a frozen body its mass back and wakes it; `inStep` between the contacts and the solve.
    void Thaw(BodyRec& b, bool inStep);
    /// Before the step: frozen bodies that code woke, moved or jointed thaw.
    void ThawWoken();
    /// In the step, once contacts are known: frozen bodies that something moving touches, or that lost a
    /// contact, thaw.
    void ThawTouched();
    /// After the step: bodies that have been still long enough, among still neighbours, freeze.
    void FreezeSettled(float dt);

    // --- joints (Joints.cpp) -----------------------------------------------------------------------------
    void SyncJoints();
    void BuildConstraint(JointRec& j);
    void DropConstraint(JointRec& j);
    void ApplySprings(float dt);

    // --- queries (Queries.cpp) ---------------------------------------------------------------------------
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                       QueryTriggers triggers);

    // --- debug drawing (DebugDraw.cpp) -------------------------------------------------------------------
    void Draw(PhysicsDebugDraw& out);

    /// Refuses re-entry while contacts are delivered: asserts in debug builds, logs and says false in
    /// release builds.
    bool Unlocked(const char* what);
};

/// Whether two oriented boxes (centres, axes as matrix columns, half extents, all in one frame) are apart,
/// by separating axes; touching or nearly parallel boxes count as overlapping.
bool ObbsApart(const btVector3& ca, const btMatrix3x3& ra, const btVector3& ea, const btVector3& cb,
               const btMatrix3x3& rb, const btVector3& eb);
/// The world's near callback: hull pairs that are apart, or have hardly moved, skip Bullet's exact test.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

/// Installed once: Bullet's global callbacks that find their world through the objects' user pointers.
void InstallCallbacks();

}  // namespace engine::physics_detail

/*
 * Mirrors a scene's colliders, rigidbodies and spring joints in a Bullet world, steps it, and
 * hands touches and ray hits back to components. Registration only fills a slot and raises flags;
 * Sync does the work later, in a fixed order: which body owns a collider, then shapes and
 * placement, then bodies built from their parts. A step runs Sync, drag and joints, the Bullet
 * step, the write-back to transforms, the comparison with the previous step's pairs, and last the
 * hooks. Ray queries and drawing run Sync first, so they see transforms changed since the last
 * step. Records sit in slot arrays shared between worlds.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/detail/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

// Slot 0 is created up front and not handed out, so index 0 can mean "none" throughout. A deque
// keeps references valid while slots are appended, which lets code hold a record while another one
// is allocated. Worlds share the array, so a record reached by bare index still needs its world
// compared.
std::deque<ColliderRec>& ColliderSlots() {
    static std::deque<ColliderRec> slots(1);
    return slots;
}
// Same scheme as ColliderSlots: slot 0 stands for "no body", which is what a zero in a collider's
// body field or in an object's user index 3 means.
std::deque<BodyRec>& BodySlots() {
    static std::deque<BodyRec> slots(1);
    return slots;
}

}  // namespace physics_detail

namespace {

constexpr float kMinScale = 1e-4f;       // shapes never collapse below this, so scale tweens may reach ~0
constexpr float kDefaultMargin = 0.04f;  // Bullet's usual collision margin
// Floor for a dynamic body's mass. Bullet reads mass 0 as immovable, so a Rigidbody with zero or
// negative mass gets this tiny value instead of freezing in place.
constexpr float kMinMass = 1e-7f;

// Freed slot numbers, last in, first out. A slot has to be off its world's list and its record
// reset before it is pushed here, because the very next allocation may hand it out again.
std::vector<uint32_t>& FreeColliderSlots() {
    static std::vector<uint32_t> f;
    return f;
}
std::vector<uint32_t>& FreeBodySlots() {
    static std::vector<uint32_t> f;
    return f;
}

// Reuses a freed slot (bumping its generation, so stale ids stop resolving) or appends one.
template <class Slots>
uint32_t AllocSlot(Slots& slots, std::vector<uint32_t>& free) {
    using Rec = typename Slots::value_type;
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    // The generation is read before the record is wiped and written back one higher: a slot freed
    // at generation 3 comes back as 4, so an id holding 3 no longer matches. The removal functions
    // keep the number through their own reset for this reason.
    Rec& r = slots[index];
    uint32_t generation = r.generation + 1;
    r = Rec{};
    r.generation = generation;
    r.index = index;
    r.live = true;
    return index;
}

uint32_t AllocCollider() {
    return AllocSlot(ColliderSlots(), FreeColliderSlots());
}
uint32_t AllocBody() {
    return AllocSlot(BodySlots(), FreeBodySlots());
}

// Keeps the sign, so mirrored objects stay mirrored: 0 becomes 0.0001 and -0.00001 becomes
// -0.0001. A NaN or infinite component counts as 1, so it cannot reach a Bullet shape.
Vec3 ClampScale(Vec3 s) {
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(s[a])) s[a] = 1;
        if (std::fabs(s[a]) < kMinScale) s[a] = s[a] < 0 ? -kMinScale : kMinScale;
    }
    return s;
}

// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product. The limits are 0.00001 units of offset and about 0.16 degrees of turn, enough to
// swallow the rounding of a transform round trip without waking objects for it.
bool NearlyEqual(const btTransform& a, const btTransform& b) {
    const float kEps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < 1e-6f;
}

// Takes the plain index stored in Bullet's user fields, where zero or a negative value means
// untagged. It checks that the slot is in use but not its generation or world, so callers compare
// the world themselves.
ColliderRec* LiveCollider(int index) {
    static auto& slots = ColliderSlots();
    if (index <= 0 || static_cast<size_t>(index) >= slots.size()) return nullptr;
    ColliderRec& r = slots[static_cast<size_t>(index)];
    return r.live ? &r : nullptr;
}

/// The collider a Bullet shape or object stands for: the shape's own collider, else the object's.
int ColliderIndexOf(const btCollisionShape* shape, const btCollisionObject* object) {
    // BuildShape tags a collider's shape with its slot, so a child of a compound names itself
    // here. Shapes without a tag, such as the single triangles Bullet tests out of a mesh, fall
    // through to the object, whose user index 2 says whether user index is a collider slot or a
    // body slot.
    if (shape && shape->getUserIndex() > 0) return shape->getUserIndex();
    if (!object) return 0;
    if (object->getUserIndex2() == kColliderObject) return object->getUserIndex();
    if (object->getUserIndex2() == kBodyObject) {
        auto& slots = BodySlots();
        size_t b = static_cast<size_t>(object->getUserIndex());
        // A body that cannot be narrowed down to a part is represented by its first collider; a
        // body with no colliders yields 0.
        if (b < slots.size() && slots[b].live && !slots[b].colliders.empty())
            return static_cast<int>(slots[b].colliders.front());
    }
    return 0;
}

// Per contact point, once when it appears: tag it with the two colliders and combine their materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    int c0 = ColliderIndexOf(w0->getCollisionShape(), w0->getCollisionObject());
    int c1 = ColliderIndexOf(w1->getCollisionShape(), w1->getCollisionObject());
    // Overwrites Bullet's own part and triangle indices with collider slots. CollectContacts and
    // AddEvent read these two fields to learn which colliders touch, so nothing else may reuse
    // them.
    cp.m_index0 = c0;
    cp.m_index1 = c1;
    // The default material stands in for a collider that has none or whose asset did not resolve.
    // Friction comes from the dynamic coefficient, and each side brings its own combine mode.
    const PhysicMaterial& d = PhysicMaterial::Default();
    const ColliderRec* r0 = LiveCollider(c0);
    const ColliderRec* r1 = LiveCollider(c1);
    const PhysicMaterial& m0 = r0 && r0->material ? *r0->material : d;
    const PhysicMaterial& m1 = r1 && r1->material ? *r1->material : d;
    cp.m_combinedFriction = PhysicMaterial::Combine(m0.m_dynamicFriction, m0.m_frictionCombine,
                                                    m1.m_dynamicFriction, m1.m_frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.m_bounciness, m0.m_bounceCombine, m1.m_bounciness, m1.m_bounceCombine);
    return true;
}

// Parts of one body may sit on different layers: the broadphase sees their union, this sees each part.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    // A shape's user index 2 holds its layer. Bullet starts it at -1, so untagged shapes such as
    // an empty shape pass here and are judged by the broadphase filter alone.
    int la = a ? a->getUserIndex2() : -1;
    int lb = b ? b->getUserIndex2() : -1;
    if (la < 0 || lb < 0) return true;
    return LayerMatrix::Global().Collides(la, lb);
}

// These hooks are process-wide Bullet globals, so they are set once at start-up and shared by the
// worlds. Bullet calls the contact hook only for pairs in which an object carries
// CF_CUSTOM_MATERIAL_CALLBACK, which is why Place and ApplySettings set that flag. The
// deactivation time is how many seconds a body must stay below its sleeping thresholds before it
// may sleep.
const bool s_callbacksInstalled [[maybe_unused]] = [] {
    gContactAddedCallback = &OnContactAdded;
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gDeactivationTime = 1.0f;
    return true;
}();

// User index 3 carries the owning body's slot, both on the body's own object and on the separate
// objects of triggers and triangle meshes that follow it.
int OwnerBodyOf(const btCollisionObject* o) {
    return o ? o->getUserIndex3() : 0;
}

// Both sides must accept each other's layer bits. After that, objects with the same non-zero owner
// are refused, so a trigger that belongs to body 7 does not report body 7's solid parts; two
// objects with owner 0 still pair up. Bullet asks when a pair forms, so a later layer change needs
// the object removed and added again, as Refilter does.
struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int b0 = OwnerBodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        int b1 = OwnerBodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return b0 == 0 || b0 != b1;
    }
};

// Generation in the high half, index in the low half: index 5 at generation 2 packs to
// 0x0000000200000005. Keeping the generation lets a remembered pair notice that its slot was
// reused.
uint64_t PackCollider(uint32_t index) {
    const ColliderRec& r = ColliderSlots()[index];
    return (static_cast<uint64_t>(r.generation) << 32) | index;
}

struct PairKey {
    uint64_t a = 0, b = 0;  // packed ids, a's index below b's
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// The lower slot index goes first, so (9, 4) and (4, 9) give one key and a pair is found whichever
// way round Bullet reports it.
PairKey MakeKey(uint32_t i, uint32_t j) {
    if (j < i) std::swap(i, j);
    return {PackCollider(i), PackCollider(j)};
}

// One touching pair in one step. `manifold` is a position in the dispatcher's array and holds good
// only until the world changes; -1 marks a pair carried over from sleep. Ordering looks at the key
// alone, which is what the sort, the binary search and the merge in CollectContacts depend on.
struct Touch {
    PairKey key;
    bool trigger = false;
    int manifold = -1;
    bool operator<(const Touch& o) const { return key < o.key; }
};

enum class EventType { ContactEnter, ContactExit, TriggerEnter, TriggerExit };

// An event copied out of Bullet, so it stays usable while hooks add or remove things. `points` is
// filled only for a ContactEnter; the other kinds carry the velocities alone.
struct PendingEvent {
    EventType type;
    PairKey key;
    std::vector<ContactPoint> points;  // normals from b towards a
    Vec3 velocityA{0}, velocityB{0};
};

ColliderRec* ResolvePacked(uint64_t packed) {
    uint32_t index = static_cast<uint32_t>(packed & 0xffffffffu);
    uint32_t generation = static_cast<uint32_t>(packed >> 32);
    return FindCollider(ColliderId{index, generation});
}

/// A hull shape whose bounds we already know, which spares Bullet six passes over the points.
class HullShape final : public btConvexHullShape {
  public:
    // Call after setMargin, because the margin is baked into the cached box. BuildHull adds its
    // points with recalculation turned off, so until this runs the shape has no valid bounds.
    void SetLocalBounds(const btVector3& mn, const btVector3& mx) {
        btVector3 margin(getMargin(), getMargin(), getMargin());
        setCachedLocalAabb(mn - margin, mx + margin);
    }
};

// Forwards Bullet's wire-frame lines to the overlay and swallows the rest of its drawing
// interface. It keeps a reference to the output, so it must not outlive the call that made it.
class DebugDrawAdapter : public btIDebugDraw {
  public:
    explicit DebugDrawAdapter(PhysicsDebugDraw& out) : m_out(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        m_out.DrawLine(ToVec(from), ToVec(to), Color(color.x(), color.y(), color.z(), 1));
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe; }

  private:
    PhysicsDebugDraw& m_out;
};

}  // namespace

// -----------------------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // The initialiser list relies on the member order below: the dispatcher needs the
    // configuration, and the world keeps pointers to the dispatcher, broadphase, solver and
    // configuration. Keep `world` declared after those four, so it is also destroyed before them.
    explicit Impl(PhysicsWorld& o)
        : owner(o),
          config(MakeConfigInfo()),
          dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config) {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // With this off, Bullet refreshes the boxes of active objects only. Code here that moves
        // an object must therefore also activate it, or the broadphase and ray tests keep using
        // its old box.
        world.setForceUpdateAllAabbs(false);
        // Six solver iterations (Bullet's default is ten): stacks stay put, and big piles cost a tenth less.
        world.getSolverInfo().m_numIterations = 6;
        gravity = Physics::Gravity();
        world.setGravity(ToBt(gravity));
    }

    static btDefaultCollisionConstructionInfo MakeConfigInfo() {
        btDefaultCollisionConstructionInfo info;
        // Piles of a thousand bodies need more than the default pools before falling back to the heap.
        info.m_defaultMaxPersistentManifoldPoolSize = 16384;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
        return info;
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    OverlapFilter filter;

    // Slot indices of what this world owns. Each record's listIndex points back at its place in
    // the list, so a removal can swap the last entry in; the order therefore changes when
    // something is removed.
    std::vector<uint32_t> colliders;
    std::vector<uint32_t> bodies;
    std::vector<Ref<SpringJoint>> joints;
    // At most one body per GameObject. FindOwner looks objects up here while it climbs the
    // hierarchy.
    std::unordered_map<const GameObject*, uint32_t> bodyByObject;
    std::vector<uint32_t> writeOrder;  // dynamic bodies, parents before children
    // Raised when a collider or body is added or a body is removed, since either can change who
    // owns whom. The next Sync then runs the owner search again for all colliders.
    bool topologyDirty = true;
    bool orderDirty = true;
    uint64_t matrixVersion = 0;
    Vec3 gravity{0};
    std::vector<Touch> touching;  // last step's pairs, sorted
    std::vector<Touch> scratchTouch;
    std::vector<PendingEvent> events;
    // Replaced shapes that a body or a compound may still point at. They are freed at the end of
    // Sync, once the bodies have been rebuilt without them.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    ConvexHullBuilder hullBuilder;
    ConvexHull hullScratch;
    std::vector<btVector3> pointScratch;
    std::vector<uint32_t> indexScratch;
    int64_t steps = 0;
    // True while hooks run; PhysicsStep refuses to start a step inside another one's callbacks.
    bool delivering = false;

    // --- registration -------------------------------------------------------------------------------------

    ColliderId AddCollider(Collider& c) {
        // Only registers the collider. It has no shape or Bullet object until Sync finds its owner
        // and Place runs, so several components can be added in any order before the first build.
        uint32_t index = AllocCollider();
        ColliderRec& r = ColliderSlots()[index];
        r.component = &c;
        r.componentId = c.GetInstanceId();
        r.world = &owner;
        r.transform = &c.GetTransform();
        r.layer = c.GetGameObject().Layer();
        r.listIndex = colliders.size();
        colliders.push_back(index);
        topologyDirty = true;
        return {index, r.generation};
    }

    void RemoveCollider(ColliderId id) {
        ColliderRec* r = FindCollider(id);
        if (!r || r->world != &owner) return;
        // The order matters: the body is rebuilt without this collider's shape, then the
        // collider's own object leaves the world, and only then does the record reset free the
        // shape both could have been using.
        DetachFromBody(*r);
        DestroyObject(*r);
        uint32_t index = id.index;
        // Swap-remove from the world's list.
        size_t pos = r->listIndex;
        if (pos < colliders.size() && colliders[pos] == index) {
            // Works for the last entry too: it is copied onto itself, given the same position, and
            // popped.
            colliders[pos] = colliders.back();
            ColliderSlots()[colliders[pos]].listIndex = pos;
            colliders.pop_back();
        }
        ColliderRec& rec = ColliderSlots()[index];
        uint32_t generation = rec.generation;
        rec = ColliderRec{};
        rec.generation = generation;
        FreeColliderSlots().push_back(index);
    }

    BodyId AddBody(Rigidbody& rb) {
        const GameObject* go = &rb.GetGameObject();
        // A second Rigidbody on the object gets a null id and the first one stays in charge.
        // Callers must cope with the null id, which resolves to no record.
        if (bodyByObject.count(go)) {
            LogError("'{0}' already has a Rigidbody; the second one is ignored", go->Name());
            return {};
        }
        uint32_t index = AllocBody();
        BodyRec& b = BodySlots()[index];
        b.component = &rb;
        b.componentId = rb.GetInstanceId();
        b.world = &owner;
        b.transform = &rb.GetTransform();
        b.listIndex = bodies.size();
        bodies.push_back(index);
        bodyByObject[go] = index;
        topologyDirty = true;
        orderDirty = true;
        return {index, b.generation};
    }

    void RemoveBody(BodyId id) {
        BodyRec* b = FindBody(id);
        if (!b || b->world != &owner) return;
        uint32_t index = id.index;
        // Its colliders fall back to the next body up, or become body-less, at the next sync.
        for (uint32_t c : b->colliders) {
            ColliderRec& r = ColliderSlots()[c];
            r.body = 0;
            r.inBody = false;
            r.dirty = true;
        }
        for (uint32_t c : b->followers) {
            ColliderRec& r = ColliderSlots()[c];
            r.body = 0;
            r.dirty = true;
            if (r.object) r.object->setUserIndex3(0);
        }
        // The Bullet object has to leave the world before the record reset below destroys it,
        // because the world holds a bare pointer to it.
        if (b->body) {
            if (b->body->isInWorld()) world.removeRigidBody(b->body.get());
        }
        // Searched by slot number rather than by object, so the removal asks nothing of the
        // component, which may itself be on its way out.
        for (auto it = bodyByObject.begin(); it != bodyByObject.end(); ++it)
            if (it->second == index) {
                bodyByObject.erase(it);
                break;
            }
        size_t pos = b->listIndex;
        if (pos < bodies.size() && bodies[pos] == index) {
            bodies[pos] = bodies.back();
            BodySlots()[bodies[pos]].listIndex = pos;
            bodies.pop_back();
        }
        BodyRec& rec = BodySlots()[index];
        uint32_t generation = rec.generation;
        rec = BodyRec{};
        rec.generation = generation;
        FreeBodySlots().push_back(index);
        topologyDirty = true;
        orderDirty = true;
        // Colliders whose shapes it used must now get objects of their own before anything queries.
        for (uint32_t c : colliders)
            if (ColliderSlots()[c].dirty) Place(c);
    }

    // --- shapes -------------------------------------------------------------------------------------------

    void BuildShape(uint32_t index) {
        // Turns the collider's description and world scale into a Bullet shape with the scale
        // already applied. The description and scale are kept in the record, so Place and Sync can
        // tell by comparison whether another build is needed. On return the record has a shape, if
        // only the tiny fallback sphere.
        ColliderRec& r = ColliderSlots()[index];
        ShapeDesc desc;
        r.component->Describe(desc);
        Vec3 scale = ClampScale(r.transform->LossyScale());
        Vec3 absScale = glm::abs(scale);
        if (r.shape) retired.push_back(std::move(r.shape));
        r.meshInterface.reset();
        r.meshVertices.clear();
        r.meshIndices.clear();
        r.wire.clear();
        r.desc = desc;
        r.scale = scale;
        r.hasShape = true;
        Vec3 offset = desc.center * scale;

        switch (desc.kind) {
            case ShapeKind::Box: {
                // Negative sizes and mirrored scales lose their sign, and a flat box keeps a
                // sliver of thickness. Bullet's box margin lies inside the box, so it is cut down
                // for thin ones: a box 0.1 thick has a half extent of 0.05 and gets a margin of
                // 0.0125 instead of 0.04.
                Vec3 half = glm::max(glm::abs(desc.size) * absScale * 0.5f, Vec3(kMinScale));
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                float smallest = std::min({half.x, half.y, half.z});
                box->setMargin(std::min(kDefaultMargin, smallest * 0.25f));
                r.volume = 8.0f * half.x * half.y * half.z;
                r.shape = std::move(box);
                break;
            }
            case ShapeKind::Sphere: {
                // A sphere cannot be squashed, so the largest axis wins: radius 0.5 under scale
                // (1, 2, 1) becomes 1.
                float radius = std::max(
                    std::fabs(desc.radius) * std::max({absScale.x, absScale.y, absScale.z}), kMinScale);
                r.shape = std::make_unique<btSphereShape>(radius);
                r.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
                break;
            }
            case ShapeKind::Capsule: {
                // The height follows the chosen axis and the radius takes the larger of the other
                // two scales. Bullet wants the length between the cap centres: radius 0.5 and
                // height 2 give a cylinder of 1. A height below the diameter is raised to it,
                // leaving a cylinder of 0, which is a plain sphere.
                int axis = std::clamp(desc.direction, 0, 2);
                float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
                float radius = std::max(std::fabs(desc.radius) * across, kMinScale);
                float length = std::max(std::fabs(desc.height) * absScale[axis], 2.0f * radius);
                float cylinder = length - 2.0f * radius;
                if (axis == 0)
                    r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
                else if (axis == 2)
                    r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
                else
                    r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
                r.volume = kPi * radius * radius * (cylinder + 4.0f / 3.0f * radius);
                break;
            }
            case ShapeKind::ConvexMesh:
                BuildHull(r, scale, offset);
                break;
            case ShapeKind::TriangleMesh:
                BuildTriangles(r, scale);
                break;
        }
        if (r.shape) {
            // These tags are how contacts and ray hits find their way back: user index is the
            // collider slot and user index 2 the layer that ChildPairAllowed reads.
            r.shape->setUserIndex(static_cast<int>(index));
            r.shape->setUserIndex2(r.layer);
        }
        // Read after the switch because BuildHull replaces `offset` with the hull's centre. The
        // other kinds keep the scaled centre from the description. No rotation is needed here, as
        // the capsule classes handle their own axis.
        r.shapeOffset = btTransform(btQuaternion::getIdentity(), ToBt(offset));
    }

    // Stands in for a mesh that yields nothing usable, so later code can count on a shape being
    // there. Its zero volume leaves it with next to no mass among parts that do have volume.
    static void FallbackSphere(ColliderRec& r) {
        r.shape = std::make_unique<btSphereShape>(kMinScale);
        r.volume = 0;
    }

    void BuildHull(ColliderRec& r, Vec3 scale, Vec3& offset) {
        const Mesh* mesh = r.desc.mesh.get();
        ConvexHull& hull = hullScratch;
        // The submeshes are joined into one index list, since the hull covers the mesh as a whole.
        // The list and the hull are scratch buffers shared with Draw, so they must not be relied
        // on after another hull is built.
        indexScratch.clear();
        if (mesh)
            for (const SubMesh& sub : mesh->subMeshes)
                indexScratch.insert(indexScratch.end(), sub.indices.begin(), sub.indices.end());
        if (!mesh || mesh->positions.empty() ||
            !hullBuilder.BuildFromMesh(mesh->positions.data(), mesh->positions.size(), indexScratch.data(),
                                       indexScratch.size(), hull)) {
            if (mesh && !mesh->positions.empty())
                LogWarning("MeshCollider on '{0}': the mesh has no usable points",
                           r.component->GetGameObject().Name());
            FallbackSphere(r);
            return;
        }
        // The shape's origin is the hull's centre, so a body built from it balances there.
        Vec3 centroid = hull.centroid;
        pointScratch.clear();
        Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
        for (const Vec3& v : hull.vertices) {
            // Points are taken relative to the hull's centre before scaling, and the same centre,
            // scaled, goes out through `offset`, so the two cancel and the hull stays where the
            // mesh is.
            Vec3 p = (v - centroid) * scale;
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
            pointScratch.push_back(ToBt(p));
        }
        auto shape = std::make_unique<HullShape>();
        for (const btVector3& p : pointScratch) shape->addPoint(p, false);
        // Hull margins sit outside the points: keep them thin so hulls do not float above what they rest on.
        Vec3 extent = mx - mn;
        // Two percent of the thinnest side, held between 0.0001 and 0.01: a plate 0.1 thick gets
        // 0.002, while a cube of side 2 would get 0.04 and is capped at 0.01.
        shape->setMargin(std::clamp(std::min({extent.x, extent.y, extent.z}) * 0.02f, 1e-4f, 0.01f));
        shape->SetLocalBounds(ToBt(mn), ToBt(mx));
        r.wire.clear();  // drawn edges are worked out when first drawn
        // Mirroring on one axis makes the product of the scales negative, so the absolute value is
        // taken; the volume is later used as a share of mass.
        r.volume = std::fabs(hull.volume * scale.x * scale.y * scale.z);
        offset = centroid * scale;
        r.shape = std::move(shape);
    }

    void BuildTriangles(ColliderRec& r, Vec3 scale) {
        const Mesh* mesh = r.desc.mesh.get();
        std::vector<uint32_t> indices = mesh ? mesh->AllIndices() : std::vector<uint32_t>{};
        // Indices left over after the last full triple are dropped, so 10 indices make 3
        // triangles. With no full triangle there is nothing for Bullet's tree to hold, and the
        // fallback is used.
        size_t triangles = indices.size() / 3;
        if (!mesh || triangles == 0) {
            FallbackSphere(r);
            return;
        }
        // Bullet's vertex array keeps pointers and copies nothing, so the scaled vertices and the
        // indices live in the record beside the shape. They must not be resized or cleared while
        // the shape is in use; the pointers are taken below only after both lists are complete.
        r.meshVertices.reserve(mesh->positions.size());
        for (const Vec3& p : mesh->positions) r.meshVertices.push_back(p * scale);
        r.meshIndices.reserve(triangles * 3);
        for (size_t i = 0; i < triangles * 3; ++i) {
            // An index past the end of the vertices is pointed at vertex 0, which may distort that
            // triangle but keeps Bullet from reading outside the array.
            uint32_t v = indices[i];
            r.meshIndices.push_back(v < mesh->positions.size() ? static_cast<int>(v) : 0);
        }
        r.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles), r.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(r.meshVertices.size()), &r.meshVertices[0].x, static_cast<int>(sizeof(Vec3)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true);
        shape->setMargin(0.01f);
        r.shape = std::move(shape);
        r.volume = 0;
    }

    // --- placement ----------------------------------------------------------------------------------------

    /// The body a collider belongs to: the first registered body on its object or an ancestor.
    uint32_t FindOwner(ColliderRec& r) {
        // Records the path it climbs, from the collider's own transform up to the owner's, or to
        // the root if there is no owner. ChainChanged replays that path later to spot a change of
        // parent. A body on the collider's own object is met first and wins over one higher up.
        r.chain.clear();
        const Transform* t = r.transform;
        uint32_t found = 0;
        while (t) {
            r.chain.push_back(t);
            auto it = bodyByObject.find(&t->GetGameObject());
            if (it != bodyByObject.end()) {
                found = it->second;
                break;
            }
            t = t->Parent();
        }
        r.chainParent = r.chain.back()->Parent();
        return found;
    }

    // Walks the live hierarchy beside the stored chain and compares each pointer before following
    // it, so a stored ancestor that has since gone is not dereferenced. Once the chain matches, a
    // new parent above its top matters only if the top has no body: with a body there, the search
    // would stop at the same place again.
    bool ChainChanged(const ColliderRec& r) const {
        const Transform* t = r.transform;
        for (const Transform* link : r.chain) {
            if (t != link) return true;
            t = t->Parent();
        }
        if (r.chain.empty()) return true;
        return r.chain.back()->Parent() != r.chainParent &&
               bodyByObject.count(&r.chain.back()->GetGameObject()) == 0;
    }

    // Marks the collider dirty so that Place puts it where it now belongs. Nothing happens if the
    // owner is unchanged and a shape exists; a newly registered collider has no shape yet and so
    // passes through even when it has no body.
    void SetOwner(uint32_t index, uint32_t bodyIndex) {
        ColliderRec& r = ColliderSlots()[index];
        if (r.body == bodyIndex && r.hasShape) return;
        if (r.body != bodyIndex) {
            DetachFromBody(r);
            r.body = bodyIndex;
        }
        r.dirty = true;
    }

    // Removes the collider from both of the body's lists. The body is rebuilt at once rather than
    // at the next Sync, as callers may go on to free the shape. r.body is left as it was, for the
    // caller to overwrite or reset.
    void DetachFromBody(ColliderRec& r) {
        if (!r.body) return;
        BodyRec& b = BodySlots()[r.body];
        uint32_t index = r.index;
        auto erase = [&](std::vector<uint32_t>& list) {
            auto it = std::find(list.begin(), list.end(), index);
            if (it == list.end()) return false;
            list.erase(it);
            return true;
        };
        if (erase(b.colliders)) {
            b.dirty = true;
            // The body must stop using this collider's shape before it goes.
            RebuildBody(r.body);
        }
        erase(b.followers);
        r.inBody = false;
        if (r.object) r.object->setUserIndex3(0);
    }

    // Does nothing for a collider without an object of its own. Removal from the world comes
    // first, since that also drops the object's overlaps and contacts.
    void DestroyObject(ColliderRec& r) {
        if (!r.object) return;
        if (r.object->isInWorld()) world.removeRigidBody(r.object.get());
        r.object.reset();
    }

    /// Puts a collider where it belongs: inside its body's shape, or as an object of its own.
    void Place(uint32_t index) {
        ColliderRec& r = ColliderSlots()[index];
        ShapeDesc desc;
        r.component->Describe(desc);
        Vec3 scale = ClampScale(r.transform->LossyScale());
        // Compares against what the current shape was built from, so a mere change of owner, layer
        // or trigger state reuses the shape.
        if (!r.hasShape || !(desc == r.desc) || scale != r.scale) BuildShape(index);
        r.trigger = r.component->m_isTrigger;
        r.layer = r.component->GetGameObject().Layer();
        if (r.shape) r.shape->setUserIndex2(r.layer);

        BodyRec* body = r.body ? &BodySlots()[r.body] : nullptr;
        bool concave = r.desc.kind == ShapeKind::TriangleMesh;
        if (body && concave && !body->component->m_isKinematic && !body->warnedConcave) {
            body->warnedConcave = true;
            LogWarning("'{0}': a non-convex MeshCollider cannot move a dynamic Rigidbody; it only follows it",
                       r.component->GetGameObject().Name());
        }
        // Solid convex shapes become part of the body. Triggers and triangle meshes keep a
        // separate object that follows the body, on kinematic bodies as well; for them the body is
        // remembered only for filtering and for events.
        bool inBody = body && !r.trigger && !concave;
        if (inBody) {
            DestroyObject(r);
            r.inBody = true;
            if (std::find(body->colliders.begin(), body->colliders.end(), index) == body->colliders.end())
                body->colliders.push_back(index);
            std::erase(body->followers, index);
            // The rebuild itself waits for the body loop in Sync, so ten colliders joining one
            // body cost one rebuild, not ten.
            body->dirty = true;
            r.relative = RelativePose(r, *body);
        } else {
            if (body) {
                // The collider used to be part of the body, for instance before it was made a
                // trigger. The body lets go of the shape here, before the new object below starts
                // using it.
                if (std::find(body->colliders.begin(), body->colliders.end(), index) !=
                    body->colliders.end()) {
                    std::erase(body->colliders, index);
                    body->dirty = true;
                    RebuildBody(r.body);
                }
                if (std::find(body->followers.begin(), body->followers.end(), index) == body->followers.end())
                    body->followers.push_back(index);
            }
            r.inBody = false;
            DestroyObject(r);
            // Zero mass with the kinematic flag: Bullet does not move it, but works out its
            // velocity from the poses it is given, so bodies in its way are pushed. A trigger
            // additionally gets NO_CONTACT_RESPONSE: contacts are still found for the events, but
            // the solver ignores them.
            auto object = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(0, nullptr, r.shape.get(), btVector3(0, 0, 0)));
            int flags =
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            object->setCollisionFlags(flags);
            object->setUserIndex(static_cast<int>(index));
            object->setUserIndex2(kColliderObject);
            object->setUserIndex3(static_cast<int>(r.body));
            btTransform pose = ColliderWorldPose(r);
            // Setting both transforms to the same pose means the first step sees no movement, and
            // so no false velocity from the object's appearance.
            object->setWorldTransform(pose);
            object->setInterpolationWorldTransform(pose);
            r.object = std::move(object);
            r.group = static_cast<int>(1u << r.layer);
            r.mask = static_cast<int>(LayerMatrix::Global().Row(r.layer));
            world.addRigidBody(r.object.get(), r.group, r.mask);
            r.object->activate(true);
            // Counts as movement, so Step does not put the new object to sleep before its first
            // contacts have been found.
            r.moved = true;
        }
        r.dirty = false;
        r.filterDirty = false;
        r.posePending = false;
        // The pose and scale used above are current, so the next Sync should not take the same
        // change for a new one.
        r.seenStamp = r.transform->ChangeStamp();
    }

    btTransform ColliderWorldPose(const ColliderRec& r) const {
        // The scale is left out on purpose: it is already inside the shape and its offset.
        return ToBt(r.transform->Position(), r.transform->Rotation()) * r.shapeOffset;
    }

    btTransform ObjectPose(const Transform& t) const { return ToBt(t.Position(), t.Rotation()); }

    btTransform RelativePose(const ColliderRec& r, const BodyRec& b) const {
        // For a part on the body's own object the two transforms cancel. Skipping the inverse
        // avoids rounding that would differ from call to call.
        if (r.transform == b.transform) return r.shapeOffset;
        return ObjectPose(*b.transform).inverse() * ColliderWorldPose(r);
    }

    // --- bodies -------------------------------------------------------------------------------------------

    void RebuildBody(uint32_t index) {
        // Recreates the body's shape, mass distribution and filter from its collider list. `com`
        // is the centre-of-mass frame seen from the body's transform: Bullet's pose is the
        // transform times `com`, and WriteBack undoes it with the inverse. The btRigidBody itself
        // is kept when there is one, so pointers to it stay good and its velocity carries on.
        BodyRec& b = BodySlots()[index];
        Rigidbody& rb = *b.component;
        btCollisionShape* shape = nullptr;
        btVector3 inertia(1, 1, 1);
        float mass = std::max(rb.m_mass, kMinMass);
        btTransform com = btTransform::getIdentity();

        std::vector<uint32_t> parts;
        for (uint32_t c : b.colliders)
            if (ColliderSlots()[c].shape) parts.push_back(c);
        // The body may still point at the old compound: keep it alive until the body has let go.
        std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
        if (parts.empty()) {
            // A body without parts still falls and reacts to forces, so it gets an empty shape and
            // a made-up inertia of 0.1 per unit of mass.
            if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
            shape = b.empty.get();
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        } else if (parts.size() == 1) {
            // One part: use its shape as it is, with the body frame at the part's origin.
            ColliderRec& r = ColliderSlots()[parts[0]];
            shape = r.shape.get();
            com = r.relative;
            shape->calculateLocalInertia(mass, inertia);
        } else {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
            std::vector<btScalar> masses;
            float totalVolume = 0;
            // Mass is shared out by volume: parts of volume 3 and 1 in a body of mass 8 get 6 and
            // 2. If no part has volume, the shares are equal. The floor keeps a volumeless part
            // from being given exactly zero mass.
            for (uint32_t c : parts) totalVolume += ColliderSlots()[c].volume;
            for (uint32_t c : parts) {
                ColliderRec& r = ColliderSlots()[c];
                b.compound->addChildShape(r.relative, r.shape.get());
                float share =
                    totalVolume > 0 ? r.volume / totalVolume : 1.0f / static_cast<float>(parts.size());
                masses.push_back(std::max(share * mass, kMinMass));
            }
            // Finds the common centre of mass and the axes along which the inertia is diagonal,
            // the form Bullet's bodies require. The children were added relative to the body's
            // transform, so they are shifted into the new frame afterwards. Bounds are recomputed
            // once at the end instead of once per child.
            b.compound->calculatePrincipalAxisTransform(masses.data(), com, inertia);
            for (size_t i = 0; i < parts.size(); ++i)
                b.compound->updateChildTransform(static_cast<int>(i),
                                                 com.inverse() * ColliderSlots()[parts[i]].relative, false);
            b.compound->recalculateLocalAabb();
            shape = b.compound.get();
        }
        // Written as !(x > 0) so that NaN is caught along with zero and negative values. Bullet
        // takes a zero inertia as "cannot turn about this axis", so a small value is put in its
        // place.
        for (int a = 0; a < 3; ++a)
            if (!(inertia[a] > 0) || !std::isfinite(inertia[a])) inertia[a] = 1e-6f * mass;
        b.com = com;
        // Inertia grows in proportion to mass, so storing it per unit lets ApplySettings change
        // the mass without a rebuild.
        b.unitInertia = inertia / mass;

        bool kinematic = rb.m_isKinematic;
        btTransform pose = ObjectPose(*b.transform) * com;
        if (!b.body) {
            b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
                kinematic ? 0 : mass, nullptr, shape, kinematic ? btVector3(0, 0, 0) : inertia));
            b.body->setUserIndex(static_cast<int>(index));
            b.body->setUserIndex2(kBodyObject);
            b.body->setUserIndex3(static_cast<int>(index));
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            // Velocity brought along from another world when the object changed scenes. A
            // kinematic body takes none, as its velocity comes from its movement.
            if (!kinematic) {
                b.body->setLinearVelocity(ToBt(b.carriedVelocity));
                b.body->setAngularVelocity(ToBt(b.carriedAngularVelocity));
            }
        } else {
            // The shape is exchanged while the body is out of the world, so overlaps and contacts
            // worked out for the old shape are discarded with it.
            if (b.body->isInWorld()) world.removeRigidBody(b.body.get());
            b.body->setCollisionShape(shape);
            // Keep the object where it is when the centre of mass moves.
            b.body->setWorldTransform(ObjectPose(*b.transform) * com);
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        }
        ApplySettings(b);
        // The union over the parts: layers 2 and 5 give group bits 0b100100. That may let too much
        // through, and ChildPairAllowed then judges parts of a compound one by one. A body without
        // parts has group and mask 0 and meets nothing.
        b.group = 0;
        b.mask = 0;
        for (uint32_t c : parts) {
            int layer = ColliderSlots()[c].layer;
            b.group |= static_cast<int>(1u << layer);
            b.mask |= static_cast<int>(LayerMatrix::Global().Row(layer));
        }
        // Adding a dynamic body makes Bullet write the world's gravity into it unless its flag
        // forbids that, so ApplyGravity has to come after the add.
        world.addRigidBody(b.body.get(), b.group, b.mask);
        ApplyGravity(b);
        b.body->activate(true);
        // The world-space inertia depends on rotation and frame, and SolveSpring reads it before
        // Bullet's own step would refresh it.
        b.body->updateInertiaTensor();
        b.dirty = false;
        b.filterDirty = false;
        b.relativeCheck = false;
        b.seenStamp = b.transform->ChangeStamp();
        b.moved = true;
    }

    void ApplySettings(BodyRec& b) {
        Rigidbody& rb = *b.component;
        btRigidBody& body = *b.body;
        float mass = std::max(rb.m_mass, kMinMass);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        // setMassProps with mass 0 also marks the object static. The flags are written afterwards
        // as a whole, which clears that mark and leaves the body kinematic.
        if (rb.m_isKinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setMassProps(0, btVector3(0, 0, 0));
        } else {
            body.setMassProps(mass, b.unitInertia * mass);
        }
        body.setCollisionFlags(flags);
        // Bullet's damping stays off because Step applies drag itself; leaving both on would slow
        // bodies twice.
        body.setDamping(0, 0);
        body.setSleepingThresholds(0.8f, 1.0f);
        b.mass = mass;
        b.kinematic = rb.m_isKinematic;
        b.gravity = rb.m_useGravity;
        b.ccd = rb.m_collisionDetectionMode;
        // A fast body is swept as a sphere once it moves more than half its thinnest side in a
        // step: with a thinnest side of 1, the threshold is 0.5 and the sphere's radius 0.4. The
        // floor of 0.001 matters, since a threshold of 0 switches the sweep off.
        if (b.ccd == CollisionDetectionMode::Continuous && !b.kinematic) {
            btVector3 mn, mx;
            body.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 size = mx - mn;
            float smallest = std::max(std::min({size.x(), size.y(), size.z()}), 1e-3f);
            body.setCcdMotionThreshold(smallest * 0.5f);
            body.setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            body.setCcdMotionThreshold(0);
            body.setCcdSweptSphereRadius(0);
        }
        body.updateInertiaTensor();
    }

    // The flag stops Bullet from putting world gravity back when the body is re-added or the
    // world's gravity changes. Without it, a body with gravity off would start to fall after
    // either.
    void ApplyGravity(BodyRec& b) {
        btRigidBody& body = *b.body;
        int flags = body.getFlags();
        if (b.gravity && !b.kinematic) {
            body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(ToBt(gravity));
        } else {
            body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }

    /// Applies changed fields of a Rigidbody; a switch between kinematic and dynamic re-adds the body.
    void CheckSettings(uint32_t index) {
        BodyRec& b = BodySlots()[index];
        if (!b.body) return;
        Rigidbody& rb = *b.component;
        // The same floor as in ApplySettings, so a mass of 0 compares equal to the stored
        // 0.0000001 and does not re-add the body on each Sync.
        float mass = std::max(rb.m_mass, kMinMass);
        bool changed =
            rb.m_isKinematic != b.kinematic || mass != b.mass || rb.m_collisionDetectionMode != b.ccd;
        if (changed) {
            bool wasKinematic = b.kinematic;
            // Bullet sorts objects by their kinematic state and filter when they are added, so the
            // flags are changed while the body is out of the world.
            world.removeRigidBody(b.body.get());
            ApplySettings(b);
            world.addRigidBody(b.body.get(), b.group, b.mask);
            ApplyGravity(b);
            b.body->activate(true);
            if (wasKinematic != b.kinematic) {
                // Hand over without a jump: a body turning dynamic keeps the velocity it moved with.
                b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
                if (b.kinematic) {
                    b.body->setLinearVelocity(btVector3(0, 0, 0));
                    b.body->setAngularVelocity(btVector3(0, 0, 0));
                }
                orderDirty = true;
            }
        }
        // After the branch above b.gravity already matches, so this runs only when gravity is the
        // one thing that changed. The body is woken, because a sleeping one would otherwise hang
        // where it is.
        if (rb.m_useGravity != b.gravity) {
            b.gravity = rb.m_useGravity;
            ApplyGravity(b);
            b.body->activate(true);
        }
    }

    // Group and mask are copied into the broadphase when an object is added, so a new layer takes
    // effect only by removing and re-adding it. For a part inside a body this just renews the
    // layer tag; RefilterBody handles the body's union.
    void Refilter(ColliderRec& r) {
        r.filterDirty = false;
        if (r.shape) r.shape->setUserIndex2(r.layer);
        if (!r.object) return;
        r.group = static_cast<int>(1u << r.layer);
        r.mask = static_cast<int>(LayerMatrix::Global().Row(r.layer));
        world.removeRigidBody(r.object.get());
        world.addRigidBody(r.object.get(), r.group, r.mask);
        r.object->activate(true);
        r.moved = true;
    }

    // Cheaper than RebuildBody when only layers or the matrix changed: the shape and mass stay.
    // Gravity is applied again after the add, for the same reason as in RebuildBody.
    void RefilterBody(BodyRec& b) {
        b.filterDirty = false;
        if (!b.body) return;
        int group = 0, mask = 0;
        for (uint32_t c : b.colliders) {
            int layer = ColliderSlots()[c].layer;
            group |= static_cast<int>(1u << layer);
            mask |= static_cast<int>(LayerMatrix::Global().Row(layer));
        }
        b.group = group;
        b.mask = mask;
        world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), b.group, b.mask);
        ApplyGravity(b);
        b.body->activate(true);
    }

    // Depth is the number of ancestors, 0 for a root object. Writing a parent moves its children
    // too, so parents go first and a child's own pose is written last and stands. Kinematic bodies
    // are listed as well and skipped in WriteBack.
    void ComputeOrder() {
        writeOrder.clear();
        for (uint32_t b : bodies) {
            BodyRec& rec = BodySlots()[b];
            int depth = 0;
            for (const Transform* t = rec.transform->Parent(); t; t = t->Parent()) ++depth;
            rec.depth = depth;
            writeOrder.push_back(b);
        }
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](uint32_t a, uint32_t b) { return BodySlots()[a].depth < BodySlots()[b].depth; });
        orderDirty = false;
    }

    // --- sync ---------------------------------------------------------------------------------------------

    /// Brings the Bullet world up to date with the scene. `forStep`: kinematic targets are consumed and
    /// kinematic objects that did not move are put to sleep.
    void Sync(bool forStep) {
        Scene& scene = owner.GetScene();
        // Objects that moved to another scene take their physics with them.
        for (size_t i = 0; i < colliders.size();) {
            ColliderRec& r = ColliderSlots()[colliders[i]];
            if (r.component->GetScene() != &scene) {
                // The component pointer is taken out before the removal, which wipes the record.
                // `i` is not advanced, because the last entry has been swapped into this position
                // and still has to be looked at. A scene without a physics world leaves the
                // component with a null id.
                Collider* c = r.component;
                owner.RemoveCollider(c->Id());
                c->m_id = {};
                c->m_world = PhysicsWorld::Of(c->GetScene());
                if (c->m_world) c->m_id = c->m_world->AddCollider(*c);
                continue;
            }
            ++i;
        }
        for (size_t i = 0; i < bodies.size();) {
            BodyRec& b = BodySlots()[bodies[i]];
            if (b.component->GetScene() != &scene) {
                Rigidbody* rb = b.component;
                // Read before RemoveBody destroys the Bullet body; the new world applies them when
                // it first builds its own.
                Vec3 v = b.body ? ToVec(b.body->getLinearVelocity()) : Vec3(0);
                Vec3 w = b.body ? ToVec(b.body->getAngularVelocity()) : Vec3(0);
                owner.RemoveBody(rb->Id());
                rb->m_id = {};
                rb->m_world = PhysicsWorld::Of(rb->GetScene());
                if (rb->m_world) rb->m_id = rb->m_world->AddBody(*rb);
                if (BodyRec* moved = FindBody(rb->m_id)) {
                    moved->carriedVelocity = v;
                    moved->carriedAngularVelocity = w;
                }
                continue;
            }
            ++i;
        }

        uint64_t version = LayerMatrix::Global().Version();
        bool refilterAll = version != matrixVersion;
        matrixVersion = version;
        Vec3 g = Physics::Gravity();
        if (g != gravity) {
            gravity = g;
            world.setGravity(ToBt(g));
            // Bullet passes a new gravity on to active bodies only, so it is also set body by body
            // here for those asleep.
            for (uint32_t b : bodies)
                if (BodySlots()[b].body) ApplyGravity(BodySlots()[b]);
        }

        if (topologyDirty) {
            topologyDirty = false;
            // Must come before the collider loop, which relies on the ownership and inBody fields
            // being settled.
            for (uint32_t c : colliders) SetOwner(c, FindOwner(ColliderSlots()[c]));
        }
        if (orderDirty) ComputeOrder();

        // Colliders: what changed on their objects and components.
        ShapeDesc desc;
        for (uint32_t c : colliders) {
            ColliderRec& r = ColliderSlots()[c];
            Collider& comp = *r.component;
            uint64_t stamp = r.transform->ChangeStamp();
            // The stamp is a cheap first test: parents, layer and scale are looked at only for
            // transforms that changed since they were last seen.
            if (stamp != r.seenStamp) {
                r.seenStamp = stamp;
                if (ChainChanged(r)) SetOwner(c, FindOwner(r));
                int layer = comp.GetGameObject().Layer();
                if (layer != r.layer) {
                    r.layer = layer;
                    r.filterDirty = true;
                    if (r.inBody) BodySlots()[r.body].filterDirty = true;
                }
                if (ClampScale(r.transform->LossyScale()) != r.scale) r.dirty = true;
                // A part on the body's own object moves with it and needs nothing. One on a child
                // object may have shifted against the body, so the body is told to compare. A
                // collider with its own object gets a new pose further down.
                if (r.inBody) {
                    if (r.transform != BodySlots()[r.body].transform)
                        BodySlots()[r.body].relativeCheck = true;
                } else {
                    r.posePending = true;
                }
            }
            // Fields of the component are polled, so scripts can change size, centre or trigger
            // state without telling the world.
            comp.Describe(desc);
            if (!(desc == r.desc) || comp.m_isTrigger != r.trigger) r.dirty = true;
            ResolveMaterial(r);
            if (refilterAll) {
                r.filterDirty = true;
                if (r.inBody) BodySlots()[r.body].filterDirty = true;
            }
        }
        for (uint32_t c : colliders)
            if (ColliderSlots()[c].dirty) Place(c);
        // After the Place loop on purpose: Place has just given its colliders a fresh filter and
        // cleared the flag, so those are not re-added a second time.
        for (uint32_t c : colliders) {
            ColliderRec& r = ColliderSlots()[c];
            if (r.filterDirty) Refilter(r);
        }

        // Bodies: shapes, settings, and transforms moved by code.
        for (uint32_t index : bodies) {
            BodyRec& b = BodySlots()[index];
            if (b.dirty || !b.body) {
                RebuildBody(index);
            } else {
                CheckSettings(index);
                // Before the filter check, since a rebuild in here already renews the filter and
                // clears its flag.
                if (b.relativeCheck) UpdateRelatives(index);
                if (b.filterDirty) RefilterBody(b);
            }
            uint64_t stamp = b.transform->ChangeStamp();
            if (stamp != b.seenStamp) {
                b.seenStamp = stamp;
                btTransform pose = ObjectPose(*b.transform) * b.com;
                // A kinematic body's interpolation transform stays at the old pose. Bullet takes
                // the difference between the two as this step's movement, which gives the body the
                // velocity it pushes others with.
                b.body->setWorldTransform(pose);
                if (!b.kinematic) {
                    // A teleport: no velocity from the jump.
                    b.body->setInterpolationWorldTransform(pose);
                    b.body->updateInertiaTensor();
                }
                b.body->activate(true);
                b.moved = true;
            }
            // A requested move waits for a real step; a ray query in between must not use it up.
            // Whichever of position and rotation was not requested comes from the current
            // transform.
            if (forStep && (b.hasMovePosition || b.hasMoveRotation)) {
                Vec3 p = b.hasMovePosition ? b.movePosition : b.transform->Position();
                Quat q = b.hasMoveRotation ? b.moveRotation : b.transform->Rotation();
                b.hasMovePosition = b.hasMoveRotation = false;
                b.transform->SetPositionAndRotation(p, q);
                // Takes note of our own write, so the next Sync does not mistake it for a move
                // made by a script.
                b.seenStamp = b.transform->ChangeStamp();
                btTransform pose = ToBt(p, q) * b.com;
                b.body->setWorldTransform(pose);
                if (!b.kinematic) {
                    b.body->setInterpolationWorldTransform(pose);
                    b.body->updateInertiaTensor();
                }
                b.body->activate(true);
                b.moved = true;
            }
        }

        // Objects of their own (body-less colliders, triggers, triangle meshes) follow their transforms.
        for (uint32_t c : colliders) {
            ColliderRec& r = ColliderSlots()[c];
            if (!r.object || !r.posePending) continue;
            r.posePending = false;
            btTransform pose = ColliderWorldPose(r);
            // Rounding-sized differences are ignored, so a resting object is not woken for them.
            if (!NearlyEqual(pose, r.object->getWorldTransform()) || r.moved) {
                r.object->setWorldTransform(pose);
                r.object->activate(true);
                r.moved = true;
            }
        }
        // A step refreshes the boxes by itself; queries do not, so it is done here for them.
        if (!forStep) {
            world.updateAabbs();
        }
        retired.clear();
    }

    void UpdateRelatives(uint32_t index) {
        BodyRec& b = BodySlots()[index];
        b.relativeCheck = false;
        bool changed = false;
        for (uint32_t c : b.colliders) {
            ColliderRec& r = ColliderSlots()[c];
            // Compared with the pose last applied rather than the one last seen, so a slow drift
            // adds up until it passes the tolerance.
            btTransform rel = RelativePose(r, b);
            if (!NearlyEqual(rel, r.relative)) {
                r.relative = rel;
                changed = true;
            }
        }
        if (!changed) return;
        // The children were added in the order of b.colliders, so equal counts mean child i is
        // collider i. A dynamic body takes the full rebuild instead, because moving a part also
        // moves its centre of mass.
        if (b.kinematic && b.compound &&
            b.compound->getNumChildShapes() == static_cast<int>(b.colliders.size())) {
            // Animated parts of a kinematic body: move the children in place, no mass properties needed.
            for (size_t i = 0; i < b.colliders.size(); ++i)
                b.compound->updateChildTransform(
                    static_cast<int>(i), b.com.inverse() * ColliderSlots()[b.colliders[i]].relative, false);
            b.compound->recalculateLocalAabb();
            b.body->activate(true);
            b.moved = true;
            return;
        }
        RebuildBody(index);
    }

    void ResolveMaterial(ColliderRec& r) {
        Collider& c = *r.component;
        // A material set directly wins over the id. Clearing materialResolved makes the id be
        // looked up afresh if the direct one is later removed. materialHold keeps the asset alive
        // behind the raw pointer that OnContactAdded reads.
        if (c.m_sharedMaterial) {
            r.materialHold = c.m_sharedMaterial;
            r.material = r.materialHold.get();
            r.materialResolved = false;
            return;
        }
        if (r.materialResolved && r.materialId == c.m_material.Id()) return;
        // Resolve an id once, so a missing asset is reported once rather than every step.
        r.materialResolved = true;
        r.materialId = c.m_material.Id();
        r.materialHold = c.m_material.Empty() ? nullptr : c.m_material.Get();
        r.material = r.materialHold.get();
        if (!c.m_material.Empty() && !r.material)
            LogWarning("Physics material \"{0}\" not found for '{1}'", r.materialId,
                       c.GetGameObject().Name());
    }

    // --- stepping -----------------------------------------------------------------------------------------

    void Step(float dt) {
        Sync(true);

        // Kinematic objects that did not move this step sleep, so resting things around them can sleep too.
        for (uint32_t c : colliders) {
            ColliderRec& r = ColliderSlots()[c];
            if (!r.object) continue;
            if (!r.moved) Rest(*r.object);
        }
        for (uint32_t index : bodies) {
            BodyRec& b = BodySlots()[index];
            if (b.kinematic && !b.moved) Rest(*b.body);
        }

        for (uint32_t index : bodies) {
            BodyRec& b = BodySlots()[index];
            btRigidBody& body = *b.body;
            // Taken before the solver runs, because by the time contacts are collected it has
            // already stopped or bounced the body. Collision::relativeVelocity needs the speed of
            // the approach.
            b.preStepVelocity = ToVec(body.getLinearVelocity());
            if (b.kinematic || !body.isActive()) continue;
            // With a drag of 1 and a step of 0.02 the velocity is multiplied by 1 / 1.02, about
            // 0.98. The factor stays between 0 and 1 however large the drag, so it slows a body
            // but cannot turn it round.
            Rigidbody& rb = *b.component;
            // Drag as a per-step factor, independent of the step length's effect on Bullet's damping curve.
            if (rb.m_drag > 0)
                body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.m_drag * dt)));
            if (rb.m_angularDrag > 0)
                body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb.m_angularDrag * dt)));
        }
        ApplyJoints(dt);

        // Zero sub-steps tells Bullet to advance once by exactly dt, with no remainder carried
        // over and no interpolation between steps.
        world.stepSimulation(dt, 0, dt);
        ++steps;

        // Transforms are written before contacts are delivered, so hooks see where things ended
        // up. The moved flags are cleared here and not in Sync: a move noticed by a query between
        // two steps must still keep its object awake for the next one. Hooks come last, as they
        // may add or remove anything.
        WriteBack();
        for (uint32_t c : colliders) ColliderSlots()[c].moved = false;
        for (uint32_t index : bodies) BodySlots()[index].moved = false;

        CollectContacts();
        Deliver();
    }

    // Bullet recomputes a kinematic object's velocity only while it is awake, so the last one is
    // zeroed here; otherwise a platform that stopped would go on dragging what stands on it.
    static void Rest(btRigidBody& object) {
        if (object.getActivationState() == ISLAND_SLEEPING) return;
        object.setLinearVelocity(btVector3(0, 0, 0));
        object.setAngularVelocity(btVector3(0, 0, 0));
        object.setInterpolationWorldTransform(object.getWorldTransform());
        object.setActivationState(ISLAND_SLEEPING);
    }

    void WriteBack() {
        for (uint32_t index : writeOrder) {
            BodyRec& b = BodySlots()[index];
            if (!b.live || b.world != &owner || b.kinematic || !b.body) continue;
            // Sleeping bodies are written too when a parent's write moved their transform.
            if (!b.body->isActive() && b.transform->ChangeStamp() == b.seenStamp) continue;
            // Undoes the centre-of-mass frame: Bullet holds transform times `com`, and the scene
            // wants the transform alone.
            btTransform pose = b.body->getWorldTransform() * b.com.inverse();
            b.transform->SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
            uint64_t stamp = b.transform->ChangeStamp();
            // Marks the change as our own. Without it the next Sync would treat each simulated
            // step as a teleport and reset the interpolation pose.
            b.seenStamp = stamp;
            // Parts on the body's own object moved with it; nothing for the next sync to look at.
            for (uint32_t c : b.colliders) {
                ColliderRec& r = ColliderSlots()[c];
                if (r.transform == b.transform) r.seenStamp = stamp;
            }
        }
    }

    // --- joints -------------------------------------------------------------------------------------------

    struct JointEnd {
        btRigidBody* body = nullptr;  // null or non-dynamic: immovable
        btVector3 point{0, 0, 0};
    };

    // Null means the end cannot move: no Rigidbody, a disabled one, a kinematic one, or one that
    // belongs to another world. SolveSpring then treats its anchor as fixed.
    btRigidBody* DynamicBodyOf(Rigidbody* rb) {
        if (!rb || !rb->IsActiveAndEnabled()) return nullptr;
        BodyRec* b = FindBody(rb->Id());
        if (!b || !b->body || b->world != &owner) return nullptr;
        return b->kinematic ? nullptr : b->body.get();
    }

    void ApplyJoints(float dt) {
        // Drops joints whose component is gone. Joints are solved one after another and impulses
        // change velocities at once, so a later joint sees the effect of an earlier one.
        std::erase_if(joints, [](const Ref<SpringJoint>& j) { return !j; });
        for (auto& ref : joints) {
            SpringJoint* joint = ref.Get();
            if (!joint || !joint->IsActiveAndEnabled()) continue;
            Rigidbody* ownBody = joint->GetGameObject().GetComponent<Rigidbody>();
            JointEnd a{DynamicBodyOf(ownBody), ToBt(joint->WorldAnchor())};
            JointEnd b{DynamicBodyOf(joint->m_connectedBody.Get()), ToBt(joint->WorldConnectedAnchor())};
            if (!a.body && !b.body) continue;
            SolveSpring(*joint, a, b, dt);
        }
    }

    /// Implicit spring-damper along the anchors' line: solves for the velocity at the end of the step, so
    /// stiffness and damping far beyond 1/dt stay stable.
    void SolveSpring(const SpringJoint& joint, JointEnd& a, JointEnd& b, float dt) {
        btVector3 d = b.point - a.point;
        float dist = d.length();
        // Anchors on the same spot give no direction to push along. The limits below are put in
        // order first: the minimum is at least 0 and the maximum at least the minimum.
        if (dist < 1e-6f || !std::isfinite(dist)) return;
        btVector3 n = d / dist;
        float minD = std::max(0.0f, joint.m_minDistance);
        float maxD = std::max(minD, joint.m_maxDistance);
        float k = std::max(0.0f, joint.m_spring), c = std::max(0.0f, joint.m_damper);

        auto pointVelocity = [](const JointEnd& e) {
            if (!e.body) return btVector3(0, 0, 0);
            btVector3 r = e.point - e.body->getCenterOfMassPosition();
            // Velocity the body will have from gravity and the forces already applied this step.
            btVector3 v = e.body->getLinearVelocity() + e.body->getAngularVelocity().cross(r);
            return v;
        };
        // The change in velocity the coming step will add from gravity and queued forces. Counting
        // it now lets the spring hold a weight in the same step, not one step late.
        auto predicted = [dt](const JointEnd& e) {
            if (!e.body) return btVector3(0, 0, 0);
            return (e.body->getGravity() + e.body->getTotalForce() * e.body->getInvMass()) * dt;
        };
        // `n` runs from a to b, so a positive speed means the anchors are moving apart.
        float vRel = (pointVelocity(b) - pointVelocity(a)).dot(n);
        float vPred = vRel + (predicted(b) - predicted(a)).dot(n);

        float x;
        if (dist > maxD)
            x = dist - maxD;
        else if (dist < minD)
            x = dist - minD;
        else {
            // Slack: act only if this step would carry the anchors out of the free range.
            float next = dist + vPred * dt;
            if (next > maxD)
                x = dist - maxD;
            else if (next < minD)
                x = dist - minD;
            else
                return;
        }

        // How easily the anchor gives way along the line: the inverse mass plus a share for the
        // turning that an off-centre pull causes. Two bodies of mass 2 held through their centres
        // give 0.5 + 0.5 = 1, so m is 1; a fixed end adds 0.
        auto invMassAlong = [&](const JointEnd& e) {
            if (!e.body) return 0.0f;
            btVector3 r = e.point - e.body->getCenterOfMassPosition();
            btVector3 rn = r.cross(n);
            return e.body->getInvMass() + (e.body->getInvInertiaTensorWorld() * rn).cross(r).dot(n);
        };
        float invMass = invMassAlong(a) + invMassAlong(b);
        if (invMass <= 0) return;
        float m = 1.0f / invMass;
        // Solves m(vNew - vPred) = -dt(k(x + dt vNew) + c vNew) for vNew. With m 1, k 100, c 0, x
        // 0.1, dt 0.1 and vPred 0, that is -1 / 2 = -0.5, where using only the force at the start
        // would give -1. A stiffer spring also raises the divisor, so the result stays bounded.
        float vNew = (m * vPred - dt * k * x) / (m + dt * c + dt * dt * k);
        float impulse = m * (vNew - vPred);
        // A rope pulls, a strut pushes: never the other way round.
        if (x > 0 && impulse > 0) impulse = 0;
        if (x < 0 && impulse < 0) impulse = 0;
        if (impulse == 0 || !std::isfinite(impulse)) return;
        // Equal and opposite impulses at the two anchors. Negative values pull b towards a. The
        // bodies are woken first, because Bullet does not integrate sleeping ones.
        btVector3 j = n * impulse;
        if (b.body) {
            b.body->activate(true);
            b.body->applyImpulse(j, b.point - b.body->getCenterOfMassPosition());
        }
        if (a.body) {
            a.body->activate(true);
            a.body->applyImpulse(-j, a.point - a.body->getCenterOfMassPosition());
        }
    }

    // --- contacts -----------------------------------------------------------------------------------------

    const btCollisionObject* ObjectOf(const ColliderRec& r) const {
        if (r.object) return r.object.get();
        if (r.inBody && r.body) return BodySlots()[r.body].body.get();
        return nullptr;
    }

    Vec3 VelocityOf(const ColliderRec& r) const {
        // Linear velocity only. A dynamic body reports its speed from before the solver ran, while
        // a kinematic one reports what Bullet derived from its movement during the step.
        if (r.body) {
            const BodyRec& b = BodySlots()[r.body];
            if (b.body && !b.kinematic) return b.preStepVelocity;
            if (b.body) return ToVec(b.body->getLinearVelocity());
        }
        if (r.object) return ToVec(r.object->getLinearVelocity());
        return Vec3(0);
    }

    void CollectContacts() {
        std::vector<Touch>& now = scratchTouch;
        now.clear();
        int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int n = m->getNumContacts();
            if (n == 0) continue;
            int last0 = -1, last1 = -1;
            for (int p = 0; p < n; ++p) {
                const btManifoldPoint& cp = m->getContactPoint(p);
                // A manifold's points nearly always share one pair of colliders: look it up once.
                if (cp.m_index0 == last0 && cp.m_index1 == last1) continue;
                last0 = cp.m_index0;
                last1 = cp.m_index1;
                ColliderRec* ra = LiveCollider(cp.m_index0);
                ColliderRec* rb = LiveCollider(cp.m_index1);
                // The slots are shared, so the world is compared as well. Points without a valid
                // tag on both sides are passed over.
                if (!ra || !rb || ra == rb || ra->world != &owner || rb->world != &owner) continue;
                PairKey key{(static_cast<uint64_t>(ra->generation) << 32) | ra->index,
                            (static_cast<uint64_t>(rb->generation) << 32) | rb->index};
                if (rb->index < ra->index) std::swap(key.a, key.b);
                // One manifold can cover several collider pairs when compounds touch, so it may
                // add more than one entry; repeats are merged below.
                now.push_back({key, ra->trigger || rb->trigger, i});
            }
        }
        // After sorting, entries with the same key stand together and one of them survives. Its
        // manifold is the one AddEvent later reads the contact points from.
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end(),
                              [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                  now.end());

        // Pairs that went to sleep keep touching (Bullet stops refreshing them).
        size_t before = now.size();
        // Only the first `before` entries are sorted while this loop appends, so the search is
        // limited to them. A carried pair must have both objects asleep, the same trigger state
        // and layers that still collide; if any of these fails, the merge below reports an exit.
        for (const Touch& t : touching) {
            if (std::binary_search(now.begin(), now.begin() + static_cast<long>(before), t)) continue;
            ColliderRec* ra = ResolvePacked(t.key.a);
            ColliderRec* rb = ResolvePacked(t.key.b);
            if (!ra || !rb) continue;
            const btCollisionObject* oa = ObjectOf(*ra);
            const btCollisionObject* ob = ObjectOf(*rb);
            if (oa && ob && !oa->isActive() && !ob->isActive() && (ra->trigger || rb->trigger) == t.trigger &&
                LayerMatrix::Global().Collides(ra->layer, rb->layer))
                now.push_back({t.key, t.trigger, -1});
        }
        if (now.size() != before) std::sort(now.begin(), now.end());

        events.clear();
        // Walks both sorted lists together. With A, B before and B, C now, A gets an exit, C an
        // enter, and B nothing. A pair that changed between solid and trigger ends in its old form
        // and begins in its new one.
        size_t i = 0, j = 0;
        while (i < touching.size() || j < now.size()) {
            bool takeOld = j >= now.size() || (i < touching.size() && touching[i].key < now[j].key);
            bool takeNew = i >= touching.size() || (j < now.size() && now[j].key < touching[i].key);
            if (takeOld) {
                AddEvent(touching[i], false);
                ++i;
            } else if (takeNew) {
                AddEvent(now[j], true);
                ++j;
            } else {
                if (touching[i].trigger != now[j].trigger) {
                    AddEvent(touching[i], false);
                    AddEvent(now[j], true);
                }
                ++i;
                ++j;
            }
        }
        // `touching` is replaced before any hook runs, and the old buffer becomes the scratch list
        // for the next step.
        std::swap(touching, now);
    }

    void AddEvent(const Touch& t, bool enter) {
        ColliderRec* ra = ResolvePacked(t.key.a);
        ColliderRec* rb = ResolvePacked(t.key.b);
        if (!ra || !rb) return;  // a collider that went away ends its pairs without an exit
        PendingEvent e;
        e.key = t.key;
        e.type = t.trigger ? (enter ? EventType::TriggerEnter : EventType::TriggerExit)
                           : (enter ? EventType::ContactEnter : EventType::ContactExit);
        e.velocityA = VelocityOf(*ra);
        e.velocityB = VelocityOf(*rb);
        // Still inside CollectContacts, so the manifold index has not gone stale. Carried pairs
        // have -1 and bring no points.
        if (enter && !t.trigger && t.manifold >= 0 && t.manifold < dispatcher.getNumManifolds()) {
            uint32_t ia = static_cast<uint32_t>(t.key.a & 0xffffffffu);
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(t.manifold);
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& cp = m->getContactPoint(p);
                if (cp.m_index0 <= 0 || cp.m_index1 <= 0) continue;
                // A manifold between compounds holds points of several pairs, so points of other
                // colliders are left out.
                if (!(MakeKey(static_cast<uint32_t>(cp.m_index0), static_cast<uint32_t>(cp.m_index1)) ==
                      t.key))
                    continue;
                ContactPoint point;
                // Bullet keeps one point on each surface; the midpoint between them is reported.
                point.point = ToVec((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from the manifold's second object to its first.
                bool aIsFirst = static_cast<uint32_t>(cp.m_index0) == ia;
                point.normal = ToVec(aIsFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
                point.separation = cp.getDistance();
                e.points.push_back(point);
            }
        }
        events.push_back(std::move(e));
    }

    // The id is checked before the component is touched, because the pointer in the record may
    // outlive the component. Order matters in the second line: IsAlive has to stay first.
    static bool Usable(const ColliderRec* r) {
        if (!r || !r->component) return false;
        Collider* c = r->component;
        return Object::IsAlive(r->componentId) && c->IsActiveAndEnabled() && !c->IsDestroyRequested() &&
               !c->GetGameObject().IsDestroyRequested();
    }

    void Deliver() {
        if (events.empty()) return;
        // The list is moved out first, so nothing a hook does can change what is being walked.
        std::vector<PendingEvent> batch;
        batch.swap(events);
        delivering = true;
        std::vector<Ref<Component>> receivers;
        for (PendingEvent& e : batch) {
            // Each event is delivered twice, once from each collider's point of view. The records
            // are looked up again for the second side, since hooks on the first may have removed
            // either collider.
            for (int side = 0; side < 2; ++side) {
                ColliderRec* self = ResolvePacked(side == 0 ? e.key.a : e.key.b);
                ColliderRec* other = ResolvePacked(side == 0 ? e.key.b : e.key.a);
                if (!Usable(self) || !Usable(other)) continue;
                Collider* selfCollider = self->component;
                Collider* otherCollider = other->component;
                GameObject& selfObject = selfCollider->GetGameObject();
                Rigidbody* selfBody = self->body ? BodySlots()[self->body].component : nullptr;
                Rigidbody* otherBody = other->body ? BodySlots()[other->body].component : nullptr;

                // The receivers are gathered before any hook runs, because a hook may change the
                // component lists. The collider's own object comes first, then the object of its
                // body if that is a different one.
                receivers.clear();
                for (auto& c : selfObject.Components()) receivers.emplace_back(c.get());
                if (selfBody && &selfBody->GetGameObject() != &selfObject)
                    for (auto& c : selfBody->GetGameObject().Components()) receivers.emplace_back(c.get());

                bool trigger = e.type == EventType::TriggerEnter || e.type == EventType::TriggerExit;
                Collision collision;
                if (!trigger) {
                    collision.collider.Reset(otherCollider);
                    collision.gameObject.Reset(&otherCollider->GetGameObject());
                    collision.rigidbody.Reset(otherBody);
                    collision.thisCollider.Reset(selfCollider);
                    // Stored normals point from b towards a; the second side gets them flipped, so
                    // a receiver finds them pointing at itself. The relative velocity is likewise
                    // the other collider's minus its own.
                    collision.contacts = e.points;
                    if (side == 1)
                        for (ContactPoint& p : collision.contacts) p.normal = -p.normal;
                    collision.relativeVelocity =
                        side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
                }
                Ref<Collider> otherRef(otherCollider);
                for (auto& ref : receivers) {
                    Component* c = ref.Get();
                    if (!c || !c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
                    // A hook before us may have switched either collider off or destroyed it.
                    if (!Usable(ResolvePacked(e.key.a)) || !Usable(ResolvePacked(e.key.b))) break;
                    Collider* o = otherRef.Get();
                    if (!o) break;
                    switch (e.type) {
                        case EventType::ContactEnter:
                            ComponentHooks::ContactEnter(*c, collision);
                            break;
                        case EventType::ContactExit:
                            ComponentHooks::ContactExit(*c, collision);
                            break;
                        case EventType::TriggerEnter:
                            ComponentHooks::TriggerEnter(*c, *o);
                            break;
                        case EventType::TriggerExit:
                            ComponentHooks::TriggerExit(*c, *o);
                            break;
                    }
                }
            }
        }
        delivering = false;
    }

    // --- queries ------------------------------------------------------------------------------------------

    struct RayCollector : btCollisionWorld::RayResultCallback {
        uint32_t mask = 0;
        bool hitTriggers = true;
        PhysicsWorld* world = nullptr;
        btVector3 from, to;
        struct Hit {
            uint32_t collider;
            float fraction;
            btVector3 normal;
        };
        std::vector<Hit> hits;

        // A coarse test on the object's group, which for a body is the union of its parts' layers.
        // addSingleResult checks the layer of the part that was really hit.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return (proxy->m_collisionFilterGroup & static_cast<int>(mask)) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const btCollisionObject* o = r.m_collisionObject;
            int index = 0;
            if (o->getUserIndex2() == kBodyObject) {
                const btCollisionShape* shape = o->getCollisionShape();
                if (shape->isCompound()) {
                    // For a compound, Bullet puts the child's number in the triangle index field.
                    // The child's tag then names the collider.
                    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
                    auto* compound = static_cast<const btCompoundShape*>(shape);
                    if (child >= 0 && child < compound->getNumChildShapes())
                        index = compound->getChildShape(child)->getUserIndex();
                } else {
                    index = ColliderIndexOf(shape, o);
                }
            } else {
                index = o->getUserIndex();
            }
            ColliderRec* rec = LiveCollider(index);
            // Rejected hits return the closest fraction unchanged, at its initial 1, so they do
            // not shorten the ray for whatever lies behind them.
            if (!rec || rec->world != world) return m_closestHitFraction;
            if (!((mask >> rec->layer) & 1u)) return m_closestHitFraction;
            if (rec->trigger && !hitTriggers) return m_closestHitFraction;
            btVector3 normal =
                normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // A triangle mesh can report several triangles along one ray; a collider keeps just
            // its nearest hit.
            for (Hit& h : hits)
                if (h.collider == static_cast<uint32_t>(index)) {
                    if (r.m_hitFraction < h.fraction) h = {h.collider, r.m_hitFraction, normal};
                    return m_closestHitFraction;
                }
            hits.push_back({static_cast<uint32_t>(index), r.m_hitFraction, normal});
            m_collisionObject = o;
            return m_closestHitFraction;  // keep going: we want every hit
        }
    };

    // Returns hits sorted from near to far, at most one per collider. A zero direction, a
    // non-finite origin, an empty mask, or a distance that is zero, negative or NaN gives an empty
    // list. An infinite distance is fine, because the ray is cut to the world's extent.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                       QueryTriggers triggers) {
        std::vector<RaycastHit> out;
        Vec3 dir = SafeNormalize(ray.direction);
        if (dir == Vec3(0) || !std::isfinite(ray.origin.x) || !std::isfinite(ray.origin.y) ||
            !std::isfinite(ray.origin.z) || !(maxDistance > 0) || mask.bits == 0)
            return out;
        Sync(false);
        // Cap the ray at the far side of everything, so float fractions keep their precision.
        btVector3 mn, mx;
        broadphase.getBroadphaseAabb(mn, mx);
        float reach = 0;
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 p((corner & 1) ? mx.x() : mn.x(), (corner & 2) ? mx.y() : mn.y(),
                   (corner & 4) ? mx.z() : mn.z());
            // The farthest corner of the box around everything bounds how far a hit can be, with 1
            // added as slack. Asking for 1000000 units in a world whose far corner is 50 away
            // tests 51.
            reach = std::max(reach, glm::length(p - ray.origin));
        }
        float length = std::min(maxDistance, reach + 1.0f);
        if (!std::isfinite(length) || length <= 0) return out;
        RayCollector cb;
        cb.mask = mask.bits;
        cb.hitTriggers = triggers == QueryTriggers::Collide;
        cb.world = &owner;
        cb.from = ToBt(ray.origin);
        cb.to = ToBt(ray.origin + dir * length);
        world.rayTest(cb.from, cb.to, cb);
        std::sort(cb.hits.begin(), cb.hits.end(), [](const RayCollector::Hit& x, const RayCollector::Hit& y) {
            return x.fraction < y.fraction;
        });
        for (auto& h : cb.hits) {
            ColliderRec& r = ColliderSlots()[h.collider];
            RaycastHit hit;
            // The fraction is of the shortened ray, not of maxDistance: 0.2 on a length of 50 is a
            // distance of 10.
            hit.distance = h.fraction * length;
            hit.point = ray.origin + dir * hit.distance;
            hit.normal = SafeNormalize(ToVec(h.normal));
            hit.collider.Reset(r.component);
            hit.rigidbody.Reset(r.body ? BodySlots()[r.body].component : nullptr);
            out.push_back(hit);
        }
        return out;
    }

    // --- debug drawing ------------------------------------------------------------------------------------

    void Draw(PhysicsDebugDraw& out) {
        Sync(false);
        DebugDrawAdapter adapter(out);
        for (uint32_t c : colliders) {
            ColliderRec& r = ColliderSlots()[c];
            if (!r.shape) continue;
            btTransform pose;
            btVector3 color(0.2f, 1.0f, 0.2f);
            if (r.inBody) {
                const BodyRec& b = BodySlots()[r.body];
                // Takes the centre-of-mass frame off again and applies the part's own pose, so the
                // outline shows what Bullet simulates. Dynamic bodies are white while awake and
                // grey asleep; kinematic and free-standing colliders are green, triggers yellow.
                pose = (b.body->getWorldTransform() * b.com.inverse()) * r.relative;
                if (!b.kinematic)
                    color = b.body->isActive() ? btVector3(1, 1, 1) : btVector3(0.5f, 0.5f, 0.5f);
            } else if (r.object) {
                pose = r.object->getWorldTransform();
            } else {
                continue;
            }
            if (r.trigger) color = btVector3(1.0f, 0.9f, 0.2f);
            // The shape type is checked as well, because a convex mesh without usable points has
            // the fallback sphere and the cast below would be wrong for it.
            if (r.desc.kind == ShapeKind::ConvexMesh && r.desc.mesh &&
                r.shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
                auto* hull = static_cast<const btConvexHullShape*>(r.shape.get());
                if (r.wire.empty()) {
                    // Hull edges between the shape's own points (built once, only for the overlay).
                    indexScratch.clear();
                    for (const SubMesh& sub : r.desc.mesh->subMeshes)
                        indexScratch.insert(indexScratch.end(), sub.indices.begin(), sub.indices.end());
                    const Mesh& mesh = *r.desc.mesh;
                    // The same builder with the same input as in BuildHull, so the edge indices
                    // match the order in which the points were added to the shape. The count check
                    // below stops the drawing should they not fit.
                    if (hullBuilder.BuildFromMesh(mesh.positions.data(), mesh.positions.size(),
                                                  indexScratch.data(), indexScratch.size(), hullScratch))
                        r.wire = hullScratch.Edges();
                }
                const btVector3* points = hull->getUnscaledPoints();
                int count = hull->getNumPoints();
                for (size_t i = 0; i + 1 < r.wire.size(); i += 2) {
                    if (static_cast<int>(r.wire[i]) >= count || static_cast<int>(r.wire[i + 1]) >= count)
                        break;
                    adapter.drawLine(pose * points[r.wire[i]], pose * points[r.wire[i + 1]], color);
                }
            } else {
                // The adapter lives on this stack frame, so the world must not keep its pointer
                // after the call.
                world.setDebugDrawer(&adapter);
                world.debugDrawObject(pose, r.shape.get(), color);
                world.setDebugDrawer(nullptr);
            }
        }
    }
};

// -----------------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : m_scene(scene), m_impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; detach any that did not.
    auto ids = m_impl->colliders;
    // Walks a copy, as removal edits the list. Colliders go before bodies on purpose: removing a
    // body first would make RemoveBody build fresh objects for colliders that are about to go
    // anyway. A component is written to only if its id is still alive.
    for (uint32_t c : ids) {
        ColliderRec& r = ColliderSlots()[c];
        if (r.component && Object::IsAlive(r.componentId)) {
            r.component->m_id = {};
            r.component->m_world = nullptr;
        }
        RemoveCollider({c, r.generation});
    }
    auto bodies = m_impl->bodies;
    for (uint32_t b : bodies) {
        BodyRec& r = BodySlots()[b];
        if (r.component && Object::IsAlive(r.componentId)) {
            r.component->m_id = {};
            r.component->m_world = nullptr;
        }
        RemoveBody({b, r.generation});
    }
}

void PhysicsWorld::PhysicsStep(float interval) {
    // The negated comparison also turns away NaN. A call from inside a hook is ignored, since a
    // nested step would change contacts and records in the middle of the delivery.
    if (!(interval > 0) || !std::isfinite(interval)) return;
    if (m_impl->delivering) return;
    m_impl->Step(interval);
}

void PhysicsWorld::OnSceneUnload() {
    // Forgets the pairs without reporting exits. A pair that still touches at the next step counts
    // as new and gets an enter.
    m_impl->touching.clear();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    return m_impl->RaycastAll(ray, maxDistance, mask, triggers);
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    // Collects and sorts the full list, then takes the first, so it costs as much as RaycastAll.
    // `hit` is left untouched when nothing is struck.
    auto hits = m_impl->RaycastAll(ray, maxDistance, mask, triggers);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

void PhysicsWorld::DrawColliders(PhysicsDebugDraw& draw) {
    m_impl->Draw(draw);
}

void PhysicsWorld::SyncTransforms() {
    m_impl->Sync(false);
}

PhysicsWorldStats PhysicsWorld::Stats() const {
    PhysicsWorldStats s;
    s.bodies = static_cast<int>(m_impl->bodies.size());
    s.colliders = static_cast<int>(m_impl->colliders.size());
    // Counts dynamic bodies that are awake. Bodies registered since the last Sync have no Bullet
    // object yet and are not counted as active.
    for (uint32_t b : m_impl->bodies) {
        const BodyRec& r = BodySlots()[b];
        if (r.body && !r.kinematic && r.body->isActive()) ++s.activeBodies;
    }
    s.touchingPairs = static_cast<int>(m_impl->touching.size());
    s.steps = m_impl->steps;
    return s;
}

ColliderId PhysicsWorld::AddCollider(Collider& collider) {
    return m_impl->AddCollider(collider);
}
void PhysicsWorld::RemoveCollider(ColliderId id) {
    m_impl->RemoveCollider(id);
}
BodyId PhysicsWorld::AddBody(Rigidbody& body) {
    return m_impl->AddBody(body);
}
void PhysicsWorld::RemoveBody(BodyId id) {
    m_impl->RemoveBody(id);
}
void PhysicsWorld::AddJoint(SpringJoint& joint) {
    // Adding a joint twice would apply its spring twice per step, so a repeat is ignored.
    for (auto& j : m_impl->joints)
        if (j.Get() == &joint) return;
    m_impl->joints.emplace_back(&joint);
}
void PhysicsWorld::RemoveJoint(SpringJoint& joint) {
    // Clears out entries whose component is already gone as well, so the list shrinks without
    // waiting for a step.
    std::erase_if(m_impl->joints, [&](const Ref<SpringJoint>& j) { return !j || j.Get() == &joint; });
}

namespace physics_detail {

btRigidBody* EnsureBody(BodyId id) {
    BodyRec* b = FindBody(id);
    if (!b || !b->world) return nullptr;
    // Lets a caller use a body right after it was registered or changed, without waiting for the
    // next step. The id is resolved again afterwards because Sync may have moved the body to
    // another world and emptied this slot; the result is then null. The record owns the returned
    // object.
    if (!b->body || b->dirty || b->world->GetImpl().topologyDirty) b->world->GetImpl().Sync(false);
    b = FindBody(id);
    return b ? b->body.get() : nullptr;
}

}  // namespace physics_detail

namespace {
// Registers a factory at start-up, so the scene code can create a PhysicsWorld for a scene without
// naming the type itself.
const bool s_registered [[maybe_unused]] = [] {
    SceneSystems::Register(std::type_index(typeid(PhysicsWorld)),
                           [](Scene& scene) { return std::make_unique<PhysicsWorld>(scene); });
    return true;
}();
}  // namespace

}  // namespace engine

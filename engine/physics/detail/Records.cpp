// The record store of one world: colliders, bodies and joints in the world's own slot pools, and the
// batched release of Bullet objects. Adding and removing a record is O(1) (a hash look-up for the body of
// an object, swap-removal from the dense lists); Bullet objects of removed records stay in the Bullet
// world, unreachable from any record, until the next sync releases them all in one pass over the pair
// cache. Main thread only.
#include <algorithm>
#include <functional>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

btDefaultCollisionConstructionInfo ConfigInfo() {
    // Bullet's default pools (4,096 manifolds and algorithms); bigger scenes spill to the heap.
    return btDefaultCollisionConstructionInfo();
}

struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int b0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex3();
        int b1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex3();
        return b0 == 0 || b0 != b1;
    }
};

// Removes every pair that touches a doomed object (marked by a null user pointer), freeing its algorithm.
struct DoomedPairs : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        return o0->getUserPointer() == nullptr || o1->getUserPointer() == nullptr;
    }
};

template <class Rec>
void SwapRemove(std::vector<uint32_t>& list, Rec& r, const std::function<Rec&(uint32_t)>& at) {
    size_t pos = r.listIndex;
    if (pos >= list.size() || list[pos] != r.id.index) return;
    list[pos] = list.back();
    at(list[pos]).listIndex = pos;
    list.pop_back();
}

}  // namespace

WorldImpl::WorldImpl(PhysicsWorld& o, uint32_t s)
    : owner(o),
      serial(s),
      config(ConfigInfo()),
      dispatcher(&config),
      world(*this, &dispatcher, &broadphase, &solver, &config),
      filter(std::make_unique<OverlapFilter>()) {
    InstallCallbacks();
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    dispatcher.setNearCallback(&NearCallback);
    world.setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world.getSolverInfo();
    // Six solver iterations (Bullet's default is ten): stacks stay put, and big piles cost a tenth less.
    info.m_numIterations = 6;
    // No split impulse: the solver's second pass for penetration costs a tenth of a big pile's step, and
    // with six iterations stacks come to rest without it (tested).
    info.m_splitImpulse = false;
    gravity = Physics::Gravity();
    world.setGravity(ToBt(gravity));
}

WorldImpl::~WorldImpl() {
    DetachAll();
    ReleaseDoomed();
}

ColliderRec* WorldImpl::FindCollider(ColliderId id) {
    if (!id || id.world != serial) return nullptr;
    return colliderPool.Get(id);
}
BodyRec* WorldImpl::FindBody(BodyId id) {
    if (!id || id.world != serial) return nullptr;
    return bodyPool.Get(id);
}
JointRec* WorldImpl::FindJoint(JointId id) {
    if (!id || id.world != serial) return nullptr;
    return jointPool.Get(id);
}

ColliderId WorldImpl::AddCollider(Collider& c) {
    ColliderId id = colliderPool.Emplace();
    id.world = serial;
    ColliderRec& r = *colliderPool.Get(id);
    r.id = id;
    r.component = &c;
    r.componentId = c.GetInstanceId();
    r.transform = &c.GetTransform();
    r.layer = c.GetGameObject().Layer();
    r.listIndex = colliders.size();
    colliders.push_back(id.index);
    if (colliderAt.size() <= id.index) colliderAt.resize(id.index + 1, nullptr);
    colliderAt[id.index] = &r;
    topologyDirty = true;
    return id;
}

void WorldImpl::RemoveCollider(ColliderId id) {
    ColliderRec* r = FindCollider(id);
    if (!r) return;
    DetachFromBody(*r, false);
    if (r->object) Doom(std::move(r->object));
    RetireShape(*r);
    SwapRemove<ColliderRec>(colliders, *r, [this](uint32_t s) -> ColliderRec& { return C(s); });
    colliderAt[id.index] = nullptr;
    colliderPool.Remove(id);
}

BodyId WorldImpl::AddBody(Rigidbody& rb) {
    const GameObject* go = &rb.GetGameObject();
    if (bodyByObject.count(go)) {
        LogError("'{0}' already has a Rigidbody; the second one is ignored", go->Name());
        return {};
    }
    BodyId id = bodyPool.Emplace();
    id.world = serial;
    BodyRec& b = *bodyPool.Get(id);
    b.id = id;
    b.component = &rb;
    b.componentId = rb.GetInstanceId();
    b.object = go;
    b.transform = &rb.GetTransform();
    b.listIndex = bodies.size();
    bodies.push_back(id.index);
    if (bodyAt.size() <= id.index) bodyAt.resize(id.index + 1, nullptr);
    bodyAt[id.index] = &b;
    bodyByObject[go] = id.index;
    topologyDirty = true;
    orderDirty = true;
    return id;
}

void WorldImpl::RemoveBody(BodyId id) {
    BodyRec* b = FindBody(id);
    if (!b) return;
    // Its colliders fall back to the next body up, or become body-less, at the next sync (queries sync).
    for (uint32_t c : b->colliders) {
        ColliderRec& r = C(c);
        r.body = 0;
        r.inBody = false;
        r.dirty = true;
    }
    for (uint32_t c : b->followers) {
        ColliderRec& r = C(c);
        r.body = 0;
        r.dirty = true;
        if (r.object) r.object->setUserIndex3(0);
    }
    // Constraints on it go first; their joints rebuild against whatever body they name next.
    for (uint32_t j : b->joints)
        if (JointRec* rec = jointPool.Get(jointPool.IdAt(j))) DropConstraint(*rec);
    if (b->body) Doom(std::move(b->body));
    if (b->compound) retired.emplace_back(std::move(b->compound));
    if (b->empty) retired.emplace_back(std::move(b->empty));
    bodyByObject.erase(b->object);
    SwapRemove<BodyRec>(bodies, *b, [this](uint32_t s) -> BodyRec& { return B(s); });
    bodyAt[id.index] = nullptr;
    bodyPool.Remove(id);
    topologyDirty = true;
    orderDirty = true;
}

JointId WorldImpl::AddJoint(Joint& j) {
    for (uint32_t s : joints) {
        JointRec* rec = jointPool.Get(jointPool.IdAt(s));
        if (rec && rec->component == &j) return rec->id;
    }
    JointId id = jointPool.Emplace();
    id.world = serial;
    JointRec& r = *jointPool.Get(id);
    r.id = id;
    r.component = &j;
    r.componentId = j.GetInstanceId();
    joints.push_back(id.index);
    return id;
}

void WorldImpl::RemoveJoint(JointId id) {
    JointRec* r = FindJoint(id);
    if (!r) return;
    DropConstraint(*r);
    std::erase(joints, id.index);
    jointPool.Remove(id);
}

void WorldImpl::Doom(std::unique_ptr<btRigidBody> object) {
    if (!object) return;
    if (!object->isInWorld()) return;  // never added: nothing to release
    // Nothing may resolve it from now on: the null user pointer also marks it for ReleaseDoomed.
    object->setUserPointer(nullptr);
    object->setUserIndex(0);
    doomed.push_back(std::move(object));
}

void WorldImpl::ReleaseDoomed() {
    if (doomed.empty()) return;
    // One pass drops every pair of every doomed object; removing them one by one would scan the whole
    // pair cache twice per object. While they leave, the broadphase looks at an empty cache, so each
    // removal only unlinks its proxy.
    DoomedPairs pairs;
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    cache->processAllOverlappingPairs(&pairs, &dispatcher);
    btOverlappingPairCache* real = broadphase.m_paircache;
    broadphase.m_paircache = &emptyPairs;
    for (auto& o : doomed) world.removeRigidBody(o.get());
    broadphase.m_paircache = real;
    doomed.clear();
}

void WorldImpl::DetachAll() {
    // Components normally leave before the world goes; detach any that did not.
    std::vector<uint32_t> ids = colliders;
    for (uint32_t c : ids) {
        ColliderRec& r = C(c);
        if (r.component && Object::IsAlive(r.componentId)) {
            r.component->m_id = {};
            r.component->m_world = nullptr;
        }
        RemoveCollider(r.id);
    }
    ids = joints;
    for (uint32_t j : ids) {
        JointRec& r = *jointPool.Get(jointPool.IdAt(j));
        if (r.component && Object::IsAlive(r.componentId)) r.component->m_id = {};
        RemoveJoint(r.id);
    }
    ids = bodies;
    for (uint32_t b : ids) {
        BodyRec& r = B(b);
        if (r.component && Object::IsAlive(r.componentId)) {
            r.component->m_id = {};
            r.component->m_world = nullptr;
        }
        RemoveBody(r.id);
    }
}

bool WorldImpl::Unlocked(const char* what) {
    if (!delivering) return true;
    ENGINE_ASSERT(!delivering, "the physics world was asked to step or sync while it delivers contacts");
    LogError("Physics: {0} refused while contacts are delivered", what);
    return false;
}

}  // namespace engine::physics_detail

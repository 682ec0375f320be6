// Placing colliders, building bodies, pushing scene changes into the simulation, stepping and writing poses
// back. A collider lives inside its body's shape (a compound when the body has several parts) or, when it
// has no body, is a trigger or a triangle mesh, as a kinematic object of its own. Changes are found by
// transform change stamps and by comparing descriptions, so an unchanged scene costs one pass over its
// records per step. Main thread only.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

btTransform ObjectPose(const Transform& t) {
    return ToBt(t.Position(), t.Rotation());
}

BodyDesc DescOf(const BodyRec& b) {
    BodyDesc d;
    b.component->Describe(d);
    return d;
}

void Rest(btRigidBody& object) {
    if (object.getActivationState() == ISLAND_SLEEPING) return;
    object.setLinearVelocity(btVector3(0, 0, 0));
    object.setAngularVelocity(btVector3(0, 0, 0));
    object.setInterpolationWorldTransform(object.getWorldTransform());
    object.setActivationState(ISLAND_SLEEPING);
}

// Steps ahead that a fast body's broadphase bounds reach: a fifth of a second at 60 Hz, so a volley of arrows
// is put back into the tree every twelfth step rather than every sixth.
constexpr int kLeadSteps = 12;

// A dynamic body without gravity flies straight until something touches it. One that moves farther in a step
// than the broadphase pads its bounds would leave the tree and be put back (and its overlaps searched) every
// step; its bounds are laid out several steps ahead instead, and the step's own bounds update finds them
// still holding it. Pairs found early are only candidates: contacts still come from the shapes.
void LeadBounds(WorldImpl& w, float dt) {
    const btScalar pad = gContactBreakingThreshold;
    const btScalar slowest = gDbvtMargin * kLeadSteps;
    for (uint32_t index : w.bodies) {
        BodyRec& b = w.B(index);
        if (!b.body || b.desc.kinematic || b.desc.useGravity) continue;
        btRigidBody& body = *b.body;
        auto* proxy = static_cast<btDbvtProxy*>(body.getBroadphaseHandle());
        if (!proxy || !proxy->leaf || !body.isActive()) continue;
        btVector3 ahead = body.getLinearVelocity() * (dt * kLeadSteps);
        if (ahead.length2() <= slowest * slowest) continue;
        btVector3 mn, mx;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), mn, mx);
        mn -= btVector3(pad, pad, pad);
        mx += btVector3(pad, pad, pad);
        if (proxy->leaf->volume.Contain(btDbvtVolume::FromMM(mn, mx))) continue;
        btVector3 leadMin = mn, leadMax = mx;
        leadMin.setMin(mn + ahead);
        leadMax.setMax(mx + ahead);
        w.broadphase.setAabb(proxy, leadMin, leadMax, &w.dispatcher);
    }
}

}  // namespace

/// The body a collider belongs to: the first registered body on its object or an ancestor.
uint32_t WorldImpl::FindOwner(ColliderRec& r) {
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

bool WorldImpl::ChainChanged(const ColliderRec& r) const {
    const Transform* t = r.transform;
    for (const Transform* link : r.chain) {
        if (t != link) return true;
        t = t->Parent();
    }
    if (r.chain.empty()) return true;
    return r.chain.back()->Parent() != r.chainParent &&
           bodyByObject.count(&r.chain.back()->GetGameObject()) == 0;
}

void WorldImpl::SetOwner(ColliderRec& r, uint32_t bodyIndex) {
    if (r.body == bodyIndex && r.hasShape) return;
    if (r.body != bodyIndex) {
        DetachFromBody(r, false);
        r.body = bodyIndex;
    }
    r.dirty = true;
}

void WorldImpl::DetachFromBody(ColliderRec& r, bool rebuildNow) {
    if (!r.body) return;
    BodyRec& b = B(r.body);
    uint32_t index = r.id.index;
    auto erase = [&](std::vector<uint32_t>& list) {
        auto it = std::find(list.begin(), list.end(), index);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    if (erase(b.colliders)) {
        // The body may go on using this collider's shape until it is rebuilt: the shape is retired, not
        // freed, until the end of the next sync.
        b.dirty = true;
        if (rebuildNow) RebuildBody(b);
    }
    erase(b.followers);
    r.inBody = false;
    if (r.object) r.object->setUserIndex3(0);
}

void WorldImpl::DestroyObject(ColliderRec& r) {
    if (r.object) Doom(std::move(r.object));
}

/// Puts a collider where it belongs: inside its body's shape, or as an object of its own.
void WorldImpl::Place(ColliderRec& r) {
    uint32_t index = r.id.index;
    ShapeDesc desc;
    r.component->Describe(desc);
    Vec3 scale = ClampScale(r.transform->LossyScale());
    if (!r.hasShape || !(desc == r.desc) || scale != r.scale) BuildShape(r);
    r.trigger = r.component->m_isTrigger;
    r.layer = r.component->GetGameObject().Layer();
    if (r.shape) r.shape->setUserIndex2(r.layer);

    BodyRec* body = r.body ? &B(r.body) : nullptr;
    bool concave = r.desc.kind == ShapeKind::TriangleMesh;
    if (body && concave && !DescOf(*body).kinematic && !body->warnedConcave) {
        body->warnedConcave = true;
        LogWarning("'{0}': a non-convex MeshCollider cannot move a dynamic Rigidbody; it only follows it",
                   r.component->GetGameObject().Name());
    }
    bool inBody = body && !r.trigger && !concave;
    if (inBody) {
        DestroyObject(r);
        r.inBody = true;
        if (std::find(body->colliders.begin(), body->colliders.end(), index) == body->colliders.end())
            body->colliders.push_back(index);
        std::erase(body->followers, index);
        body->dirty = true;
        r.relative = RelativePose(r, *body);
    } else {
        if (body) {
            if (std::find(body->colliders.begin(), body->colliders.end(), index) != body->colliders.end()) {
                std::erase(body->colliders, index);
                body->dirty = true;
            }
            if (std::find(body->followers.begin(), body->followers.end(), index) == body->followers.end())
                body->followers.push_back(index);
        }
        r.inBody = false;
        DestroyObject(r);
        auto object = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, r.shape.get(), btVector3(0, 0, 0)));
        int flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        object->setUserIndex(static_cast<int>(index));
        object->setUserIndex2(kColliderObject);
        object->setUserIndex3(static_cast<int>(r.body));
        object->setUserPointer(this);
        btTransform pose = ColliderWorldPose(r);
        object->setWorldTransform(pose);
        object->setInterpolationWorldTransform(pose);
        r.object = std::move(object);
        r.group = static_cast<int>(1u << r.layer);
        r.mask = static_cast<int>(LayerMatrix::Global().Row(r.layer));
        world.addRigidBody(r.object.get(), r.group, r.mask);
        r.object->activate(true);
        r.moved = true;
    }
    r.dirty = false;
    r.filterDirty = false;
    r.posePending = false;
    r.seenStamp = r.transform->ChangeStamp();
}

btTransform WorldImpl::ColliderWorldPose(const ColliderRec& r) const {
    return ToBt(r.transform->Position(), r.transform->Rotation()) * r.shapeOffset;
}

btTransform WorldImpl::RelativePose(const ColliderRec& r, const BodyRec& b) const {
    if (r.transform == b.transform) return r.shapeOffset;
    return ObjectPose(*b.transform).inverse() * ColliderWorldPose(r);
}

void WorldImpl::RebuildBody(BodyRec& b) {
    uint32_t index = b.id.index;
    BodyDesc want = DescOf(b);
    btCollisionShape* shape = nullptr;
    btVector3 inertia(1, 1, 1);
    float mass = std::max(want.mass, kMinMass);
    btTransform com = btTransform::getIdentity();

    std::vector<uint32_t> parts;
    for (uint32_t c : b.colliders)
        if (C(c).shape) parts.push_back(c);
    // The body may still point at the old compound: keep it alive until the body has let go.
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
    if (parts.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
        inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    } else if (parts.size() == 1) {
        // One part: use its shape as it is, with the body frame at the part's origin.
        ColliderRec& r = C(parts[0]);
        shape = r.shape.get();
        com = r.relative;
        shape->calculateLocalInertia(mass, inertia);
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        std::vector<btScalar> masses;
        float totalVolume = 0;
        for (uint32_t c : parts) totalVolume += C(c).volume;
        for (uint32_t c : parts) {
            ColliderRec& r = C(c);
            b.compound->addChildShape(r.relative, r.shape.get());
            float share = totalVolume > 0 ? r.volume / totalVolume : 1.0f / static_cast<float>(parts.size());
            masses.push_back(std::max(share * mass, kMinMass));
        }
        b.compound->calculatePrincipalAxisTransform(masses.data(), com, inertia);
        for (size_t i = 0; i < parts.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i), com.inverse() * C(parts[i]).relative,
                                             false);
        b.compound->recalculateLocalAabb();
        shape = b.compound.get();
    }
    for (int a = 0; a < 3; ++a)
        if (!(inertia[a] > 0) || !std::isfinite(inertia[a])) inertia[a] = 1e-6f * mass;
    b.com = com;
    b.unitInertia = inertia / mass;

    bool kinematic = want.kinematic;
    int group = 0, mask = 0;
    for (uint32_t c : parts) {
        int layer = C(c).layer;
        group |= static_cast<int>(1u << layer);
        mask |= static_cast<int>(LayerMatrix::Global().Row(layer));
    }
    btTransform pose = ObjectPose(*b.transform) * com;
    // The same shape object (rescaled, or a compound-free body whose part changed in place), the same
    // filter and the same motion type: update it where it is. Taking a body out of the broadphase and
    // back costs a pass over every overlapping pair.
    bool inPlace = b.body && b.body->isInWorld() && b.body->getCollisionShape() == shape &&
                   group == b.group && mask == b.mask && kinematic == b.desc.kinematic;
    if (!b.body) {
        b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
            kinematic ? 0 : mass, nullptr, shape, kinematic ? btVector3(0, 0, 0) : inertia));
        b.body->setUserIndex(static_cast<int>(index));
        b.body->setUserIndex2(kBodyObject);
        b.body->setUserIndex3(static_cast<int>(index));
        b.body->setUserPointer(this);
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        if (!kinematic) {
            b.body->setLinearVelocity(ToBt(b.carriedVelocity));
            b.body->setAngularVelocity(ToBt(b.carriedAngularVelocity));
        }
    } else {
        if (!inPlace && b.body->isInWorld()) world.removeRigidBody(b.body.get());
        b.body->setCollisionShape(shape);
        // Keep the object where it is when the centre of mass moves.
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
    }
    b.desc = want;
    ApplySettings(b);
    b.group = group;
    b.mask = mask;
    if (!inPlace)
        world.addRigidBody(b.body.get(), b.group, b.mask);
    else
        refreshed.push_back(b.body.get());
    ApplyGravity(b);
    b.body->activate(true);
    b.body->updateInertiaTensor();
    b.dirty = false;
    b.filterDirty = false;
    b.relativeCheck = false;
    b.seenStamp = b.transform->ChangeStamp();
    b.moved = true;
}

void WorldImpl::ApplySettings(BodyRec& b) {
    btRigidBody& body = *b.body;
    float mass = std::max(b.desc.mass, kMinMass);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.desc.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setMassProps(0, btVector3(0, 0, 0));
    } else {
        body.setMassProps(mass, b.unitInertia * mass);
    }
    body.setCollisionFlags(flags);
    // No gyroscopic term: it keeps thin spinning things honest, which nothing here needs, at a cost per body.
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body.setDamping(0, 0);
    body.setSleepingThresholds(0.8f, 1.0f);
    b.mass = mass;
    b.frozen = false;  // the mass is back
    if (b.desc.collisionDetection == CollisionDetectionMode::Continuous && !b.desc.kinematic) {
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

void WorldImpl::ApplyGravity(BodyRec& b) {
    btRigidBody& body = *b.body;
    int flags = body.getFlags();
    if (b.desc.useGravity && !b.desc.kinematic) {
        body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity));
    } else {
        body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

/// Applies changed fields of a Rigidbody; a switch between kinematic and dynamic re-adds the body.
void WorldImpl::CheckSettings(BodyRec& b) {
    ApplyDesc(b, DescOf(b));
}

void WorldImpl::ApplyDesc(BodyRec& b, const BodyDesc& want) {
    if (!b.body) return;
    float mass = std::max(want.mass, kMinMass);
    bool changed = want.kinematic != b.desc.kinematic || mass != b.mass ||
                   want.collisionDetection != b.desc.collisionDetection;
    bool gravityChanged = want.useGravity != b.desc.useGravity;
    bool wasKinematic = b.desc.kinematic;
    b.desc = want;
    if (changed) {
        world.removeRigidBody(b.body.get());
        ApplySettings(b);
        world.addRigidBody(b.body.get(), b.group, b.mask);
        ApplyGravity(b);
        b.body->activate(true);
        if (wasKinematic != b.desc.kinematic) {
            // Hand over without a jump: a body turning dynamic keeps the velocity it moved with.
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            if (b.desc.kinematic) {
                b.body->setLinearVelocity(btVector3(0, 0, 0));
                b.body->setAngularVelocity(btVector3(0, 0, 0));
            }
            orderDirty = true;
        }
    }
    if (gravityChanged && !changed) {
        ApplyGravity(b);
        b.body->activate(true);
    }
}

void WorldImpl::Refilter(ColliderRec& r) {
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

void WorldImpl::RefilterBody(BodyRec& b) {
    b.filterDirty = false;
    if (!b.body) return;
    Thaw(b, false);  // re-added without its mass it would stay immovable
    int group = 0, mask = 0;
    for (uint32_t c : b.colliders) {
        int layer = C(c).layer;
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

void WorldImpl::ComputeOrder() {
    writeOrder.clear();
    for (uint32_t b : bodies) {
        BodyRec& rec = B(b);
        int depth = 0;
        for (const Transform* t = rec.transform->Parent(); t; t = t->Parent()) ++depth;
        rec.depth = depth;
        writeOrder.push_back(b);
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [this](uint32_t a, uint32_t b) { return B(a).depth < B(b).depth; });
    orderDirty = false;
}

/// Brings the Bullet world up to date with the scene. `forStep`: kinematic targets are consumed and
/// kinematic objects that did not move are put to sleep.
void WorldImpl::MigrateScenes() {
    Scene& scene = owner.GetScene();
    // Objects that moved to another scene take their physics with them.
    for (size_t i = 0; i < colliders.size();) {
        ColliderRec& r = C(colliders[i]);
        if (r.component->GetScene() != &scene) {
            Collider* c = r.component;
            RemoveCollider(c->Id());
            c->m_id = {};
            c->m_world = PhysicsWorld::Of(c->GetScene());
            if (c->m_world) c->m_id = c->m_world->CreateCollider(*c);
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < bodies.size();) {
        BodyRec& b = B(bodies[i]);
        if (b.component->GetScene() != &scene) {
            Rigidbody* rb = b.component;
            Vec3 v = b.body ? ToVec(b.body->getLinearVelocity()) : Vec3(0);
            Vec3 w = b.body ? ToVec(b.body->getAngularVelocity()) : Vec3(0);
            RemoveBody(rb->Id());
            rb->m_id = {};
            rb->m_world = PhysicsWorld::Of(rb->GetScene());
            if (rb->m_world) {
                rb->m_id = rb->m_world->CreateBody(*rb);
                if (BodyRec* moved = rb->m_world->m_impl->FindBody(rb->m_id)) {
                    moved->carriedVelocity = v;
                    moved->carriedAngularVelocity = w;
                }
            }
            continue;
        }
        ++i;
    }
}

void WorldImpl::Sync(bool forStep) {
    ReleaseDoomed();
    MigrateScenes();

    uint64_t version = LayerMatrix::Global().Version();
    bool refilterAll = version != matrixVersion;
    matrixVersion = version;
    Vec3 g = Physics::Gravity();
    if (g != gravity) {
        gravity = g;
        world.setGravity(ToBt(g));
        for (uint32_t b : bodies)
            if (B(b).body) ApplyGravity(B(b));
    }

    if (topologyDirty) {
        topologyDirty = false;
        for (uint32_t c : colliders) {
            ColliderRec& r = C(c);
            SetOwner(r, FindOwner(r));
        }
    }
    if (orderDirty) ComputeOrder();

    // Colliders: what changed on their objects and components.
    ShapeDesc desc;
    for (uint32_t c : colliders) {
        ColliderRec& r = C(c);
        Collider& comp = *r.component;
        uint64_t stamp = r.transform->ChangeStamp();
        if (stamp != r.seenStamp) {
            r.seenStamp = stamp;
            if (ChainChanged(r)) SetOwner(r, FindOwner(r));
            int layer = comp.GetGameObject().Layer();
            if (layer != r.layer) {
                r.layer = layer;
                r.filterDirty = true;
                if (r.inBody) B(r.body).filterDirty = true;
            }
            if (ClampScale(r.transform->LossyScale()) != r.scale) r.dirty = true;
            if (r.inBody) {
                if (r.transform != B(r.body).transform) B(r.body).relativeCheck = true;
            } else {
                r.posePending = true;
            }
        }
        comp.Describe(desc);
        if (!(desc == r.desc) || comp.m_isTrigger != r.trigger) r.dirty = true;
        ResolveMaterial(r);
        if (refilterAll) {
            r.filterDirty = true;
            if (r.inBody) B(r.body).filterDirty = true;
        }
    }
    for (uint32_t c : colliders)
        if (ColliderRec& r = C(c); r.dirty) Place(r);
    for (uint32_t c : colliders) {
        ColliderRec& r = C(c);
        if (r.filterDirty) Refilter(r);
    }

    // Bodies: shapes, settings, and transforms moved by code.
    bool anyContinuous = false;
    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        if (b.dirty || !b.body) {
            RebuildBody(b);
        } else {
            CheckSettings(b);
            if (b.relativeCheck) UpdateRelatives(b);
            if (b.filterDirty) RefilterBody(b);
        }
        anyContinuous |= b.desc.collisionDetection != CollisionDetectionMode::Discrete && !b.desc.kinematic;
        uint64_t stamp = b.transform->ChangeStamp();
        if (stamp != b.seenStamp) {
            b.seenStamp = stamp;
            btTransform pose = ObjectPose(*b.transform) * b.com;
            b.body->setWorldTransform(pose);
            if (!b.desc.kinematic) {
                // A teleport: no velocity from the jump.
                b.body->setInterpolationWorldTransform(pose);
                b.body->updateInertiaTensor();
            }
            b.body->activate(true);
            b.moved = true;
        }
        if (forStep && (b.hasMovePosition || b.hasMoveRotation)) {
            Vec3 p = b.hasMovePosition ? b.movePosition : b.transform->Position();
            Quat q = b.hasMoveRotation ? b.moveRotation : b.transform->Rotation();
            b.hasMovePosition = b.hasMoveRotation = false;
            b.transform->SetPositionAndRotation(p, q);
            b.seenStamp = b.transform->ChangeStamp();
            btTransform pose = ToBt(p, q) * b.com;
            b.body->setWorldTransform(pose);
            if (!b.desc.kinematic) {
                b.body->setInterpolationWorldTransform(pose);
                b.body->updateInertiaTensor();
            }
            b.body->activate(true);
            b.moved = true;
        }
    }
    // Swept bounds only while some body asks for continuous detection: they cost every body a predicted
    // pose per step. A speculative body needs them to meet what it will reach within the step.
    world.getDispatchInfo().m_useContinuous = anyContinuous;
    ForgetStaleContacts();
    SyncJoints();

    // Objects of their own (body-less colliders, triggers, triangle meshes) follow their transforms.
    for (uint32_t c : colliders) {
        ColliderRec& r = C(c);
        if (!r.object || !r.posePending) continue;
        r.posePending = false;
        btTransform pose = ColliderWorldPose(r);
        if (!NearlyEqual(pose, r.object->getWorldTransform()) || r.moved) {
            r.object->setWorldTransform(pose);
            r.object->activate(true);
            r.moved = true;
        }
    }
    if (!forStep) world.updateAabbs();
    // What this sync replaced leaves now, before anything steps with it.
    ReleaseDoomed();
    retired.clear();
    retiredMeshes.clear();
    retiredVertexArrays.clear();
    retiredIndexArrays.clear();
}

void WorldImpl::UpdateRelatives(BodyRec& b) {
    b.relativeCheck = false;
    bool changed = false;
    for (uint32_t c : b.colliders) {
        ColliderRec& r = C(c);
        btTransform rel = RelativePose(r, b);
        if (!NearlyEqual(rel, r.relative)) {
            r.relative = rel;
            changed = true;
        }
    }
    if (!changed) return;
    if (b.desc.kinematic && b.compound &&
        b.compound->getNumChildShapes() == static_cast<int>(b.colliders.size())) {
        // Animated parts of a kinematic body: move the children in place, no mass properties needed.
        for (size_t i = 0; i < b.colliders.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i),
                                             b.com.inverse() * C(b.colliders[i]).relative, false);
        b.compound->recalculateLocalAabb();
        b.body->activate(true);
        b.moved = true;
        return;
    }
    RebuildBody(b);
}

void WorldImpl::ResolveMaterial(ColliderRec& r) {
    Collider& c = *r.component;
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
        LogWarning("Physics material \"{0}\" not found for '{1}'", r.materialId, c.GetGameObject().Name());
}

void WorldImpl::Step(float dt) {
    Sync(true);
    syncedBatch = 0;
    ThawWoken();

    // Kinematic objects that did not move this step sleep, so resting things around them can sleep too.
    for (uint32_t c : colliders) {
        ColliderRec& r = C(c);
        if (!r.object) continue;
        if (!r.moved) Rest(*r.object);
    }
    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        if (b.desc.kinematic && !b.moved) Rest(*b.body);
    }

    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        btRigidBody& body = *b.body;
        b.preStepVelocity = ToVec(body.getLinearVelocity());
        if (b.desc.kinematic || !body.isActive()) continue;
        // Drag as a per-step factor, independent of the step length's effect on Bullet's damping curve.
        if (b.desc.drag > 0)
            body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + b.desc.drag * dt)));
        if (b.desc.angularDrag > 0)
            body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + b.desc.angularDrag * dt)));
    }
    ApplySprings(dt);
    LeadBounds(*this, dt);

    world.stepSimulation(dt, 0, dt);
    ++steps;
    ForgetHeldPairs();

    WriteBack();
    FreezeSettled(dt);
    for (uint32_t c : colliders) C(c).moved = false;
    for (uint32_t index : bodies) B(index).moved = false;

    CollectContacts();
    Deliver();
}

void WorldImpl::WriteBack() {
    for (uint32_t index : writeOrder) {
        BodyRec* rec = LiveBody(index);
        if (!rec || rec->desc.kinematic || !rec->body) continue;
        BodyRec& b = *rec;
        // Sleeping bodies are written too when a parent's write moved their transform.
        if (!b.body->isActive() && b.transform->ChangeStamp() == b.seenStamp) continue;
        btTransform pose = b.body->getWorldTransform() * b.com.inverse();
        b.transform->SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
        uint64_t stamp = b.transform->ChangeStamp();
        b.seenStamp = stamp;
        // Parts on the body's own object moved with it; nothing for the next sync to look at.
        for (uint32_t c : b.colliders) {
            ColliderRec& r = C(c);
            if (r.transform == b.transform) r.seenStamp = stamp;
        }
    }
}

void WorldImpl::ForgetStaleContacts() {
    if (refreshed.empty()) return;
    // One pass over the manifolds for every body changed in place; the next step finds fresh points.
    std::sort(refreshed.begin(), refreshed.end());
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (std::binary_search(refreshed.begin(), refreshed.end(), m->getBody0()) ||
            std::binary_search(refreshed.begin(), refreshed.end(), m->getBody1()))
            m->clearManifold();
    }
    refreshed.clear();
}

btTransform WorldImpl::BodyObjectPose(const BodyRec& b) const {
    return b.body->getWorldTransform() * b.com.inverse();
}

btRigidBody* WorldImpl::EnsureBody(BodyId id) {
    BodyRec* b = FindBody(id);
    if (!b) return nullptr;
    if (!b->body || b->dirty || topologyDirty) Sync(false);
    b = FindBody(id);
    return b ? b->body.get() : nullptr;
}

}  // namespace engine::physics_detail

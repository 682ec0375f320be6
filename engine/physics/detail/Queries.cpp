// Ray casts against one world. A ray is capped at the far side of everything the broadphase holds, so
// float fractions keep their precision for "infinite" rays; every collider hit once, nearest first.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Gathers one hit per collider. Every path returns m_closestHitFraction without lowering it, so
// Bullet never shortens the ray and colliders behind the first hit are still reported.
struct RayCollector : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    bool hitTriggers = true;
    WorldImpl* world = nullptr;
    btVector3 from, to;
    struct Hit {
        uint32_t collider;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A coarse test on the whole object; addSingleResult checks the layer of the collider
        // itself, since one body can hold several.
        return (proxy->m_collisionFilterGroup & static_cast<int>(mask)) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btCollisionObject* o = r.m_collisionObject;
        int index = 0;
        if (o->getUserIndex2() == kBodyObject) {
            const btCollisionShape* shape = o->getCollisionShape();
            if (shape->isCompound()) {
                // For a compound, Bullet passes the child's index in m_triangleIndex; the child
                // shape's user index is the collider's slot.
                int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
                auto* compound = static_cast<const btCompoundShape*>(shape);
                if (child >= 0 && child < compound->getNumChildShapes())
                    index = compound->getChildShape(child)->getUserIndex();
            } else {
                // A shape's user index is -1 until it is set, so anything below 1 counts as unset
                // and the body's first collider stands in.
                index = shape->getUserIndex() > 0 ? shape->getUserIndex() : 0;
                if (index == 0) {
                    BodyRec* b = world->LiveBody(static_cast<uint32_t>(o->getUserIndex()));
                    if (b && !b->colliders.empty()) index = static_cast<int>(b->colliders.front());
                }
            }
        } else {
            index = o->getUserIndex();
        }
        // Doom clears the user pointer, so objects of removed records that still wait in the
        // Bullet world are skipped here.
        if (o->getUserPointer() != world) return m_closestHitFraction;
        ColliderRec* rec = world->LiveCollider(index);
        if (!rec) return m_closestHitFraction;
        // One bit per layer: with mask 5 (binary 101) layers 0 and 2 pass and layer 1 does not.
        if (!((mask >> rec->layer) & 1u)) return m_closestHitFraction;
        if (rec->trigger && !hitTriggers) return m_closestHitFraction;
        btVector3 normal =
            normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        for (Hit& h : hits)
            if (h.collider == static_cast<uint32_t>(index)) {
                // One collider can be reported more than once, as by several triangles of a mesh;
                // fractions 0.6 and then 0.4 leave 0.4 with its own normal.
                if (r.m_hitFraction < h.fraction) h = {h.collider, r.m_hitFraction, normal};
                return m_closestHitFraction;
            }
        hits.push_back({static_cast<uint32_t>(index), r.m_hitFraction, normal});
        m_collisionObject = o;
        return m_closestHitFraction;  // keep going: we want every hit
    }
};

}  // namespace

void WorldImpl::SyncForQuery() {
    // While contacts are delivered the world is queried as the step left it.
    if (delivering) return;
    uint64_t batch = Physics::QueryBatch::Current();
    // Batch 0 means no batch is open, so each such query syncs; within a batch the first query
    // syncs and later ones reuse its result.
    if (batch != 0 && batch == syncedBatch) return;
    Sync(false);
    syncedBatch = batch;
}

std::vector<RaycastHit> WorldImpl::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                              QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vec3 dir = SafeNormalize(ray.direction);
    // The negated comparison also rejects a NaN distance, while an infinite one passes and is
    // capped below.
    if (dir == Vec3(0) || !std::isfinite(ray.origin.x) || !std::isfinite(ray.origin.y) ||
        !std::isfinite(ray.origin.z) || !(maxDistance > 0) || mask.bits == 0)
        return out;
    // Has to come before the bounds are read, or a collider that has just moved could lie beyond
    // the cap and be missed.
    SyncForQuery();
    // Cap the ray at the far side of everything, so float fractions keep their precision.
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    float reach = 0;
    // The bits of corner pick min or max per axis: 5 (binary 101) is max x, min y, max z. No point
    // of a box is farther from the origin than its farthest corner.
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p((corner & 1) ? mx.x() : mn.x(), (corner & 2) ? mx.y() : mn.y(),
               (corner & 4) ? mx.z() : mn.z());
        reach = std::max(reach, glm::length(p - ray.origin));
    }
    // With reach 50, an infinite maxDistance gives 51 and a maxDistance of 10 stays 10.
    float length = std::min(maxDistance, reach + 1.0f);
    if (!std::isfinite(length) || length <= 0) return out;
    RayCollector cb;
    cb.mask = mask.bits;
    cb.hitTriggers = triggers == QueryTriggers::Collide;
    cb.world = this;
    cb.from = ToBt(ray.origin);
    cb.to = ToBt(ray.origin + dir * length);
    world.rayTest(cb.from, cb.to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const RayCollector::Hit& x, const RayCollector::Hit& y) { return x.fraction < y.fraction; });
    for (auto& h : cb.hits) {
        ColliderRec& r = C(h.collider);
        RaycastHit hit;
        // dir has unit length, so the fraction scales straight to a distance: 0.25 of a ray of 51
        // is 12.75.
        hit.distance = h.fraction * length;
        hit.point = ray.origin + dir * hit.distance;
        hit.normal = SafeNormalize(ToVec(h.normal));
        hit.collider.Reset(r.component);
        // Body slot 0 means the collider has no body, and the hit then carries a null rigidbody.
        hit.rigidbody.Reset(r.body ? B(r.body).component : nullptr);
        out.push_back(hit);
    }
    return out;
}

}  // namespace engine::physics_detail

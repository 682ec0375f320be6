// The near phase's first look at a broadphase pair. The broadphase keeps pairs whose padded tree bounds
// overlap, so in a pile a third of its pairs have bounds that are apart: each object's bounds already
// include Bullet's contact threshold, so such a pair is farther apart than any contact point may be, and
// its points are dropped as Bullet's refresh would (six comparisons instead of an exact test).
//
// Hulls near hulls or boxes often have overlapping bounds in the world while they are still apart
// (halves side by side on a ground), and Bullet's GJK costs thousands of instructions for such a pair: it
// walks the hull's points tens of times. Two oriented boxes, each a shape's own bounds padded by its
// contact breaking threshold, are tested first with separating axes (a few hundred instructions); when
// they are apart so are the shapes, and the pair's old points are dropped. Pairs without a hull go to
// Bullet's own near callback (its box-box test is itself a separating-axis test).
//
// A pair with a hull whose relative pose has moved no point of either by more than kHoldDistance
// since its last exact test, and which kept its points through the last step, keeps them: the manifold
// refreshes their positions and depths from the new poses instead (resting things stay pressed together
// for hundreds of steps, and an exact test costs ten times a refresh). A pair the exact test left empty
// was farther apart than its breaking threshold; while it drifts less than half that threshold (and
// less than kHoldDistance) it stays empty without a test. Any larger motion, a new shape or scale, a gap
// in the pair's steps, or a manifold left empty by a refresh brings the exact test back. Main thread only.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

constexpr float kHoldDistance = 1e-3f;  // metres a point of either shape may drift before a new exact test

bool Boxlike(int type) {
    return type == BOX_SHAPE_PROXYTYPE || type == CONVEX_HULL_SHAPE_PROXYTYPE;
}

struct Obb {
    btVector3 center;
    btVector3 half;
};

// The shape's own bounds, padded by at least Bullet's contact breaking threshold for it (the threshold
// factor times the radius about the shape's origin that encloses the bounds).
Obb PaddedBounds(const btCollisionShape& shape) {
    btVector3 mn, mx;
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 center = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f;
    float pad = (center.length() + half.length()) * gContactBreakingThreshold;
    return {center, half + btVector3(pad, pad, pad)};
}

btManifoldArray& Manifolds(btBroadphasePair& pair) {
    static btManifoldArray manifolds;  // main thread only; kept to spare an allocation a pair
    manifolds.resize(0);
    if (pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(manifolds);
    return manifolds;
}

void DropPoints(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray& manifolds = Manifolds(pair);
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
}

}  // namespace

bool ObbsApart(const btVector3& ca, const btMatrix3x3& ra, const btVector3& ea, const btVector3& cb,
               const btMatrix3x3& rb, const btVector3& eb) {
    // B's axes in A's frame, and the centre offset there; the small epsilon keeps near-parallel edge
    // axes (whose cross products vanish) from declaring a separation that is only rounding.
    const float kEps = 1e-5f;
    btMatrix3x3 r = ra.transposeTimes(rb);
    btVector3 t = ra.transpose() * (cb - ca);
    float abs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) abs[i][j] = std::fabs(r[i][j]) + kEps;
    for (int i = 0; i < 3; ++i) {
        float rb_ = eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2];
        if (std::fabs(t[i]) > ea[i] + rb_) return true;
    }
    for (int j = 0; j < 3; ++j) {
        float ra_ = ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j];
        float d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(d) > ra_ + eb[j]) return true;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra_ = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
            float rb_ = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
            float d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(d) > ra_ + rb_) return true;
        }
    }
    return false;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const btBroadphaseProxy* q0 = pair.m_pProxy0;
    const btBroadphaseProxy* q1 = pair.m_pProxy1;
    if (!TestAabbAgainstAabb2(q0->m_aabbMin, q0->m_aabbMax, q1->m_aabbMin, q1->m_aabbMax)) {
        DropPoints(pair);
        return;
    }
    auto* o0 = static_cast<const btCollisionObject*>(q0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(q1->m_clientObject);
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    int t0 = s0->getShapeType(), t1 = s1->getShapeType();
    // Pairs without a hull go straight on: Bullet's tests of boxes, spheres and capsules cost little more
    // than this file's would (its box-box test is itself a separating-axis test).
    if (t0 != CONVEX_HULL_SHAPE_PROXYTYPE && t1 != CONVEX_HULL_SHAPE_PROXYTYPE) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    if (Boxlike(t0) && Boxlike(t1)) {
        // Bullet keeps points closer than the smaller shape's threshold: padding each box by its own is
        // never less than that.
        Obb a = PaddedBounds(*s0), b = PaddedBounds(*s1);
        const btTransform& p0 = o0->getWorldTransform();
        const btTransform& p1 = o1->getWorldTransform();
        if (ObbsApart(p0 * a.center, p0.getBasis(), a.half, p1 * b.center, p1.getBasis(), b.half)) {
            DropPoints(pair);
            return;
        }
    }
    WorldImpl* world = static_cast<WorldImpl*>(o0->getUserPointer());
    if (!world || world != o1->getUserPointer() || !pair.m_algorithm || !dispatcher.needsCollision(o0, o1)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    btManifoldArray& manifolds = Manifolds(pair);
    btPersistentManifold* m = manifolds.size() == 1 ? manifolds[0] : nullptr;
    if (m && world->HoldContacts(*m)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (m) world->NoteExactTest(*m);
}

bool IsSpeculative(const btCollisionObject* o) {
    if (o->getUserIndex2() != kBodyObject) return false;
    auto* world = static_cast<WorldImpl*>(o->getUserPointer());
    const BodyRec* b = world ? world->LiveBody(static_cast<uint32_t>(o->getUserIndex())) : nullptr;
    return b && b->body.get() == o && !b->desc.kinematic &&
           b->desc.collisionDetection == CollisionDetectionMode::ContinuousSpeculative;
}

btPersistentManifold* SpeculativeDispatcher::getNewManifold(const btCollisionObject* a,
                                                            const btCollisionObject* b) {
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(a, b);
    if (IsSpeculative(a) || IsSpeculative(b))
        m->setContactBreakingThreshold(std::max(m->getContactBreakingThreshold(), kSpeculativeDistance));
    return m;
}

btCollisionAlgorithm* SpeculativeDispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                           const btCollisionObjectWrapper* b,
                                                           btPersistentManifold* shared,
                                                           ebtDispatcherQueryType type) {
    // Bullet's box-box test reports overlapping boxes only; the general convex test also finds a gap.
    if (type == BT_CONTACT_POINT_ALGORITHMS &&
        a->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        b->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        (IsSpeculative(a->getCollisionObject()) || IsSpeculative(b->getCollisionObject()))) {
        btCollisionAlgorithmConstructionInfo info;
        info.m_dispatcher1 = this;
        info.m_manifold = shared;
        return m_collisionConfiguration
            ->getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE)
            ->CreateCollisionAlgorithm(info, a, b);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
}

bool WorldImpl::HoldContacts(btPersistentManifold& m) {
    auto it = heldPairs.find(&m);
    if (it == heldPairs.end()) return false;
    HeldPair& h = it->second;
    const btCollisionObject* a = m.getBody0();
    const btCollisionObject* b = m.getBody1();
    const btCollisionShape* shapeA = a->getCollisionShape();
    const btCollisionShape* shapeB = b->getCollisionShape();
    if (h.step + 1 != steps || h.a != a || h.b != b || h.shapeA != shapeA || h.shapeB != shapeB ||
        h.scaleA != shapeA->getLocalScaling() || h.scaleB != shapeB->getLocalScaling())
        return false;
    // How far the pose of one in the frame of the other moved a point: the shift of the origin, and the
    // rotation's change (its matrix norm) times the radius, with the larger shape as the frame.
    btTransform rel = h.aIsFrame ? a->getWorldTransform().inverseTimes(b->getWorldTransform())
                                 : b->getWorldTransform().inverseTimes(a->getWorldTransform());
    float shift = (rel.getOrigin() - h.rel.getOrigin()).length();
    float turn2 = 0;
    for (int r = 0; r < 3; ++r) turn2 += (rel.getBasis()[r] - h.rel.getBasis()[r]).length2();
    float moved = shift + std::sqrt(turn2) * h.radius;
    if (h.apart) {
        // Apart by more than the threshold at the exact test: a smaller drift cannot bring a point in range.
        if (m.getNumContacts() > 0 || moved > std::min(kHoldDistance, 0.5f * m.getContactBreakingThreshold()))
            return false;
        h.step = steps;
        return true;
    }
    if (m.getNumContacts() == 0 || moved > kHoldDistance) return false;
    m.refreshContactPoints(a->getWorldTransform(), b->getWorldTransform());
    if (m.getNumContacts() == 0) return false;
    h.step = steps;
    return true;
}

void WorldImpl::ForgetHeldPairs() {
    // Manifolds come and go with their pairs; entries of pairs not seen in the last step are stale.
    if (steps % 64 != 0) return;
    std::erase_if(heldPairs, [this](const auto& entry) { return entry.second.step + 1 < steps; });
}

void WorldImpl::NoteExactTest(btPersistentManifold& m) {
    const btCollisionObject* a = m.getBody0();
    const btCollisionObject* b = m.getBody1();
    HeldPair& h = heldPairs[&m];
    h.a = a;
    h.b = b;
    h.shapeA = a->getCollisionShape();
    h.shapeB = b->getCollisionShape();
    h.scaleA = h.shapeA->getLocalScaling();
    h.scaleB = h.shapeB->getLocalScaling();
    float ra = h.shapeA->getAngularMotionDisc(), rb = h.shapeB->getAngularMotionDisc();
    h.aIsFrame = ra >= rb;
    h.radius = std::min(ra, rb);
    h.rel = h.aIsFrame ? a->getWorldTransform().inverseTimes(b->getWorldTransform())
                       : b->getWorldTransform().inverseTimes(a->getWorldTransform());
    h.step = steps;
    h.apart = m.getNumContacts() == 0;
}

}  // namespace engine::physics_detail

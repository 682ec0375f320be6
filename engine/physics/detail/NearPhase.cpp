// The near phase's first look at a broadphase pair. Boxes and hulls whose bounding boxes overlap in the
// world are often still apart (rotated neighbours in a pile, halves side by side on a ground), and Bullet's
// exact tests cost thousands of instructions each for such pairs: GJK on a hull walks its points tens of
// times. Two oriented boxes, each a shape's own bounds padded by the contact breaking threshold, are tested
// first with separating axes (a few hundred instructions); when they are apart so are the shapes, farther
// than any contact point may be, and the pair's old points are dropped as Bullet's refresh would.
// Everything else goes to Bullet's own near callback. Main thread only.
#include <cmath>

#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

bool Boxlike(const btCollisionShape* s) {
    int type = s->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == CONVEX_HULL_SHAPE_PROXYTYPE;
}

struct Obb {
    btVector3 center;
    btMatrix3x3 axes;  // columns are the box's axes in the world
    btVector3 half;
};

Obb BoundsOf(const btCollisionObject& o, float pad) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    const btTransform& t = o.getWorldTransform();
    btVector3 pads(pad, pad, pad);
    return {t * ((mn + mx) * 0.5f), t.getBasis(), (mx - mn) * 0.5f + pads};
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
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (Boxlike(s0) && Boxlike(s1)) {
        // Bullet keeps points closer than the smaller shape's threshold: padding each box by its own is
        // never less than that.
        Obb a = BoundsOf(*o0, s0->getContactBreakingThreshold(gContactBreakingThreshold));
        Obb b = BoundsOf(*o1, s1->getContactBreakingThreshold(gContactBreakingThreshold));
        if (ObbsApart(a.center, a.axes, a.half, b.center, b.axes, b.half)) {
            if (pair.m_algorithm) {
                static btManifoldArray manifolds;  // main thread only; kept to spare an allocation a pair
                manifolds.resize(0);
                pair.m_algorithm->getAllContactManifolds(manifolds);
                for (int i = 0; i < manifolds.size(); ++i)
                    if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
            }
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace engine::physics_detail

// Bodies that coast: dynamic, active, not spinning, undamped and without a swept test. A volley of arrows is
// hundreds of them, and Bullet predicts each one's pose three times a step (before the contacts, for swept
// contacts, when it integrates) through a rotation exponential and a quaternion round trip, then rebuilds
// its world inertia. Such a body only moves by v·dt with its rotation as it was, so that is done here, and
// Bullet integrates the rest. Whether a body coasts is asked again at every stage: a contact that sets it
// spinning in the solve sends it through Bullet's integration in the same step. Main thread only.
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

bool Coasts(const btRigidBody& b) {
    const btVector3& spin = b.getAngularVelocity();
    return b.isActive() && !b.isStaticOrKinematicObject() && b.getCcdSquareMotionThreshold() == 0 &&
           b.getLinearDamping() == 0 && b.getAngularDamping() == 0 && spin.x() == 0 && spin.y() == 0 &&
           spin.z() == 0;
}

bool SameBasis(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int r = 0; r < 3; ++r)
        if (a[r].x() != b[r].x() || a[r].y() != b[r].y() || a[r].z() != b[r].z()) return false;
    return true;
}

btTransform Coasted(const btRigidBody& b, btScalar dt) {
    btTransform t = b.getWorldTransform();
    t.setOrigin(t.getOrigin() + b.getLinearVelocity() * dt);
    return t;
}

}  // namespace

void SettlingWorld::HoldBackCoasting() {
    m_coasting.clear();
    m_allMoving.copyFromArray(m_nonStaticRigidBodies);
    int kept = 0;
    for (int i = 0; i < m_allMoving.size(); ++i) {
        btRigidBody* b = m_allMoving[i];
        if (Coasts(*b))
            m_coasting.push_back(b);
        else
            m_nonStaticRigidBodies[kept++] = b;
    }
    m_nonStaticRigidBodies.resize(kept);
}

void SettlingWorld::RestoreMoving() {
    m_nonStaticRigidBodies.copyFromArray(m_allMoving);
}

void SettlingWorld::predictUnconstraintMotion(btScalar dt) {
    HoldBackCoasting();
    btDiscreteDynamicsWorld::predictUnconstraintMotion(dt);
    RestoreMoving();
    for (btRigidBody* b : m_coasting) b->setInterpolationWorldTransform(Coasted(*b, dt));
}

void SettlingWorld::createPredictiveContacts(btScalar dt) {
    HoldBackCoasting();
    btDiscreteDynamicsWorld::createPredictiveContacts(dt);
    RestoreMoving();
    // Without a swept test a body has no predictive contact to make.
    for (btRigidBody* b : m_coasting) b->setHitFraction(1);
}

void SettlingWorld::integrateTransforms(btScalar dt) {
    HoldBackCoasting();
    btDiscreteDynamicsWorld::integrateTransforms(dt);
    RestoreMoving();
    for (btRigidBody* b : m_coasting) {
        const btTransform next = Coasted(*b, dt);
        // The solve may have turned it out of a penetration without leaving it any spin; otherwise the world
        // inertia, which follows the rotation, still holds.
        const bool turned = !SameBasis(next.getBasis(), b->getInterpolationWorldTransform().getBasis());
        b->setHitFraction(1);
        // Bullet's proceedToTransform, less the world inertia where the rotation is the same.
        b->setInterpolationWorldTransform(next);
        b->setInterpolationLinearVelocity(b->getLinearVelocity());
        b->setInterpolationAngularVelocity(b->getAngularVelocity());
        b->setWorldTransform(next);
        if (turned) b->updateInertiaTensor();
    }
}

}  // namespace engine::physics_detail

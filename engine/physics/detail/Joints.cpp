// Joints: the implicit spring (solved here, as an impulse before each step) and Bullet's hinge and
// cone-twist constraints (solved with the contacts). A joint's description is read from its component in
// every sync; a constraint is rebuilt only when the description, the bodies it holds or their centres of
// mass changed. A side without a usable body is the world. A joint needs at least one dynamic body;
// until it has one it does nothing. Main thread only.
#include <algorithm>
#include <cmath>

#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

struct JointEnd {
    btRigidBody* body = nullptr;  // null or non-dynamic: immovable
    btVector3 point{0, 0, 0};
};

// Joints get more solver iterations than the world's, and so do the contacts solved with them
// (JointIslandSolver): chains of light links on a heavy end (ropes, limbs) otherwise stretch visibly.
// Only islands that hold a joint pay for them.
constexpr int kJointIterations = 20;

/// A rotation whose X axis (cone-twist: the twist axis) or Z axis (hinge) is `axis` (unit).
btMatrix3x3 BasisAlong(const btVector3& axis, bool alongZ) {
    btVector3 u, v;
    btPlaneSpace1(axis, u, v);
    if (alongZ) return btMatrix3x3(u.x(), v.x(), axis.x(), u.y(), v.y(), axis.y(), u.z(), v.z(), axis.z());
    return btMatrix3x3(axis.x(), u.x(), v.x(), axis.y(), u.y(), v.y(), axis.z(), u.z(), v.z());
}

btVector3 SafeAxis(Vec3 v) {
    Vec3 n = SafeNormalize(v);
    return n == Vec3(0) ? btVector3(1, 0, 0) : ToBt(n);
}

/// Implicit spring-damper along the anchors' line: solves for the velocity at the end of the step, so
/// stiffness and damping far beyond 1/dt stay stable.
void SolveSpring(const JointDesc& joint, JointEnd& a, JointEnd& b, float dt) {
    btVector3 d = b.point - a.point;
    float dist = d.length();
    if (dist < 1e-6f || !std::isfinite(dist)) return;
    btVector3 n = d / dist;
    float minD = std::max(0.0f, joint.minDistance);
    float maxD = std::max(minD, joint.maxDistance);
    float k = std::max(0.0f, joint.spring), c = std::max(0.0f, joint.damper);

    auto pointVelocity = [](const JointEnd& e) {
        if (!e.body) return btVector3(0, 0, 0);
        btVector3 r = e.point - e.body->getCenterOfMassPosition();
        return e.body->getLinearVelocity() + e.body->getAngularVelocity().cross(r);
    };
    // Velocity the body will gain from gravity and the forces already applied this step.
    auto predicted = [dt](const JointEnd& e) {
        if (!e.body) return btVector3(0, 0, 0);
        return (e.body->getGravity() + e.body->getTotalForce() * e.body->getInvMass()) * dt;
    };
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

    auto invMassAlong = [&](const JointEnd& e) {
        if (!e.body) return 0.0f;
        btVector3 r = e.point - e.body->getCenterOfMassPosition();
        btVector3 rn = r.cross(n);
        return e.body->getInvMass() + (e.body->getInvInertiaTensorWorld() * rn).cross(r).dot(n);
    };
    float invMass = invMassAlong(a) + invMassAlong(b);
    if (invMass <= 0) return;
    float m = 1.0f / invMass;
    float vNew = (m * vPred - dt * k * x) / (m + dt * c + dt * dt * k);
    float impulse = m * (vNew - vPred);
    // A rope pulls, a strut pushes: never the other way round.
    if (x > 0 && impulse > 0) impulse = 0;
    if (x < 0 && impulse < 0) impulse = 0;
    if (impulse == 0 || !std::isfinite(impulse)) return;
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

}  // namespace

btScalar JointIslandSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                       btPersistentManifold** manifolds, int numManifolds,
                                       btTypedConstraint** constraints, int numConstraints,
                                       const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                       btDispatcher* dispatcher) {
    int iterations = info.m_numIterations;
    for (int i = 0; i < numConstraints; ++i)
        iterations = std::max(iterations, constraints[i]->getOverrideNumSolverIterations());
    if (iterations == info.m_numIterations)
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                               constraints, numConstraints, info, debugDrawer,
                                                               dispatcher);
    btContactSolverInfo more = info;
    more.m_numIterations = iterations;
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                           constraints, numConstraints, more, debugDrawer,
                                                           dispatcher);
}

void WorldImpl::DropConstraint(JointRec& j) {
    if (j.constraint) {
        world.removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    for (uint32_t slot : {j.bodyA, j.bodyB})
        if (BodyRec* b = LiveBody(slot)) std::erase(b->joints, j.id.index);
    j.bodyA = j.bodyB = 0;
    j.built = false;
    j.builtMoving = false;
}

void WorldImpl::BuildConstraint(JointRec& j) {
    DropConstraint(j);
    j.built = true;
    const JointDesc& d = j.desc;
    BodyRec* a = FindBody(d.bodyA);
    BodyRec* b = FindBody(d.bodyB);
    if (a && !a->body) a = nullptr;
    if (b && !b->body) b = nullptr;
    bool aMoves = a && !a->desc.kinematic;
    bool bMoves = b && !b->desc.kinematic;
    j.builtMoving = aMoves || bMoves;
    // The bodies it was built for, so the next sync does not build it again while nothing changed.
    auto remember = [&] {
        j.bodyA = a ? a->id.index : 0;
        j.bodyB = b ? b->id.index : 0;
        if (a) a->joints.push_back(j.id.index);
        if (b) b->joints.push_back(j.id.index);
        j.comA = a ? a->com.getOrigin() : btVector3(0, 0, 0);
        j.comB = b ? b->com.getOrigin() : btVector3(0, 0, 0);
    };
    remember();
    if (!aMoves && !bMoves) return;
    // A body joined to itself, or a description that is not finite, holds nothing rather than blowing up.
    if (a == b) return;
    auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!finite(d.anchorA) || !finite(d.anchorB) || !finite(d.axis) || !std::isfinite(d.lowerLimit) ||
        !std::isfinite(d.upperLimit) || !std::isfinite(d.swingLimit) || !std::isfinite(d.twistLimit))
        return;

    // Joint frames in world space: at each anchor, turned so the joint's axis is A's axis at build time.
    Vec3 worldAnchorA = a ? a->transform->TransformPoint(d.anchorA) : d.anchorA;
    Vec3 worldAnchorB = b ? b->transform->TransformPoint(d.anchorB) : d.anchorB;
    btVector3 axisWorld =
        a ? (BodyObjectPose(*a).getBasis() * SafeAxis(d.axis)).normalized() : SafeAxis(d.axis);
    btMatrix3x3 basis = BasisAlong(axisWorld, d.kind == JointKind::Hinge);
    btMatrix3x3 basisB = basis;
    if (d.hasRestRotation && a && b) {
        // The joint's frame in A's axes, turned by the rest rotation into B's: at rest the two coincide.
        btMatrix3x3 inA = BodyObjectPose(*a).getBasis().transpose() * basis;
        btMatrix3x3 inB = btMatrix3x3(ToBt(glm::normalize(d.restRotation))).transpose() * inA;
        basisB = BodyObjectPose(*b).getBasis() * inB;
    }
    btTransform frameWorldA(basis, ToBt(worldAnchorA));
    btTransform frameWorldB(basisB, ToBt(worldAnchorB));
    btRigidBody& bodyA = a ? *a->body : btTypedConstraint::getFixedBody();
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    btTransform frameA = bodyA.getWorldTransform().inverse() * frameWorldA;
    btTransform frameB = bodyB.getWorldTransform().inverse() * frameWorldB;

    if (d.kind == JointKind::Hinge) {
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB);
        if (d.lowerLimit <= d.upperLimit) hinge->setLimit(d.lowerLimit, d.upperLimit);
        j.constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
        float swing = std::clamp(d.swingLimit, 0.0f, SIMD_PI);
        float twist = std::clamp(d.twistLimit, 0.0f, SIMD_PI);
        cone->setLimit(swing, swing, twist);
        j.constraint = std::move(cone);
    }
    j.constraint->setOverrideNumSolverIterations(kJointIterations);
    if (d.anchorStiffness > 0) {
        if (d.kind == JointKind::Hinge)
            j.constraint->setParam(BT_CONSTRAINT_ERP, d.anchorStiffness, -1);
        else
            for (int axis = 0; axis < 3; ++axis)
                j.constraint->setParam(BT_CONSTRAINT_ERP, d.anchorStiffness, axis);
    }
    world.addConstraint(j.constraint.get(), !d.collideConnected);
    if (a) a->body->activate(true);
    if (b) b->body->activate(true);
}

void WorldImpl::SyncJoints() {
    for (uint32_t slot : joints) {
        JointRec& j = *jointPool.Get(jointPool.IdAt(slot));
        if (!j.component || !Object::IsAlive(j.componentId)) continue;
        JointDesc want;
        j.component->Describe(want);
        if (want.kind == JointKind::Spring) {
            if (j.constraint) DropConstraint(j);
            j.desc = want;
            continue;
        }
        BodyRec* a = FindBody(want.bodyA);
        BodyRec* b = FindBody(want.bodyB);
        // A joint built while neither end moved holds nothing: it is built again once one end turns
        // dynamic (a ragdoll's limbs at death), and dropped when both are kinematic again.
        bool moves = (a && a->body && !a->desc.kinematic) || (b && b->body && !b->desc.kinematic);
        bool stale = !j.built || !(want == j.desc) || moves != j.builtMoving ||
                     (a ? a->id.index : 0) != j.bodyA || (b ? b->id.index : 0) != j.bodyB ||
                     (a && (a->com.getOrigin() - j.comA).length2() > 1e-10f) ||
                     (b && (b->com.getOrigin() - j.comB).length2() > 1e-10f);
        if (!stale) continue;
        j.desc = want;
        BuildConstraint(j);
    }
}

void WorldImpl::ApplySprings(float dt) {
    auto end = [this](BodyId id, Vec3 anchor) {
        JointEnd e;
        BodyRec* b = FindBody(id);
        if (!b) {
            e.point = ToBt(anchor);
            return e;
        }
        e.point = ToBt(b->transform->TransformPoint(anchor));
        if (b->body && !b->desc.kinematic) e.body = b->body.get();
        return e;
    };
    for (uint32_t slot : joints) {
        JointRec& j = *jointPool.Get(jointPool.IdAt(slot));
        if (j.desc.kind != JointKind::Spring || !j.component || !Object::IsAlive(j.componentId)) continue;
        JointEnd a = end(j.desc.bodyA, j.desc.anchorA);
        JointEnd b = end(j.desc.bodyB, j.desc.anchorB);
        if (!a.body && !b.body) continue;
        SolveSpring(j.desc, a, b, dt);
    }
}

}  // namespace engine::physics_detail

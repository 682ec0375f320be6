// Letting the settled parts of a big pile rest. Bullet sleeps a whole island or nothing, and a pile of
// hundreds of touching bodies is one island in which a box or two is always still tipping, so it never
// sleeps and every step solves all of it. A body that has been still for as long as Bullet waits before
// sleeping, and whose touching neighbours are still too, is frozen instead: it stays where it is as an
// immovable body (no mass, asleep), which also cuts the island there. Whatever touches it meanwhile meets
// it as it would meet the ground.
//
// A frozen body thaws, before the solve that would need it, when a dynamic body in motion touches it, a
// moving kinematic object does, one of its contacts goes (a neighbour left or was destroyed), code wakes
// or moves it, or a joint names it; it then takes part in the step with its mass. A lone body still
// sleeps as Bullet sleeps it: freezing waits one step longer than Bullet does. Main thread only.
#include <cmath>

#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Still: slower than this for kStillSteps steps in a row. Bodies in a heap keep creeping at a few
// centimetres a second long after it has landed, while a box that tips over is past these within a few
// steps. Both are well below Bullet's own sleeping thresholds, which a box slowly tipping over meets.
constexpr float kStillSpeed = 0.15f;  // m/s
constexpr float kStillSpin = 0.3f;    // rad/s
constexpr int kStillSteps = 10;
// In motion: a dynamic neighbour faster than this, well above the creep, thaws a frozen body it touches.
constexpr float kWakeSpeed = 0.4f;  // m/s
constexpr float kWakeSpin = 0.8f;   // rad/s
// A push from above: its direction within some 60 degrees of straight down.
constexpr float kFromAbove = 0.5f;

bool Still(const btRigidBody& body) {
    return body.getLinearVelocity().length2() < kStillSpeed * kStillSpeed &&
           body.getAngularVelocity().length2() < kStillSpin * kStillSpin;
}

bool Fast(const btRigidBody& body) {
    return body.getLinearVelocity().length2() > kWakeSpeed * kWakeSpeed ||
           body.getAngularVelocity().length2() > kWakeSpin * kWakeSpin;
}

/// Calls `visit(o0, b0, o1, b1, holds0, holds1)` for every manifold with points: its two objects, their
/// body records (null for objects that are not bodies of this world), and whether the contact may hold
/// each up: anything but a push from above (what lies on a body cannot be what keeps it from falling).
template <class Visit>
void ForEachTouching(WorldImpl& w, const Visit& visit) {
    btVector3 up = -ToBt(w.gravity);
    if (up.length2() > 0) up.normalize();
    for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Bullet's normal points from the second object to the first: the push on the first.
        float lift = m->getContactPoint(0).m_normalWorldOnB.dot(up);
        visit(o0, w.BodyOf(o0), o1, w.BodyOf(o1), lift > -kFromAbove, -lift > -kFromAbove);
    }
}

}  // namespace

SettlingWorld::SettlingWorld(WorldImpl& impl, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_impl(impl) {}

void SettlingWorld::calculateSimulationIslands() {
    // The contacts of this step are known, the islands not yet: what thaws now joins them.
    m_impl.ThawTouched();
    btDiscreteDynamicsWorld::calculateSimulationIslands();
}

BodyRec* WorldImpl::BodyOf(const btCollisionObject* o) {
    if (!o || o->getUserPointer() != this || o->getUserIndex2() != kBodyObject) return nullptr;
    BodyRec* b = LiveBody(static_cast<uint32_t>(o->getUserIndex()));
    return b && b->body.get() == o ? b : nullptr;
}

void WorldImpl::Freeze(BodyRec& b) {
    btRigidBody& body = *b.body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setMassProps(0, btVector3(0, 0, 0));
    body.updateInertiaTensor();
    body.setActivationState(ISLAND_SLEEPING);
    b.frozen = true;
    ++frozenCount;
}

void WorldImpl::Thaw(BodyRec& b, bool inStep) {
    if (!b.frozen) return;
    b.frozen = false;
    --frozenCount;
    b.stillSteps = 0;
    btRigidBody& body = *b.body;
    body.setMassProps(b.mass, b.unitInertia * b.mass);
    body.updateInertiaTensor();
    body.activate(true);
    // Gravity of this step was handed out before the body took part.
    if (inStep) body.applyGravity();
}

void WorldImpl::ThawWoken() {
    frozenCount = 0;
    for (uint32_t index : bodies) frozenCount += B(index).frozen;
    if (frozenCount == 0) return;
    // Code that woke a frozen body (activation, a teleport, a change of settings) gets it back with its mass.
    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        if (b.frozen && (b.body->isActive() || !b.joints.empty() || b.desc.kinematic)) Thaw(b, false);
    }
    for (uint32_t slot : joints) {
        const JointRec& j = *jointPool.Get(jointPool.IdAt(slot));
        if (BodyRec* a = FindBody(j.desc.bodyA)) Thaw(*a, false);
        if (BodyRec* b = FindBody(j.desc.bodyB)) Thaw(*b, false);
    }
}

void WorldImpl::ThawTouched() {
    if (frozenCount == 0) return;
    for (uint32_t index : bodies) B(index).contactsNow = 0;
    touchedScratch.clear();
    // Whether the other side of a contact moves a frozen body: what Bullet's islands would have woken it
    // for, less the neighbours that are merely awake.
    auto pushes = [](const btCollisionObject* o, const BodyRec* rec) {
        if (!o->hasContactResponse() || !o->isActive()) return false;
        if (!rec) return o->isKinematicObject();
        if (rec->desc.kinematic) return true;
        return Fast(static_cast<const btRigidBody&>(*o));
    };
    ForEachTouching(*this, [&](const btCollisionObject* o0, BodyRec* b0, const btCollisionObject* o1,
                               BodyRec* b1, bool holds0, bool holds1) {
        bool f0 = b0 && b0->frozen, f1 = b1 && b1->frozen;
        if (f0) {
            b0->contactsNow += holds0;
            if (!f1 && pushes(o1, b1)) touchedScratch.push_back(b0);
        }
        if (f1) {
            b1->contactsNow += holds1;
            if (!f0 && pushes(o0, b0)) touchedScratch.push_back(b1);
        }
    });
    for (BodyRec* b : touchedScratch) Thaw(*b, true);
    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        if (!b.frozen) continue;
        // A contact gone that may have been holding it up.
        if (b.contactsNow < b.frozenContacts)
            Thaw(b, true);
        else
            b.frozenContacts = b.contactsNow;
    }
}

void WorldImpl::FreezeSettled(float dt) {
    // A step longer than Bullet waits before it sleeps an island: lone bodies and islands that come to
    // rest as a whole still sleep as they did.
    const float waited = gDeactivationTime + 1.5f * dt;
    bool any = false;
    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        b.settling = false;
        b.still = false;
        if (!b.body || b.desc.kinematic || b.frozen) continue;
        const btRigidBody& body = *b.body;
        if (!body.isActive()) {
            b.stillSteps = 0;
            continue;
        }
        b.still = Still(body);
        b.stillSteps = b.still ? b.stillSteps + 1 : 0;
        b.settling = b.stillSteps >= kStillSteps && body.getDeactivationTime() > waited && b.joints.empty();
        b.contactsNow = 0;
        any |= b.settling;
    }
    if (!any) return;
    for (uint32_t slot : joints) {
        const JointRec& j = *jointPool.Get(jointPool.IdAt(slot));
        if (BodyRec* a = FindBody(j.desc.bodyA)) a->settling = false;
        if (BodyRec* b = FindBody(j.desc.bodyB)) b->settling = false;
    }
    // A neighbour still on the move keeps a body awake: it may be about to lean on it.
    auto restless = [](const btCollisionObject* o, const BodyRec* rec) {
        if (!o->hasContactResponse() || !o->isActive()) return false;
        if (!rec) return o->isKinematicObject();
        return rec->desc.kinematic || (!rec->frozen && !rec->still);
    };
    touchedScratch.clear();
    ForEachTouching(*this, [&](const btCollisionObject* o0, BodyRec* b0, const btCollisionObject* o1,
                               BodyRec* b1, bool holds0, bool holds1) {
        if (b0 && b0->settling) {
            b0->contactsNow += holds0;
            if (restless(o1, b1)) touchedScratch.push_back(b0);
        }
        if (b1 && b1->settling) {
            b1->contactsNow += holds1;
            if (restless(o0, b0)) touchedScratch.push_back(b1);
        }
    });
    for (BodyRec* b : touchedScratch) b->settling = false;
    for (uint32_t index : bodies) {
        BodyRec& b = B(index);
        if (!b.settling) continue;
        b.settling = false;
        b.frozenContacts = b.contactsNow;
        Freeze(b);
    }
}

}  // namespace engine::physics_detail

/*
 * Puts a thin public face on WorldImpl: stepping, ray casts, debug drawing and counts are
 * forwarded to the implementation object that each world owns. A step must first pass two gates, a
 * usable interval and no contact delivery in progress, while ray casts sync by themselves. A
 * factory registered during static initialisation lets SceneSystems make a world for a scene.
 */
#include "engine/physics/PhysicsWorld.h"

#include <atomic>
#include <cmath>

#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace {

uint32_t NextSerial() {
    static std::atomic<uint32_t> s_next{0};
    uint32_t serial = ++s_next;
    if (serial == 0) serial = ++s_next;  // 0 never names a world
    return serial;
}

}  // namespace

// m_impl is built from m_serial, so the class must declare m_serial first: members are initialised
// in declaration order.
PhysicsWorld::PhysicsWorld(Scene& scene)
    : m_scene(scene),
      m_serial(NextSerial()),
      m_impl(std::make_unique<physics_detail::WorldImpl>(*this, m_serial)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float interval) {
    // The negated comparison turns away NaN as well as zero and negative intervals.
    if (!(interval > 0) || !std::isfinite(interval)) return;
    if (!m_impl->Unlocked("a physics step")) return;
    m_impl->Step(interval);
}

void PhysicsWorld::OnSceneUnload() {
    m_impl->tracker.Clear();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    return m_impl->RaycastAll(ray, maxDistance, mask, triggers);
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    auto hits = m_impl->RaycastAll(ray, maxDistance, mask, triggers);
    // Hits come sorted by distance, so the front one is the nearest; on a miss the caller's hit
    // stays untouched.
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
    s.joints = static_cast<int>(m_impl->joints.size());
    for (uint32_t b : m_impl->bodies) {
        const physics_detail::BodyRec& r = m_impl->B(b);
        // A record may not have its Bullet body yet, hence the null test.
        if (r.body && !r.desc.kinematic && r.body->isActive()) ++s.activeBodies;
    }
    s.touchingPairs = static_cast<int>(m_impl->tracker.Touching().size());
    s.steps = m_impl->steps;
    return s;
}

namespace {
const bool s_registered [[maybe_unused]] = [] {
    SceneSystems::Register(std::type_index(typeid(PhysicsWorld)),
                           [](Scene& scene) { return std::make_unique<PhysicsWorld>(scene); });
    return true;
}();
}  // namespace

}  // namespace engine

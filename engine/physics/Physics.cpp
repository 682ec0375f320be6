/*
 * Answers ray queries by asking the active scene's world, then the persistent scene's, and merging
 * their hits. It also holds the gravity, the debug-draw switch and the current query batch number
 * as process-wide state.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
Vec3 s_gravity{0, -9.81f, 0};
bool s_debugDraw = false;
// s_batch is 0 outside a batch; s_lastBatch only counts up, so a new batch does not reuse an
// earlier number.
uint64_t s_batch = 0, s_lastBatch = 0;
int s_batchDepth = 0;

template <class F>
void ForEachWorld(F&& f) {
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime) return;
    Scene& active = runtime->Scenes().ActiveScene();
    Scene& persistent = runtime->Scenes().PersistentScene();
    if (auto* w = PhysicsWorld::Of(&active)) f(*w);
    // The persistent scene may itself be active; visiting it twice would report its hits twice.
    if (&persistent != &active)
        if (auto* w = PhysicsWorld::Of(&persistent)) f(*w);
}
}  // namespace

Physics::QueryBatch::QueryBatch() {
    // Only the outermost batch takes a number and nested ones share it: two nested batches both
    // run as 1, and the next separate one gets 2.
    if (s_batchDepth++ == 0) s_batch = ++s_lastBatch;
}

Physics::QueryBatch::~QueryBatch() {
    if (--s_batchDepth == 0) s_batch = 0;
}

uint64_t Physics::QueryBatch::Current() {
    return s_batch;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> all;
    int worlds = 0;
    ForEachWorld([&](PhysicsWorld& w) {
        auto hits = w.RaycastAll(ray, maxDistance, mask, triggers);
        all.insert(all.end(), hits.begin(), hits.end());
        ++worlds;
    });
    // One world's hits keep the order it gave them; only a merge needs sorting. The stable sort
    // leaves the active scene's hits first at equal distances.
    if (worlds > 1)
        std::stable_sort(all.begin(), all.end(),
                         [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return all;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
    bool found = false;
    ForEachWorld([&](PhysicsWorld& w) {
        RaycastHit h;
        // The strict comparison keeps the active scene's hit on a tie. `hit` is left untouched
        // when nothing is found.
        if (w.Raycast(ray, h, maxDistance, mask, triggers) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    });
    return found;
}

Vec3 Physics::Gravity() {
    return s_gravity;
}
void Physics::SetGravity(Vec3 gravity) {
    s_gravity = gravity;
}

bool Physics::DebugDrawEnabled() {
    return s_debugDraw;
}
void Physics::SetDebugDrawEnabled(bool enabled) {
    s_debugDraw = enabled;
}

void Physics::DrawColliders(Scene& scene, PhysicsDebugDraw& draw) {
    if (auto* w = PhysicsWorld::Of(&scene)) w->DrawColliders(draw);
}

}  // namespace engine

#pragma once
// Queries and settings that are not tied to one scene. Queries look at the active scene's world and the
// world of the objects that survive scene changes, merged.
#include <cstdint>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/math/Math.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Scene;

class Physics {
  public:
    static constexpr float kInfinity = 1e30f;

    /// Every hit within maxDistance on layers in `mask`, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              LayerMask mask = LayerMask::All(),
                                              QueryTriggers triggers = QueryTriggers::Collide);
    /// The nearest hit; false when there is none.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);

    /// While one lives, each world is brought up to date once, at its first query, instead of before every
    /// query: for a run of queries between which the caller moves nothing it needs them to see.
    class QueryBatch {
      public:
        QueryBatch();
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;
        /// The batch queries run in now; 0 outside one.
        static uint64_t Current();
    };

    /// World gravity, metres per second squared; (0, -9.81, 0) by default.
    static Vec3 Gravity();
    static void SetGravity(Vec3 gravity);

    /// The project's layer collision matrix.
    static bool GetIgnoreLayerCollision(int a, int b) { return !LayerMatrix::Global().Collides(a, b); }
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        LayerMatrix::Global().Set(a, b, !ignore);
    }

    /// The collider wire-frame overlay (F3). The renderer reads the switch and calls DrawColliders.
    static bool DebugDrawEnabled();
    static void SetDebugDrawEnabled(bool enabled);
    static void DrawColliders(Scene& scene, PhysicsDebugDraw& draw);
};

}  // namespace engine

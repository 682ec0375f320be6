// Collider wire-frames through the engine's debug-draw interface: Bullet's own drawing for primitive
// shapes, and the hull's true edges (worked out once per shape, only for the overlay) for convex meshes.
#include "engine/physics/Collider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Bullet breaks the shapes it draws into lines, and drawLine passes each on as opaque. The
// remaining overrides are empty because the interface demands them.
class DebugDrawAdapter : public btIDebugDraw {
  public:
    explicit DebugDrawAdapter(PhysicsDebugDraw& out) : m_out(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        m_out.DrawLine(ToVec(from), ToVec(to), Color(color.x(), color.y(), color.z(), 1));
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe; }

  private:
    PhysicsDebugDraw& m_out;
};

}  // namespace

void WorldImpl::Draw(PhysicsDebugDraw& out) {
    // Skipped while Deliver is running hooks, so a draw made from a hook shows the poses as they
    // stand.
    if (!delivering) Sync(false);
    DebugDrawAdapter adapter(out);
    for (uint32_t c : colliders) {
        ColliderRec& r = C(c);
        if (!r.shape) continue;
        btTransform pose;
        btVector3 color(0.2f, 1.0f, 0.2f);
        if (r.inBody) {
            const BodyRec& b = B(r.body);
            // Bullet places a body at its centre of mass, so com is undone before the collider's
            // offset is applied. Unrotated, a body at height 5 with com 1 and relative 0.5 draws
            // at 4.5.
            pose = (b.body->getWorldTransform() * b.com.inverse()) * r.relative;
            // Dynamic bodies are white while awake and grey asleep; kinematic ones keep the green
            // of colliders without a body. The trigger colour below overrides them all.
            if (!b.desc.kinematic)
                color = b.body->isActive() ? btVector3(1, 1, 1) : btVector3(0.5f, 0.5f, 0.5f);
        } else if (r.object) {
            pose = r.object->getWorldTransform();
        } else {
            continue;
        }
        if (r.trigger) color = btVector3(1.0f, 0.9f, 0.2f);
        if (r.desc.kind == ShapeKind::ConvexMesh && r.desc.mesh &&
            r.shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
            auto* hull = static_cast<const btConvexHullShape*>(r.shape.get());
            if (r.wire.empty()) {
                // The hull's edges (worked out once, only for the overlay).
                indexScratch.clear();
                for (const SubMesh& sub : r.desc.mesh->subMeshes)
                    indexScratch.insert(indexScratch.end(), sub.indices.begin(), sub.indices.end());
                const Mesh& mesh = *r.desc.mesh;
                if (hullBuilder.BuildFromMesh(mesh.positions.data(), mesh.positions.size(),
                                              indexScratch.data(), indexScratch.size(), hullScratch)) {
                    r.wire = hullScratch.Edges();
                    // Scale enters once: baked into the points here, or, for a hullScaled shape,
                    // left to the hull's local scaling when the lines are drawn.
                    Vec3 bake = r.hullScaled ? Vec3(1) : r.scale;
                    r.wirePoints.clear();
                    for (const Vec3& v : hullScratch.vertices)
                        r.wirePoints.push_back(ToBt((v - r.hullCentroid) * bake));
                }
            }
            const btVector3& scaling = hull->getLocalScalingNV();
            size_t count = r.wirePoints.size();
            // The list holds two point indices per edge, so the loop steps by two and ignores an
            // unpaired last one.
            for (size_t i = 0; i + 1 < r.wire.size(); i += 2) {
                if (r.wire[i] >= count || r.wire[i + 1] >= count) break;
                adapter.drawLine(pose * (r.wirePoints[r.wire[i]] * scaling),
                                 pose * (r.wirePoints[r.wire[i + 1]] * scaling), color);
            }
        } else {
            // The adapter lives on this call's stack, so the world must not keep its pointer after
            // the shape is drawn.
            world.setDebugDrawer(&adapter);
            world.debugDrawObject(pose, r.shape.get(), color);
            world.setDebugDrawer(nullptr);
        }
    }
}

}  // namespace engine::physics_detail

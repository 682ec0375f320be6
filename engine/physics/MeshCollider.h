#pragma once
// A collider made from a mesh: its convex hull (m_convex), whose centre is the centre of mass it gives a
// body, or the triangles themselves for static and kinematic geometry. Replacing the mesh, or changing it in
// place and calling MarkChanged(), rebuilds the shape by the next step.
#include <functional>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
  public:
    bool m_convex = false;

    static void Reflect(TypeBuilder<MeshCollider>& t) {
        t.Base<Collider>().Field("m_convex", &MeshCollider::m_convex);
    }

    void SetMesh(MeshPtr mesh) { m_sharedMesh = std::move(mesh); }
    /// The mesh set here, else the one the default source finds on the object (its renderer's).
    MeshPtr GetMesh() const;
    void Describe(ShapeDesc& out) const override;

    /// Where a collider without a mesh of its own finds one (the render module installs its mesh filter
    /// lookup here, so physics does not depend on rendering).
    static void SetDefaultMeshSource(std::function<MeshPtr(const GameObject&)> source);

  private:
    MeshPtr m_sharedMesh;
};

}  // namespace engine

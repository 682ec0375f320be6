#pragma once
// Cutting a scene object: finds its renderer's mesh (posed, for skinned renderers), cuts it with the mesh
// slicer by a world-space plane, and builds each half as a new object with the half's mesh and the
// renderer's materials plus one for the cut faces. The new objects carry no collider, body or Slicable.
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace game {

/// The renderer a cut works on: the first enabled skinned renderer among the active objects at or below
/// `object`, else the first enabled plain mesh renderer; only renderers that have a mesh count. Null if none.
engine::MeshRenderer* FindSliceRenderer(const engine::GameObject& object);

class SlicedHull {
  public:
    /// Cuts the mesh of `object`'s renderer by the plane through `planePoint` with `planeNormal` (world
    /// space). None when the object has no renderer or the plane does not cut its mesh.
    /// `crossSectionMaterial` only names the cap; the halves choose their cut-face material when created.
    static std::optional<SlicedHull> Slice(engine::GameObject& object, engine::Vec3 planePoint,
                                           engine::Vec3 planeNormal,
                                           const engine::MaterialPtr& crossSectionMaterial = nullptr);

    /// The same for a given renderer.
    static std::optional<SlicedHull> Slice(engine::MeshRenderer& renderer, engine::Vec3 planePoint,
                                           engine::Vec3 planeNormal,
                                           const engine::MaterialPtr& crossSectionMaterial = nullptr);

    /// The half on the negative side of the plane, placed where the original renderer is. Null when the
    /// original's renderer is gone.
    engine::GameObject* CreateLowerHull(engine::GameObject& original,
                                        const engine::MaterialPtr& crossSectionMaterial) const;
    /// The half on the side the normal points to.
    engine::GameObject* CreateUpperHull(engine::GameObject& original,
                                        const engine::MaterialPtr& crossSectionMaterial) const;

    const engine::MeshPtr& UpperMesh() const { return m_upper; }
    const engine::MeshPtr& LowerMesh() const { return m_lower; }

  private:
    engine::GameObject* CreateHull(engine::GameObject& original, const engine::MeshPtr& mesh,
                                   const engine::MaterialPtr& crossSectionMaterial, const char* suffix) const;

    engine::Ref<engine::MeshRenderer> m_renderer;
    engine::MeshPtr m_upper, m_lower;
};

}  // namespace game

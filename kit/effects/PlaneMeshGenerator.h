#pragma once
// Builds a flat grid of separate quads in the object's XY plane, centred on the object and facing +Z, when
// created: m_numHorizontal x m_numVertical quads spanning m_width x m_height. Quads share no vertices, so
// each can be moved or coloured on its own; texture coordinates run from 0 to 1 across the whole plane.
// The mesh goes to the own mesh renderer and, if there is one, the own mesh collider.
//
// Counts below 1 (or a grid too large for 32-bit indices) are refused with a log line and leave the object
// without a new mesh. Cost: 4 vertices and 2 triangles per quad, once.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace kit {

class PlaneMeshGenerator : public engine::Component {
  public:
    int32_t m_numHorizontal = 1;
    int32_t m_numVertical = 1;
    float m_width = 1.0f;
    float m_height = 1.0f;
    /// The renderer that receives the mesh; the own one when not set.
    engine::Ref<engine::MeshRenderer> m_meshFilter;

    static void Reflect(engine::TypeBuilder<PlaneMeshGenerator>& t) {
        t.Field("m_numHorizontal", &PlaneMeshGenerator::m_numHorizontal)
            .Field("m_numVertical", &PlaneMeshGenerator::m_numVertical)
            .Field("m_width", &PlaneMeshGenerator::m_width)
            .Field("m_height", &PlaneMeshGenerator::m_height)
            .Field("m_meshFilter", &PlaneMeshGenerator::m_meshFilter);
    }

    /// The grid mesh for these settings, or null (logged) for counts it cannot build.
    static engine::MeshPtr CreatePlaneMesh(int32_t numHorizontal, int32_t numVertical, float width,
                                           float height);
    /// The generated mesh, or null before creation or when refused.
    const engine::MeshPtr& GetMesh() const { return m_mesh; }
    /// Gives every vertex of the generated mesh the normal (0, 0, 1).
    void CalculateNormals();
    /// normalise((B - A) x (C - A)); the zero vector (logged) for an index outside `positions`.
    static engine::Vec3 GetSurfaceNormalFromIndices(const std::vector<engine::Vec3>& positions,
                                                    int32_t indexA, int32_t indexB, int32_t indexC);

  protected:
    void OnCreate() override;

  private:
    engine::MeshPtr m_mesh;
};

}  // namespace kit

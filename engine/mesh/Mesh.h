#pragma once
// CPU-side triangle mesh: the one geometry type shared by rendering, physics (hull and mesh colliders) and
// the slicer. The renderer uploads it by its version; physics rebuilds shapes when it changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct SubMesh {
    std::vector<uint32_t> indices;  // triangle list into the vertex arrays
};

class Mesh {
  public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // empty or one per position
    std::vector<Vec2> uvs;      // empty or one per position
    std::vector<Color> colors;  // empty or one per position
    std::vector<SubMesh> subMeshes;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const;
    Bounds GetBounds() const { return m_bounds; }
    /// Call after changing any array: recomputes the bounds and bumps the version.
    void MarkChanged();
    uint64_t Version() const { return m_version; }
    void RecalculateNormals();
    /// All sub-meshes' indices in one list.
    std::vector<uint32_t> AllIndices() const;
    /// Vertex arrays and sub-meshes are consistent (sizes, index range). Debug aid for loaders.
    bool Validate(std::string* error = nullptr) const;

  private:
    Bounds m_bounds;
    uint64_t m_version = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine

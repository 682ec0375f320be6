#pragma once
// Cuts a triangle mesh by a plane into two hulls. Pure geometry: no scene objects, no GPU.
//
// The upper hull is the part on the positive side of the plane (where the normal points), the lower hull the
// rest. Each hull keeps the input's sub-meshes in order (some may come out empty, so materials still map by
// index) and, with `addCap`, gets one more sub-mesh at the end holding the cut faces. Cap normals face away
// from their half: +plane normal on the lower hull, -plane normal on the upper. A closed input gives closed
// hulls (by position: cap and side vertices on the cut share positions bit for bit, not indices, since their
// normals and UVs differ).
//
// Attributes are interpolated along cut edges; normals, UVs and colours are present in the output exactly
// when present in the input. Vertices within a small tolerance of the plane count as lying on it, so cuts
// through existing vertices do not make slivers. The cap keeps every point where the cut crosses an edge,
// also where several lie in a row across a flat face, yet has no triangle with its three corners in a row,
// so cut after cut the halves gather no flat or overlapping cap triangles.
#include <memory>
#include <optional>
#include <span>

#include "engine/mesh/Mesh.h"

namespace engine {

namespace detail {
struct SlicerScratch;
}

struct SliceOptions {
    /// Fill the cut faces (one extra sub-mesh per hull). Without it the hulls are open along the cut.
    bool addCap = true;
    /// UV rectangle the cut face's planar mapping fills; the cut's outline is fitted in with its aspect kept.
    Rect crossSectionUV{0, 0, 1, 1};
    /// Vertex colour of the cap, used when the input has colours.
    Color capColor = Color::White();
};

struct SliceResult {
    Mesh upper;  // positive side of the plane
    Mesh lower;  // negative side
};

/// Reusable cutter: it keeps its scratch buffers between calls, so steady use does not allocate per triangle.
/// One instance per thread.
class Slicer {
  public:
    Slicer();
    ~Slicer();
    Slicer(Slicer&&) noexcept;
    Slicer& operator=(Slicer&&) noexcept;

    /// None when the plane leaves all triangles on one side (it misses or only touches the mesh) or when the
    /// input is invalid (logged).
    std::optional<SliceResult> Slice(const Mesh& mesh, const Plane& plane, const SliceOptions& options = {});

    /// Cuts a deformed (skinned) mesh in its current pose: `positions` and `normals` replace the mesh's own
    /// (one per vertex; with `normals` empty the mesh's own normals are kept), UVs, colours and sub-meshes
    /// come from `mesh`. The hulls are plain meshes in the pose's space.
    std::optional<SliceResult> SlicePosed(const Mesh& mesh, std::span<const Vec3> positions,
                                          std::span<const Vec3> normals, const Plane& plane,
                                          const SliceOptions& options = {});

    /// Same as SlicePosed but writes into caller-owned meshes, reusing their storage. Returns false (hulls
    /// emptied) when there is no cut. `upper` and `lower` must be two meshes other than `mesh`.
    bool SliceInto(const Mesh& mesh, std::span<const Vec3> positions, std::span<const Vec3> normals,
                   const Plane& plane, const SliceOptions& options, Mesh& upper, Mesh& lower);

  private:
    std::unique_ptr<detail::SlicerScratch> m_scratch;
};

/// Convenience wrappers over a per-thread Slicer.
std::optional<SliceResult> SliceMesh(const Mesh& mesh, const Plane& plane, const SliceOptions& options = {});
std::optional<SliceResult> SlicePosedMesh(const Mesh& mesh, std::span<const Vec3> positions,
                                          std::span<const Vec3> normals, const Plane& plane,
                                          const SliceOptions& options = {});

}  // namespace engine

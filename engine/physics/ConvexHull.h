#pragma once
// Convex hull of a point cloud (quickhull), with the volume and centroid of the solid it encloses.
// Mesh colliders use it to put a body's centre of mass at the hull's centre.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct ConvexHull {
    std::vector<Vec3> vertices;       ///< hull corners, a subset of the input points
    std::vector<uint32_t> triangles;  ///< three indices per face; cross(b - a, c - a) points outward
    float volume = 0;
    /// Centroid of the enclosed solid; for a flat hull (fewer than four points off one plane) the centre of
    /// the points' bounding box.
    Vec3 centroid{0};
    bool flat = false;
    /// Built straight from a closed convex mesh: `vertices` and `triangles` are the mesh's own, duplicates
    /// included, so shared edges may appear under different indices.
    bool fromMesh = false;

    /// Edges of the faces, each once, as index pairs (for wire-frames). Empty for a flat hull.
    std::vector<uint32_t> Edges() const;
};

namespace detail {
struct ConvexHullScratch;
}

/// Builds hulls, keeping its working memory between calls. One per thread.
class ConvexHullBuilder {
  public:
    ConvexHullBuilder();
    ~ConvexHullBuilder();
    ConvexHullBuilder(const ConvexHullBuilder&) = delete;
    ConvexHullBuilder& operator=(const ConvexHullBuilder&) = delete;

    /// Builds the hull of `count` points into `out` (its storage is reused). Points closer than a small,
    /// size-relative tolerance to a face are treated as lying on it. Returns false only for an empty or
    /// non-finite input; degenerate input (one point, a line, a plane) gives a flat hull of those points.
    /// Cost: O(n log n) typical.
    bool Build(const Vec3* points, size_t count, ConvexHull& out);
    /// The hull of a triangle mesh's points. A closed mesh that is already convex (every point behind every
    /// face, as the slicer makes from convex shapes) is its own hull: that takes O(triangles x points) simple
    /// arithmetic instead of the general build, which runs otherwise.
    bool BuildFromMesh(const Vec3* points, size_t count, const uint32_t* indices, size_t indexCount,
                       ConvexHull& out);

  private:
    bool ClosedConvexMesh(const Vec3* points, size_t count, const uint32_t* indices, size_t indexCount,
                          ConvexHull& out);
    std::unique_ptr<detail::ConvexHullScratch> m_scratch;
};

/// The same through a per-thread builder.
bool BuildConvexHull(const Vec3* points, size_t count, ConvexHull& out);

}  // namespace engine

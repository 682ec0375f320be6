#pragma once
// Convex hull of a point cloud (quickhull), with the volume and centroid of the solid it encloses.
// Mesh colliders use it to put a body's centre of mass at the hull's centre.
#include <cstdint>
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

    /// Edges of the faces, each once, as index pairs (for wire-frames).
    std::vector<uint32_t> Edges() const;
};

/// Builds the hull of `count` points into `out` (its storage is reused). Points closer than a small,
/// size-relative tolerance to a face are treated as lying on it. Returns false only for an empty or
/// non-finite input; degenerate input (one point, a line, a plane) gives a flat hull of those points.
/// Cost: O(n log n) typical; 64 points take a few microseconds.
bool BuildConvexHull(const Vec3* points, size_t count, ConvexHull& out);

}  // namespace engine

#pragma once
// Slow but sturdy convex hull, used only when our quickhull meets a numerical tangle. Fills `out` with the
// hull's vertices, outward-wound triangles, volume and centroid. Main thread or any one thread per call.
#include <cstddef>

#include "engine/physics/ConvexHull.h"

namespace engine::physics_detail {

void SturdyHull(const Vec3* points, size_t count, ConvexHull& out);

}  // namespace engine::physics_detail

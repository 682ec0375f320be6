#pragma once
// The arithmetic of the slicing practice, kept apart from its components so it can be checked on its own:
// volumes of closed meshes, the share of an object cut off, and experience levels.
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/mesh/Mesh.h"

namespace game {

/// Volume enclosed by a closed mesh, by the divergence theorem: the sum over its triangles of the signed
/// volume of the tetrahedron each makes with the origin. Positions are scaled per axis by `scale` first.
/// Outward-wound triangles give a positive volume; an open mesh gives a meaningless one. Linear in the
/// triangle count.
double MeshVolume(const engine::Mesh& mesh, engine::Vec3 scale = engine::Vec3(1));

/// Percentage (0..100) of `originalVolume` no longer in `remainingVolume`. 0 for an original of 0 or less.
float CutOffPercent(double originalVolume, double remainingVolume);

/// Experience level reached with `experience` points at `perLevel` points a level, from level 1, and the
/// fill of the bar towards the next level (0..1). A `perLevel` of 0 or less keeps level 1 and an empty bar.
struct PracticeLevel {
    int64_t level = 1;
    float progress = 0;
    static PracticeLevel Of(int64_t experience, int64_t perLevel);
};

/// Experience a run earns: the stage percentages summed, times `perPercent`, rounded; never negative.
int64_t PracticeExperience(float percentSum, float perPercent);

/// `experience` + `gained` without overflow, and never below 0.
int64_t AddExperience(int64_t experience, int64_t gained);

}  // namespace game

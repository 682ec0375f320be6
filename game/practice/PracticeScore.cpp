/*
 * Measures how much of an object was cut away and turns a run's percentages into experience and
 * levels. The functions keep no state, so each result depends on the arguments alone. An original
 * volume, experience total or level size of zero or less gets a fixed answer rather than an error.
 */
#include "game/practice/PracticeScore.h"

#include <cmath>
#include <limits>

namespace game {

double MeshVolume(const engine::Mesh& mesh, engine::Vec3 scale) {
    const auto& p = mesh.positions;
    double sum = 0;
    for (const engine::SubMesh& sub : mesh.subMeshes) {
        const auto& idx = sub.indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // A triangle with an index past the positions is left out of the sum.
            if (idx[i] >= p.size() || idx[i + 1] >= p.size() || idx[i + 2] >= p.size()) continue;
            glm::dvec3 a = glm::dvec3(p[idx[i]] * scale), b = glm::dvec3(p[idx[i + 1]] * scale),
                       c = glm::dvec3(p[idx[i + 2]] * scale);
            sum += glm::dot(a, glm::cross(b, c));
        }
    }
    // A closed mesh is wound one way throughout; which way decides only the sign.
    return std::abs(sum) / 6.0;
}

float CutOffPercent(double originalVolume, double remainingVolume) {
    // Written as a negation so that NaN ends here too.
    if (!(originalVolume > 0)) return 0;
    double share = 1.0 - remainingVolume / originalVolume;
    return static_cast<float>(std::clamp(share, 0.0, 1.0) * 100.0);
}

PracticeLevel PracticeLevel::Of(int64_t experience, int64_t perLevel) {
    PracticeLevel l;
    if (perLevel <= 0 || experience <= 0) return l;
    // With perLevel 100, 250 points give level 1 + 2 = 3 and progress 50 / 100 = 0.5.
    l.level = 1 + experience / perLevel;
    l.progress = static_cast<float>(experience % perLevel) / static_cast<float>(perLevel);
    return l;
}

int64_t PracticeExperience(float percentSum, float perPercent) {
    double xp = static_cast<double>(percentSum) * static_cast<double>(perPercent);
    if (!(xp > 0)) return 0;
    // As a double the int64 maximum rounds up to 2^63, which int64_t cannot hold, so equality has
    // to saturate as well.
    if (xp >= static_cast<double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::llround(xp));
}

int64_t AddExperience(int64_t experience, int64_t gained) {
    experience = std::max<int64_t>(experience, 0);
    if (gained <= 0) return experience;
    // Subtracting from the maximum tests for overflow without causing it.
    if (experience > std::numeric_limits<int64_t>::max() - gained) return std::numeric_limits<int64_t>::max();
    return experience + gained;
}

}  // namespace game

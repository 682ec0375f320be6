// The hull by Bullet's convex hull computer, oriented and measured like our own hulls.
#include "engine/physics/detail/SturdyHull.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

namespace engine::physics_detail {

// Needs at least one point, because the first is read for its address. The two trailing zeros turn
// off Bullet's shrinking.
void SturdyHull(const Vec3* points, size_t count, ConvexHull& out) {
    btConvexHullComputer computer;
    computer.compute(&points[0].x, sizeof(Vec3), static_cast<int>(count), 0, 0);
    out.vertices.clear();
    out.triangles.clear();
    for (int i = 0; i < computer.vertices.size(); ++i) {
        const btVector3& v = computer.vertices[i];
        out.vertices.emplace_back(v.x(), v.y(), v.z());
    }
    for (int f = 0; f < computer.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        uint32_t a = static_cast<uint32_t>(first->getSourceVertex());
        // Fans the face out from its first corner, stopping at the edge that leads back there.
        // Corners 0, 1, 2, 3 give (0, 1, 2) and (0, 2, 3).
        while (e->getNextEdgeOfFace() != first) {
            uint32_t b = static_cast<uint32_t>(e->getSourceVertex());
            uint32_t c = static_cast<uint32_t>(e->getTargetVertex());
            out.triangles.insert(out.triangles.end(), {a, b, c});
            e = e->getNextEdgeOfFace();
        }
    }
    // Orient every face away from the vertex mean, whatever the source winding was.
    Vec3 mean(0);
    for (Vec3 v : out.vertices) mean += v;
    if (!out.vertices.empty()) mean /= static_cast<float>(out.vertices.size());
    double volume = 0;
    glm::dvec3 weighted(0);
    for (size_t t = 0; t + 2 < out.triangles.size(); t += 3) {
        Vec3 a = out.vertices[out.triangles[t]], b = out.vertices[out.triangles[t + 1]],
             c = out.vertices[out.triangles[t + 2]];
        // Signed volume of the tetrahedron from the mean to this face. The mean lies inside a
        // convex hull, so a negative value means the face winds inward, and swapping two corners
        // turns it.
        double v = glm::dot(a - mean, glm::cross(b - mean, c - mean)) / 6.0;
        if (v < 0) {
            std::swap(out.triangles[t + 1], out.triangles[t + 2]);
            v = -v;
        }
        volume += v;
        // A tetrahedron's centroid is the average of its four corners, weighted here by its
        // volume.
        weighted += v * glm::dvec3(mean + a + b + c) * 0.25;
    }
    out.volume = static_cast<float>(volume);
    // A flat or empty hull has no volume to divide by.
    out.centroid = volume > 0 ? Vec3(weighted / volume) : mean;
}

}  // namespace engine::physics_detail

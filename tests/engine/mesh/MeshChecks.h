#pragma once
// Geometry checks shared by the mesh tests.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "engine/mesh/Mesh.h"

namespace meshtest {

/// Enclosed volume by the divergence theorem; positive when faces point outward.
inline double SignedVolume(const engine::Mesh& m) {
    double v = 0;
    for (auto& s : m.subMeshes)
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            glm::dvec3 a(m.positions[s.indices[i]]), b(m.positions[s.indices[i + 1]]),
                c(m.positions[s.indices[i + 2]]);
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    return v;
}

/// Directed edges, between vertices welded by exact position, that are not matched by exactly one reverse
/// edge. Zero for a closed, consistently wound surface. Exact welding is deliberate: primitives repeat seam
/// positions bit for bit and the slicer keeps cut positions identical on both sides of the cut, and a
/// tolerance would merge the close but distinct points a cut near a vertex makes.
inline int UnmatchedEdges(const engine::Mesh& m) {
    using Key = std::tuple<uint32_t, uint32_t, uint32_t>;
    auto bits = [](float f) {
        f += 0.0f;  // -0 and +0 are one point
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    std::vector<Key> keys;
    for (auto& p : m.positions) keys.emplace_back(bits(p.x), bits(p.y), bits(p.z));
    std::vector<Key> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    auto id = [&](uint32_t v) {
        return int(std::lower_bound(sorted.begin(), sorted.end(), keys[v]) - sorted.begin());
    };
    std::vector<std::pair<int, int>> edges;
    for (auto& s : m.subMeshes)
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            int v[3] = {id(s.indices[i]), id(s.indices[i + 1]), id(s.indices[i + 2])};
            for (int e = 0; e < 3; ++e)
                if (v[e] != v[(e + 1) % 3]) edges.emplace_back(v[e], v[(e + 1) % 3]);
        }
    std::sort(edges.begin(), edges.end());
    auto count = [&](std::pair<int, int> e) {
        auto r = std::equal_range(edges.begin(), edges.end(), e);
        return r.second - r.first;
    };
    int bad = 0;
    for (auto& e : edges)
        if (count(e) != 1 || count({e.second, e.first}) != 1) ++bad;
    return bad;
}

/// Share of the last sub-mesh's area whose winding faces against `normal`. With a closed hull, zero means
/// the cap covers its outline exactly once (no folds, no overlaps); rounding leaves slivers near 1e-8.
inline double FlippedCapShare(const engine::Mesh& m, engine::Vec3 normal) {
    double against = 0, total = 0;
    auto& cap = m.subMeshes.back().indices;
    for (size_t i = 0; i + 2 < cap.size(); i += 3) {
        glm::dvec3 a(m.positions[cap[i]]), b(m.positions[cap[i + 1]]), c(m.positions[cap[i + 2]]);
        double f = glm::dot(glm::cross(b - a, c - a), glm::dvec3(normal));
        total += std::abs(f);
        if (f < 0) against -= f;
    }
    return total > 0 ? against / total : 0.0;
}

}  // namespace meshtest

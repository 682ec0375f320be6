#pragma once
// Geometry checks shared by the mesh tests.
#include <algorithm>
#include <cmath>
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

/// Directed edges, by position welded to a 1e-5 grid, that are not matched by exactly one reverse edge.
/// Zero for a closed, consistently wound surface.
inline int UnmatchedEdges(const engine::Mesh& m) {
    using Key = std::tuple<long, long, long>;
    std::vector<Key> keys;
    for (auto& p : m.positions)
        keys.emplace_back(std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5));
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

}  // namespace meshtest

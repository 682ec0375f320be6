#pragma once
// Geometry checks shared by the mesh tests.
#include <cmath>
#include <map>
#include <tuple>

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
    std::map<Key, int> ids;
    auto id = [&](engine::Vec3 p) {
        Key k{std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5)};
        return ids.emplace(k, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (auto& s : m.subMeshes)
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            int v[3] = {id(m.positions[s.indices[i]]), id(m.positions[s.indices[i + 1]]),
                        id(m.positions[s.indices[i + 2]])};
            for (int e = 0; e < 3; ++e)
                if (v[e] != v[(e + 1) % 3]) edges[{v[e], v[(e + 1) % 3]}]++;
        }
    int bad = 0;
    for (auto& [e, n] : edges) {
        auto rev = edges.find({e.second, e.first});
        if (n != 1 || rev == edges.end() || rev->second != 1) ++bad;
    }
    return bad;
}

}  // namespace meshtest

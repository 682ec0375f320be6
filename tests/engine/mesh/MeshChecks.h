#pragma once
// Geometry checks shared by the mesh tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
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

using Tri = std::array<glm::dvec3, 3>;

/// Whether two triangles share any point (touching counts), by separating axes: two convex solids are apart
/// exactly when their projections on one of these axes are: both normals, the cross products of an edge of
/// each, and (for triangles in one plane) each edge's normal within its triangle's plane. Degenerate
/// triangles give false: look for them with ZeroAreaCount.
inline bool TrianglesIntersect(const Tri& a, const Tri& b) {
    glm::dvec3 na = glm::cross(a[1] - a[0], a[2] - a[0]), nb = glm::cross(b[1] - b[0], b[2] - b[0]);
    if (glm::dot(na, na) == 0 || glm::dot(nb, nb) == 0) return false;
    auto apart = [&](glm::dvec3 axis) {
        if (glm::dot(axis, axis) < 1e-30) return false;
        double aLo = std::numeric_limits<double>::infinity(), aHi = -aLo, bLo = aLo, bHi = -aLo;
        for (int i = 0; i < 3; ++i) {
            double s = glm::dot(axis, a[i]), t = glm::dot(axis, b[i]);
            aLo = std::min(aLo, s), aHi = std::max(aHi, s), bLo = std::min(bLo, t), bHi = std::max(bHi, t);
        }
        return aHi < bLo || bHi < aLo;
    };
    if (apart(na) || apart(nb)) return false;
    for (int i = 0; i < 3; ++i) {
        glm::dvec3 ea = a[(i + 1) % 3] - a[i], eb = b[(i + 1) % 3] - b[i];
        if (apart(glm::cross(na, ea)) || apart(glm::cross(nb, eb))) return false;
        for (int j = 0; j < 3; ++j)
            if (apart(glm::cross(ea, b[(j + 1) % 3] - b[j]))) return false;
    }
    return true;
}

/// Largest distance of a vertex from the origin, the scale that float rounding of positions works at.
inline double PositionScale(const engine::Mesh& m) {
    double s = 0;
    for (auto& p : m.positions) s = std::max(s, double(glm::length(p)));
    return s;
}

/// Triangles whose height (twice the area over the longest side) is below `relative` times the mesh's
/// position scale: three corners in a row, within rounding.
inline int ZeroAreaCount(const engine::Mesh& m, double relative = 1e-7) {
    double limit = relative * PositionScale(m);
    int bad = 0;
    for (auto& s : m.subMeshes)
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            glm::dvec3 a(m.positions[s.indices[i]]), b(m.positions[s.indices[i + 1]]),
                c(m.positions[s.indices[i + 2]]);
            double longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
            if (longest == 0 || glm::length(glm::cross(b - a, c - a)) / longest <= limit) ++bad;
        }
    return bad;
}

/// Pairs of triangles that share no corner position yet intersect or touch: zero for a surface that does not
/// pass through itself. Each pair found is described in `first` (the first one only).
inline int IntersectingPairs(const engine::Mesh& m, std::string* first = nullptr) {
    std::vector<Tri> tris;
    std::vector<std::pair<glm::dvec3, glm::dvec3>> boxes;
    for (auto& s : m.subMeshes)
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            Tri t{glm::dvec3(m.positions[s.indices[i]]), glm::dvec3(m.positions[s.indices[i + 1]]),
                  glm::dvec3(m.positions[s.indices[i + 2]])};
            tris.push_back(t);
            boxes.emplace_back(glm::min(glm::min(t[0], t[1]), t[2]), glm::max(glm::max(t[0], t[1]), t[2]));
        }
    int pairs = 0;
    for (size_t i = 0; i < tris.size(); ++i)
        for (size_t j = i + 1; j < tris.size(); ++j) {
            if (glm::any(glm::lessThan(boxes[i].second, boxes[j].first)) ||
                glm::any(glm::lessThan(boxes[j].second, boxes[i].first)))
                continue;
            bool shared = false;
            for (auto& p : tris[i])
                for (auto& q : tris[j]) shared |= p == q;
            if (shared || !TrianglesIntersect(tris[i], tris[j])) continue;
            if (first && pairs == 0) *first = "triangles " + std::to_string(i) + " and " + std::to_string(j);
            ++pairs;
        }
    return pairs;
}

}  // namespace meshtest

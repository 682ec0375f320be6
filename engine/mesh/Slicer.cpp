#include "engine/mesh/Slicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr uint32_t kNone = 0xffffffffu;

/// Open-addressing map from a key to a small index. Storage is kept between cuts so a warm slicer does not
/// allocate; Reset() clears only the slots in use.
template <class Key, class Hash>
class FlatIndexMap {
  public:
    void Reset(size_t expected) {
        size_t cap = 64;
        while (cap < expected * 2) cap <<= 1;
        Resize(cap);
        m_count = 0;
    }

    /// The value stored for `key`, or `value` after inserting it; `inserted` tells which.
    uint32_t FindOrInsert(const Key& key, uint32_t value, bool& inserted) {
        if ((m_count + 1) * 2 > m_mask + 1) Grow();
        size_t i = Hash{}(key)&m_mask;
        while (m_vals[i] != kNone) {
            if (m_keys[i] == key) {
                inserted = false;
                return m_vals[i];
            }
            i = (i + 1) & m_mask;
        }
        m_keys[i] = key;
        m_vals[i] = value;
        ++m_count;
        inserted = true;
        return value;
    }

  private:
    void Resize(size_t cap) {
        if (m_keys.size() < cap) {
            m_keys.resize(cap);
            m_vals.resize(cap);
        }
        m_mask = cap - 1;
        std::fill(m_vals.begin(), m_vals.begin() + ptrdiff_t(cap), kNone);
    }
    void Grow() {
        size_t cap = (m_mask + 1) * 2;
        m_oldKeys.assign(m_keys.begin(), m_keys.begin() + ptrdiff_t(m_mask + 1));
        m_oldVals.assign(m_vals.begin(), m_vals.begin() + ptrdiff_t(m_mask + 1));
        Resize(cap);
        for (size_t j = 0; j < m_oldVals.size(); ++j) {
            if (m_oldVals[j] == kNone) continue;
            size_t i = Hash{}(m_oldKeys[j]) & m_mask;
            while (m_vals[i] != kNone) i = (i + 1) & m_mask;
            m_keys[i] = m_oldKeys[j];
            m_vals[i] = m_oldVals[j];
        }
    }

    std::vector<Key> m_keys, m_oldKeys;
    std::vector<uint32_t> m_vals, m_oldVals;
    size_t m_mask = 0;
    size_t m_count = 0;
};

struct EdgeHash {
    size_t operator()(uint64_t k) const { return size_t((k * 0x9E3779B97F4A7C15ull) >> 20); }
};

/// A position by its bits: cut points are computed the same way from the same edge, so vertices split along
/// a UV seam land on identical bits and weld exactly.
struct PosKey {
    uint32_t x, y, z;
    bool operator==(const PosKey&) const = default;
};
struct PosHash {
    size_t operator()(const PosKey& k) const {
        uint64_t h = (uint64_t(k.x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full) ^
                     (uint64_t(k.z) * 0x165667B19E3779F9ull);
        return size_t(h ^ (h >> 29));
    }
};

// Per-triangle output goes through raw cursors into buffers sized for the worst case.
inline void Put(uint32_t*& p, uint32_t a, uint32_t b, uint32_t c) {
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p += 3;
}

inline void Push(std::vector<uint32_t>& v, uint32_t a, uint32_t b, uint32_t c) {
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}
inline void Push(std::vector<uint32_t>& v, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                 uint32_t f) {
    Push(v, a, b, c);
    Push(v, d, e, f);
}

PosKey KeyOf(Vec3 p) {
    PosKey k;
    p += Vec3(0.0f);  // -0 and +0 are the same point
    std::memcpy(&k.x, &p.x, 4);
    std::memcpy(&k.y, &p.y, 4);
    std::memcpy(&k.z, &p.z, 4);
    return k;
}

struct Edge {
    uint32_t from, to;
};

struct Node {
    double x, y;
    uint32_t id;  // weld id
    uint32_t prev, next;
    bool removed;
};

double Orient(const Node& a, const Node& b, const Node& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool SamePlace(const Node& a, const Node& b) {
    return a.x == b.x && a.y == b.y;
}

/// Inside or on the border, either winding.
bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    double d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    double d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    double d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}

/// Ear clipping of counter-clockwise outlines with clockwise holes, the holes first bridged into the outline.
/// Vertices on the outline are never dropped, even collinear ones, so the cap meets every side edge.
class Triangulator {
  public:
    std::vector<Node> nodes;

    uint32_t AddRing(const uint32_t* ids, size_t n, const std::vector<glm::dvec2>& pts) {
        uint32_t first = uint32_t(nodes.size());
        for (size_t k = 0; k < n; ++k) {
            uint32_t i = first + uint32_t(k);
            nodes.push_back({pts[ids[k]].x, pts[ids[k]].y, ids[k], k == 0 ? first + uint32_t(n - 1) : i - 1,
                             k + 1 == n ? first : i + 1, false});
        }
        return first;
    }

    /// Merges a hole ring (given by its rightmost node) into the outline that starts at `outer`.
    bool Bridge(uint32_t outer, uint32_t hole) {
        uint32_t target = FindBridge(outer, hole);
        if (target == kNone) return false;
        uint32_t t2 = uint32_t(nodes.size());
        nodes.push_back(nodes[target]);
        uint32_t h2 = t2 + 1;
        nodes.push_back(nodes[hole]);
        uint32_t tNext = nodes[target].next, hPrev = nodes[hole].prev;
        // outline ... target -> hole -> (around the hole) -> hole copy -> target copy -> rest of outline
        nodes[target].next = hole;
        nodes[hole].prev = target;
        nodes[hPrev].next = h2;
        nodes[h2].prev = hPrev;
        nodes[h2].next = t2;
        nodes[t2].prev = h2;
        nodes[t2].next = tNext;
        nodes[tNext].prev = t2;
        return true;
    }

    /// Appends triangles (weld ids, counter-clockwise) of the ring through `start` with `count` nodes.
    /// `tolerance` is the height, in plane units, under which a corner counts as lying on the line through
    /// its neighbours. Cut outlines are full of such corners (wherever the cut crosses an edge inside a flat
    /// face, such as a quad's diagonal); they must stay in the ring so the cap meets the side edges there,
    /// but they are never clipped as ears and they block any ear whose diagonal runs through them, so no
    /// triangle has three corners in a row.
    void Clip(uint32_t start, size_t count, double tolerance, std::vector<uint32_t>& out) {
        // Only reflex or straight corners can lie inside an ear or on its diagonal (a corner reaching the
        // diagonal from outside is the tip of a notch, hence reflex), and clipping never turns a convex
        // corner back, so the candidates are gathered once: convex outlines clip in linear time.
        m_tol = tolerance;
        m_reflex.clear();
        uint32_t p = start;
        do {
            nodes[p].removed = false;
            if (!Convex(p, tolerance)) m_reflex.push_back(p);
            p = nodes[p].next;
        } while (p != start);

        uint32_t ear = start, stop = start;
        while (count > 3) {
            if (IsEar(ear, m_tol)) {
                uint32_t next = Emit(ear, out);
                --count;
                ear = stop = next;
                continue;
            }
            ear = nodes[ear].next;
            if (ear == stop) {
                // A full round without a clean ear: the outline is degenerate within the tolerance (a pinch,
                // near-duplicate points). Take the fullest corner that is an ear at all, and failing that the
                // most convex corner, so the loop always ends.
                uint32_t best = kNone, convex = ear;
                double bestArea = 0, convexArea = -std::numeric_limits<double>::infinity();
                p = ear;
                do {
                    double a = Orient(nodes[nodes[p].prev], nodes[p], nodes[nodes[p].next]);
                    if (a > convexArea) convexArea = a, convex = p;
                    if (a > bestArea && IsEar(p, 0.0)) bestArea = a, best = p;
                    p = nodes[p].next;
                } while (p != ear);
                ear = stop = Emit(best != kNone ? best : convex, out);
                --count;
            }
        }
        if (count == 3) Emit(ear, out);
    }

  private:
    uint32_t Emit(uint32_t ear, std::vector<uint32_t>& out) {
        Node& n = nodes[ear];
        Push(out, nodes[n.prev].id, n.id, nodes[n.next].id);
        nodes[n.prev].next = n.next;
        nodes[n.next].prev = n.prev;
        n.removed = true;
        return n.next;
    }

    /// Whether `b` stands more than `tolerance` to the left of the line from its previous to its next node.
    bool Convex(uint32_t bi, double tolerance) const {
        const Node& b = nodes[bi];
        const Node& a = nodes[b.prev];
        const Node& c = nodes[b.next];
        double o = Orient(a, b, c);
        if (o <= 0) return false;
        double dx = c.x - a.x, dy = c.y - a.y;
        return o * o > tolerance * tolerance * (dx * dx + dy * dy);
    }

    bool IsEar(uint32_t bi, double tolerance) {
        if (!Convex(bi, tolerance)) return false;
        const Node& b = nodes[bi];
        const Node& a = nodes[b.prev];
        const Node& c = nodes[b.next];
        // A candidate this close to the diagonal, even just outside it, would leave a flat triangle behind.
        double diagonalSlack = -tolerance * std::hypot(c.x - a.x, c.y - a.y);
        double minX = std::min({a.x, b.x, c.x}) - tolerance, maxX = std::max({a.x, b.x, c.x}) + tolerance;
        double minY = std::min({a.y, b.y, c.y}) - tolerance, maxY = std::max({a.y, b.y, c.y}) + tolerance;
        for (size_t k = 0; k < m_reflex.size();) {
            uint32_t pi = m_reflex[k];
            const Node& p = nodes[pi];
            if (p.removed || Convex(pi, m_tol)) {
                m_reflex[k] = m_reflex.back();  // clipped or turned convex: never a candidate again
                m_reflex.pop_back();
                continue;
            }
            ++k;
            if (pi == bi || pi == b.prev || pi == b.next) continue;
            if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) continue;
            // A second node at a corner (a pinch where two loops touch, or a bridge end) blocks the ear only
            // when one of its edges leaves that corner into the triangle.
            if (SamePlace(p, a)) {
                if (EntersCorner(p, a, b, c)) return false;
                continue;
            }
            if (SamePlace(p, b)) {
                if (EntersCorner(p, b, c, a)) return false;
                continue;
            }
            if (SamePlace(p, c)) {
                if (EntersCorner(p, c, a, b)) return false;
                continue;
            }
            if (Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= diagonalSlack)
                return false;
        }
        return true;
    }

    /// Whether an edge of `p`, which sits on the triangle's corner `x` (then y, z counter-clockwise), points
    /// strictly into the triangle.
    bool EntersCorner(const Node& p, const Node& x, const Node& y, const Node& z) const {
        for (const Node* q : {&nodes[p.next], &nodes[p.prev]})
            if (Orient(x, y, *q) > 0 && Orient(x, z, *q) < 0) return true;
        return false;
    }

    /// Whether the diagonal from node a towards point b starts inside the polygon.
    bool LocallyInside(uint32_t ai, const Node& b) const {
        const Node& a = nodes[ai];
        const Node& prev = nodes[a.prev];
        const Node& next = nodes[a.next];
        bool leftOfIn = Orient(prev, a, b) >= 0, leftOfOut = Orient(a, next, b) >= 0;
        return Orient(prev, a, next) >= 0 ? (leftOfIn && leftOfOut) : (leftOfIn || leftOfOut);
    }

    /// A node of the outline visible from the hole's rightmost node: cast a ray towards +x, take the nearest
    /// edge hit, then prefer any outline vertex inside the triangle so spanned that lies closest to the ray.
    uint32_t FindBridge(uint32_t outer, uint32_t holeIndex) const {
        const Node& h = nodes[holeIndex];
        double hx = h.x, hy = h.y, qx = std::numeric_limits<double>::infinity();
        uint32_t m = kNone;
        uint32_t p = outer;
        do {
            const Node& a = nodes[p];
            const Node& b = nodes[a.next];
            // Counter-clockwise outline: the edges to the right of an inner point run upwards.
            if (a.y <= hy && hy <= b.y && a.y < b.y) {
                double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x >= hx && x < qx) {
                    qx = x;
                    m = a.x > b.x ? p : a.next;
                    if (x == a.x && hy == a.y) m = p;
                    if (x == b.x && hy == b.y) m = a.next;
                }
            }
            p = a.next;
        } while (p != outer);
        if (m == kNone) {
            // Not enclosed after all (numerical trouble): bridge to the nearest outline vertex.
            double best = std::numeric_limits<double>::infinity();
            p = outer;
            do {
                double d = (nodes[p].x - hx) * (nodes[p].x - hx) + (nodes[p].y - hy) * (nodes[p].y - hy);
                if (d < best) best = d, m = p;
                p = nodes[p].next;
            } while (p != outer);
            return m;
        }
        if (qx == hx) return m;

        double mx = nodes[m].x, my = nodes[m].y, tanMin = std::numeric_limits<double>::infinity();
        uint32_t stop = m;
        p = m;
        do {
            const Node& n = nodes[p];
            if (hx <= n.x && n.x <= mx && hx != n.x && InTriangle(hx, hy, qx, hy, mx, my, n.x, n.y)) {
                double tan = std::abs(hy - n.y) / (n.x - hx);
                if (LocallyInside(p, h) && (tan < tanMin || (tan == tanMin && n.x > nodes[m].x))) {
                    m = p;
                    tanMin = tan;
                }
            }
            p = n.next;
        } while (p != stop);
        // Earlier bridges leave two nodes at one place: take the one whose corner opens towards the hole.
        if (!LocallyInside(m, h)) {
            p = outer;
            do {
                if (p != m && SamePlace(nodes[p], nodes[m]) && LocallyInside(p, h)) return p;
                p = nodes[p].next;
            } while (p != outer);
        }
        return m;
    }

    std::vector<uint32_t> m_reflex;  // ring nodes that may block an ear
    double m_tol = 0;
};

struct LoopRef {
    uint32_t offset, count;
    double area;
    bool closed;
};

void ResetHull(Mesh& hull, const std::string& name, size_t subMeshes) {
    hull.name = name;
    hull.positions.clear();
    hull.normals.clear();
    hull.uvs.clear();
    hull.colors.clear();
    hull.subMeshes.resize(subMeshes);
    for (auto& s : hull.subMeshes) s.indices.clear();
}

}  // namespace

struct detail::SlicerScratch {
    std::vector<float> dist;
    std::vector<int8_t> side;
    std::vector<uint32_t> lowerMap, upperMap;
    std::vector<uint32_t> upperBuf, lowerBuf;  // one sub-mesh's output triangles
    size_t expectedCuts = 64;

    FlatIndexMap<uint64_t, EdgeHash> cutMap;  // original edge -> cut index
    std::vector<uint32_t> cutLower, cutUpper, cutWeld;

    FlatIndexMap<PosKey, PosHash> weldMap;  // position -> weld id
    std::vector<Vec3> weldPos;
    std::vector<glm::dvec2> weld2D;

    std::vector<Edge> cutEdges;    // boundary of the lower hull inside cut triangles
    std::vector<Edge> planeEdges;  // original edges lying on the plane; may cancel in pairs
    std::vector<Edge> edges;
    std::vector<uint32_t> outStart, outEdge;
    std::vector<uint8_t> edgeUsed;

    std::vector<uint32_t> loopVerts;
    std::vector<LoopRef> loops;
    std::vector<uint32_t> outers, holes, holeOwner;
    struct HoleRing {
        double rightX;
        uint32_t rightNode, count;
    };
    std::vector<HoleRing> holeOrder;

    Triangulator tri;
    std::vector<uint32_t> capTris;  // weld ids, counter-clockwise seen from +normal
    std::vector<uint32_t> capMap, capVerts;
};

namespace {

/// One cut: inputs, the two hulls and the scratch buffers it fills.
class Cut {
  public:
    Cut(detail::SlicerScratch& s, const Mesh& mesh, std::span<const Vec3> positions,
        std::span<const Vec3> normals, Vec3 n, float d, const SliceOptions& options, Mesh& upper, Mesh& lower)
        : m_s(s),
          m_mesh(mesh),
          m_p(positions),
          m_n(normals),
          m_normal(n),
          m_d(d),
          m_options(options),
          m_upper(upper),
          m_lower(lower),
          m_hasN(!normals.empty()),
          m_hasUV(!mesh.uvs.empty()),
          m_hasC(!mesh.colors.empty()) {}

    /// False when all triangles end up on one side.
    bool Run(std::string& error) {
        switch (Classify()) {
            case Sides::Both:
                break;
            case Sides::One:
                return false;
            case Sides::NotFinite:
                error = "a vertex position is not finite";
                return false;
        }
        size_t subCount = m_mesh.subMeshes.size();
        ResetHull(m_upper, m_mesh.name + "_upper", subCount + (m_options.addCap ? 1 : 0));
        ResetHull(m_lower, m_mesh.name + "_lower", subCount + (m_options.addCap ? 1 : 0));
        size_t v = m_p.size();
        CopyVertices();
        // Sized from the previous cut: repeated cuts of similar meshes then never grow the tables.
        m_s.cutMap.Reset(m_s.expectedCuts);
        m_s.weldMap.Reset(m_s.expectedCuts);
        m_s.cutLower.clear();
        m_s.cutUpper.clear();
        m_s.cutWeld.clear();
        m_s.weldPos.clear();
        m_s.cutEdges.clear();
        m_s.planeEdges.clear();

        size_t upperTris = 0, lowerTris = 0;
        const int8_t* side = m_s.side.data();
        const uint32_t* upMap = m_s.upperMap.data();
        const uint32_t* loMap = m_s.lowerMap.data();
        for (size_t si = 0; si < subCount; ++si) {
            const auto& idx = m_mesh.subMeshes[si].indices;
            // A triangle leaves at most two triangles on either side.
            if (m_s.upperBuf.size() < idx.size() * 2) m_s.upperBuf.resize(idx.size() * 2);
            if (m_s.lowerBuf.size() < idx.size() * 2) m_s.lowerBuf.resize(idx.size() * 2);
            uint32_t* up = m_s.upperBuf.data();
            uint32_t* lo = m_s.lowerBuf.data();
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                uint32_t t[3] = {idx[i], idx[i + 1], idx[i + 2]};
                if (t[0] >= v || t[1] >= v || t[2] >= v) {
                    error = "an index is out of range";
                    return false;
                }
                int s0 = side[t[0]], s1 = side[t[1]], s2 = side[t[2]];
                // Most triangles lie wholly on one side, clear of the plane.
                if (s0 > 0 && s1 > 0 && s2 > 0) {
                    Put(up, upMap[t[0]], upMap[t[1]], upMap[t[2]]);
                } else if (s0 < 0 && s1 < 0 && s2 < 0) {
                    Put(lo, loMap[t[0]], loMap[t[1]], loMap[t[2]]);
                } else {
                    SplitTriangle(t, up, lo);
                }
            }
            m_upper.subMeshes[si].indices.assign(m_s.upperBuf.data(), up);
            m_lower.subMeshes[si].indices.assign(m_s.lowerBuf.data(), lo);
            upperTris += size_t(up - m_s.upperBuf.data());
            lowerTris += size_t(lo - m_s.lowerBuf.data());
        }
        m_s.expectedCuts = m_s.cutLower.size();
        if (upperTris == 0 || lowerTris == 0) return false;
        if (m_options.addCap) {
            BuildCap();
            EmitCap(m_lower, m_s.capTris, m_lower.subMeshes.back().indices, m_normal, false);
            EmitCap(m_upper, m_s.capTris, m_upper.subMeshes.back().indices, -m_normal, true);
        }
        m_upper.MarkChanged();
        m_lower.MarkChanged();
        return true;
    }

  private:
    /// Signed distances and sides, with vertices near the plane snapped onto it. False when one side is
    /// empty.
    enum class Sides { Both, One, NotFinite };
    Sides Classify() {
        size_t v = m_p.size();
        m_s.dist.resize(v);
        m_s.side.resize(v);
        float mn = std::numeric_limits<float>::infinity(), mx = -mn, sum = 0;
        for (size_t i = 0; i < v; ++i) {
            float dist = glm::dot(m_normal, m_p[i]) + m_d;
            m_s.dist[i] = dist;
            mn = std::min(mn, dist);
            mx = std::max(mx, dist);
            sum += dist;  // NaN or infinity anywhere shows up here
        }
        if (!std::isfinite(sum)) return Sides::NotFinite;
        if (!(mn <= mx)) return Sides::One;
        float eps = (mx - mn) * 2e-6f;
        bool above = false, below = false;
        for (size_t i = 0; i < v; ++i) {
            float dist = m_s.dist[i];
            int8_t s = dist > eps ? 1 : dist < -eps ? -1 : 0;
            m_s.side[i] = s;
            above |= s > 0;
            below |= s < 0;
        }
        return above && below ? Sides::Both : Sides::One;
    }

    uint32_t AddVertex(Mesh& h, Vec3 p, Vec3 n, Vec2 uv, Color c) {
        h.positions.push_back(p);
        if (m_hasN) h.normals.push_back(n);
        if (m_hasUV) h.uvs.push_back(uv);
        if (m_hasC) h.colors.push_back(c);
        return uint32_t(h.positions.size() - 1);
    }

    /// Every vertex goes, in order, to the hull(s) on its side; on-plane vertices to both. Copying them in
    /// one pass up front is cheaper than mapping them lazily per triangle, at the price of carrying over
    /// vertices no triangle uses (rare in real meshes).
    void CopyVertices() {
        size_t v = m_p.size();
        m_s.lowerMap.resize(v);
        m_s.upperMap.resize(v);
        uint32_t nu = 0, nl = 0;
        for (size_t i = 0; i < v; ++i) {
            int8_t s = m_s.side[i];
            m_s.upperMap[i] = s >= 0 ? nu++ : kNone;
            m_s.lowerMap[i] = s <= 0 ? nl++ : kNone;
        }
        CopyInto(m_upper, m_s.upperMap, nu);
        CopyInto(m_lower, m_s.lowerMap, nl);
    }

    void CopyInto(Mesh& h, const std::vector<uint32_t>& map, uint32_t count) {
        size_t reserve = count + count / 4 + 16;  // room for the cut vertices and the cap
        h.positions.reserve(reserve);
        h.positions.resize(count);
        if (m_hasN) h.normals.reserve(reserve), h.normals.resize(count);
        if (m_hasUV) h.uvs.reserve(reserve), h.uvs.resize(count);
        if (m_hasC) h.colors.reserve(reserve), h.colors.resize(count);
        Vec3* pos = h.positions.data();
        Vec3* nrm = h.normals.data();
        Vec2* uv = h.uvs.data();
        Color* col = h.colors.data();
        const uint32_t* m = map.data();
        for (size_t i = 0, v = m_p.size(); i < v; ++i) {
            uint32_t k = m[i];
            if (k == kNone) continue;
            pos[k] = m_p[i];
            if (m_hasN) nrm[k] = m_n[i];
            if (m_hasUV) uv[k] = m_mesh.uvs[i];
            if (m_hasC) col[k] = m_mesh.colors[i];
        }
    }

    uint32_t Lower(uint32_t v) const { return m_s.lowerMap[v]; }
    uint32_t Upper(uint32_t v) const { return m_s.upperMap[v]; }

    uint32_t Weld(Vec3 p) {
        bool inserted;
        uint32_t id = m_s.weldMap.FindOrInsert(KeyOf(p), uint32_t(m_s.weldPos.size()), inserted);
        if (inserted) m_s.weldPos.push_back(p);
        return id;
    }

    /// The cut point on the edge between vertices of opposite sides, made once per edge and shared by both
    /// triangles along it.
    uint32_t CutEdge(uint32_t a, uint32_t b) {
        uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
        bool inserted;
        uint32_t k = m_s.cutMap.FindOrInsert(key, uint32_t(m_s.cutLower.size()), inserted);
        if (!inserted) return k;
        // Always interpolate from the positive end so the result does not depend on the edge's direction.
        uint32_t p = m_s.side[a] > 0 ? a : b, q = p == a ? b : a;
        float t = m_s.dist[p] / (m_s.dist[p] - m_s.dist[q]);
        Vec3 pos = m_p[p] + (m_p[q] - m_p[p]) * t;
        Vec3 n = m_hasN ? SafeNormalize(m_n[p] + (m_n[q] - m_n[p]) * t) : Vec3(0);
        Vec2 uv = m_hasUV ? m_mesh.uvs[p] + (m_mesh.uvs[q] - m_mesh.uvs[p]) * t : Vec2(0);
        Color c;
        if (m_hasC) c = Color::FromVec4(glm::mix(m_mesh.colors[p].ToVec4(), m_mesh.colors[q].ToVec4(), t));
        m_s.cutLower.push_back(AddVertex(m_lower, pos, n, uv, c));
        m_s.cutUpper.push_back(AddVertex(m_upper, pos, n, uv, c));
        m_s.cutWeld.push_back(Weld(pos));
        return k;
    }

    void SplitTriangle(const uint32_t t[3], uint32_t*& up, uint32_t*& lo) {
        int s[3] = {m_s.side[t[0]], m_s.side[t[1]], m_s.side[t[2]]};
        int mn = std::min(std::min(s[0], s[1]), s[2]), mx = std::max(std::max(s[0], s[1]), s[2]);
        if (mn == 0 && mx == 0) {
            // Lying in the plane: it bounds the solid below when it faces along the normal.
            Vec3 face = glm::cross(m_p[t[1]] - m_p[t[0]], m_p[t[2]] - m_p[t[0]]);
            if (glm::dot(face, m_normal) > 0) {
                Put(lo, Lower(t[0]), Lower(t[1]), Lower(t[2]));
                for (int e = 0; e < 3; ++e) PlaneEdge(t[e], t[(e + 1) % 3]);
            } else {
                Put(up, Upper(t[0]), Upper(t[1]), Upper(t[2]));
            }
            return;
        }
        if (mn >= 0) {
            Put(up, Upper(t[0]), Upper(t[1]), Upper(t[2]));
            return;
        }
        if (mx <= 0) {
            Put(lo, Lower(t[0]), Lower(t[1]), Lower(t[2]));
            for (int e = 0; e < 3; ++e)
                if (s[e] == 0 && s[(e + 1) % 3] == 0) PlaneEdge(t[e], t[(e + 1) % 3]);
            return;
        }
        // Straddles the plane. Rotate (keeping the winding) so the odd vertex comes first.
        int r;
        bool throughVertex = s[0] == 0 || s[1] == 0 || s[2] == 0;
        if (throughVertex)
            r = s[0] == 0 ? 0 : s[1] == 0 ? 1 : 2;
        else
            r = s[0] == s[1] ? 2 : s[0] == s[2] ? 1 : 0;
        uint32_t v0 = t[r], v1 = t[(r + 1) % 3], v2 = t[(r + 2) % 3];
        if (throughVertex) {
            // (v0 on the plane, v1, v2 on opposite sides): pieces (v0, v1, c) and (v0, c, v2).
            uint32_t c = CutEdge(v1, v2);
            uint32_t w0 = Weld(m_p[v0]), wc = m_s.cutWeld[c];
            if (m_s.side[v1] < 0) {
                Put(lo, Lower(v0), Lower(v1), m_s.cutLower[c]);
                Put(up, Upper(v0), m_s.cutUpper[c], Upper(v2));
                m_s.cutEdges.push_back({wc, w0});
            } else {
                Put(up, Upper(v0), Upper(v1), m_s.cutUpper[c]);
                Put(lo, Lower(v0), m_s.cutLower[c], Lower(v2));
                m_s.cutEdges.push_back({w0, wc});
            }
            return;
        }
        // (v0 alone, v1 and v2 across): piece (v0, c1, c2) and quad (c1, v1, v2, c2).
        uint32_t c1 = CutEdge(v0, v1), c2 = CutEdge(v0, v2);
        uint32_t w1 = m_s.cutWeld[c1], w2 = m_s.cutWeld[c2];
        if (m_s.side[v0] < 0) {
            Put(lo, Lower(v0), m_s.cutLower[c1], m_s.cutLower[c2]);
            uint32_t a = m_s.cutUpper[c1], b = Upper(v1), c = Upper(v2), d = m_s.cutUpper[c2];
            Put(up, a, b, c);
            Put(up, a, c, d);
            m_s.cutEdges.push_back({w1, w2});
        } else {
            Put(up, Upper(v0), m_s.cutUpper[c1], m_s.cutUpper[c2]);
            uint32_t a = m_s.cutLower[c1], b = Lower(v1), c = Lower(v2), d = m_s.cutLower[c2];
            Put(lo, a, b, c);
            Put(lo, a, c, d);
            m_s.cutEdges.push_back({w2, w1});
        }
    }

    void PlaneEdge(uint32_t a, uint32_t b) { m_s.planeEdges.push_back({Weld(m_p[a]), Weld(m_p[b])}); }

    /// Outline loops of the lower hull's open border, then the cap's triangles.
    void BuildCap() {
        auto& s = m_s;
        s.capTris.clear();
        // An on-plane edge with lower triangles on both sides is inside the lower hull, not on its border.
        s.edges.assign(s.cutEdges.begin(), s.cutEdges.end());
        auto& pe = s.planeEdges;
        std::sort(pe.begin(), pe.end(), [](const Edge& x, const Edge& y) {
            auto kx = std::pair(std::min(x.from, x.to), std::max(x.from, x.to));
            auto ky = std::pair(std::min(y.from, y.to), std::max(y.from, y.to));
            return kx < ky;
        });
        for (size_t i = 0; i < pe.size();) {
            uint32_t lo = std::min(pe[i].from, pe[i].to), hi = std::max(pe[i].from, pe[i].to);
            int net = 0;
            size_t j = i;
            for (; j < pe.size() && std::min(pe[j].from, pe[j].to) == lo &&
                   std::max(pe[j].from, pe[j].to) == hi;
                 ++j)
                net += pe[j].from == lo ? 1 : -1;
            for (; net > 0; --net) s.edges.push_back({lo, hi});
            for (; net < 0; ++net) s.edges.push_back({hi, lo});
            i = j;
        }

        size_t w = s.weldPos.size();
        // Plane coordinates with cross(u, v) = normal, so counter-clockwise in (u, v) faces along the normal.
        Vec3 axis = std::abs(m_normal.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        glm::dvec3 u = glm::normalize(glm::cross(glm::dvec3(m_normal), glm::dvec3(axis)));
        glm::dvec3 v = glm::cross(glm::dvec3(m_normal), u);
        s.weld2D.resize(w);
        glm::dvec3 origin = w ? glm::dvec3(s.weldPos[0]) : glm::dvec3(0);
        glm::dvec2 mn(std::numeric_limits<double>::infinity()), mx(-std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < w; ++i) {
            glm::dvec3 p = glm::dvec3(s.weldPos[i]) - origin;
            s.weld2D[i] = {glm::dot(p, u), glm::dot(p, v)};
            mn = glm::min(mn, s.weld2D[i]);
            mx = glm::max(mx, s.weld2D[i]);
        }
        double extent = w ? std::max(mx.x - mn.x, mx.y - mn.y) : 0.0;
        double minArea = extent * extent * 1e-10;
        // Cut points are rounded to floats: points that lie in a row (the cut crossing a flat face's inner
        // edges) wander off it by a few units in the last place of the coordinates.
        double reach = extent;
        for (size_t i = 0; i < w; ++i) reach = std::max(reach, double(glm::length(s.weldPos[i])));
        double straight = reach * 1e-6;

        // Outgoing edges per welded vertex.
        s.outStart.assign(w + 1, 0);
        for (auto& e : s.edges)
            if (e.from != e.to) s.outStart[e.from + 1]++;
        for (size_t i = 0; i < w; ++i) s.outStart[i + 1] += s.outStart[i];
        s.outEdge.resize(s.outStart[w]);
        s.capMap.assign(s.outStart.begin(), s.outStart.end() - 1);  // fill cursor per vertex
        for (uint32_t i = 0; i < s.edges.size(); ++i)
            if (s.edges[i].from != s.edges[i].to) s.outEdge[s.capMap[s.edges[i].from]++] = i;
        s.edgeUsed.assign(s.edges.size(), 0);

        s.loopVerts.clear();
        s.loops.clear();
        for (uint32_t e0 = 0; e0 < s.edges.size(); ++e0) {
            if (s.edgeUsed[e0] || s.edges[e0].from == s.edges[e0].to) continue;
            LoopRef loop{uint32_t(s.loopVerts.size()), 0, 0, true};
            uint32_t start = s.edges[e0].from;
            s.edgeUsed[e0] = 1;
            s.loopVerts.push_back(start);
            uint32_t prev = start, at = s.edges[e0].to;
            for (;;) {
                uint32_t next = NextEdge(prev, at, at == start ? e0 : kNone);
                if (next == e0) break;
                s.loopVerts.push_back(at);
                if (next == kNone) {
                    loop.closed = false;
                    break;
                }
                s.edgeUsed[next] = 1;
                prev = at;
                at = s.edges[next].to;
            }
            loop.count = uint32_t(s.loopVerts.size()) - loop.offset;
            s.loops.push_back(loop);
        }
        JoinOpenChains();

        // The lower hull's border runs clockwise around solid seen from +normal: reverse it so outlines come
        // out counter-clockwise (positive area) and holes clockwise.
        s.outers.clear();
        s.holes.clear();
        for (uint32_t li = 0; li < s.loops.size(); ++li) {
            LoopRef& l = s.loops[li];
            if (!l.closed || l.count < 3) continue;
            std::reverse(s.loopVerts.begin() + l.offset, s.loopVerts.begin() + l.offset + l.count);
            double area = 0;
            for (uint32_t k = 0; k < l.count; ++k) {
                const glm::dvec2& a = s.weld2D[s.loopVerts[l.offset + k]];
                const glm::dvec2& b = s.weld2D[s.loopVerts[l.offset + (k + 1) % l.count]];
                area += a.x * b.y - a.y * b.x;
            }
            l.area = area * 0.5;
            if (l.area > minArea)
                s.outers.push_back(li);
            else if (l.area < -minArea)
                s.holes.push_back(li);
        }
        // Each hole belongs to the smallest outline around it (nested islands are outlines of their own).
        s.holeOwner.assign(s.holes.size(), kNone);
        for (size_t h = 0; h < s.holes.size(); ++h) {
            const LoopRef& hole = s.loops[s.holes[h]];
            glm::dvec2 p = s.weld2D[s.loopVerts[hole.offset]];
            double best = std::numeric_limits<double>::infinity();
            for (uint32_t o : s.outers) {
                const LoopRef& out = s.loops[o];
                if (out.area < best && out.area > -hole.area && Contains(out, p)) {
                    best = out.area;
                    s.holeOwner[h] = o;
                }
            }
        }
        for (uint32_t o : s.outers) {
            s.tri.nodes.clear();
            const LoopRef& out = s.loops[o];
            uint32_t start = s.tri.AddRing(&s.loopVerts[out.offset], out.count, s.weld2D);
            size_t count = out.count;
            // Holes go in from the rightmost one leftwards, so a hole's bridge never crosses one still
            // unmerged.
            auto& order = s.holeOrder;
            order.clear();
            for (size_t h = 0; h < s.holes.size(); ++h) {
                if (s.holeOwner[h] != o) continue;
                const LoopRef& hole = s.loops[s.holes[h]];
                uint32_t first = s.tri.AddRing(&s.loopVerts[hole.offset], hole.count, s.weld2D);
                uint32_t right = first;
                for (uint32_t k = 1; k < hole.count; ++k)
                    if (s.tri.nodes[first + k].x > s.tri.nodes[right].x) right = first + k;
                order.push_back({s.tri.nodes[right].x, right, hole.count});
            }
            std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.rightX > b.rightX; });
            for (auto& h : order)
                if (s.tri.Bridge(start, h.rightNode)) count += h.count + 2;
            s.tri.Clip(start, count, straight, s.capTris);
        }
    }

    /// The border edge to follow after arriving at `at` from `prev`; `closing` is the loop's first edge when
    /// `at` is where the loop started. Where loops touch (a vertex with several ways out, as when the plane
    /// passes through a saddle), take the first way out counter-clockwise from the way back: the solid lies
    /// to the right of the border, so this keeps each solid wedge inside its own loop.
    uint32_t NextEdge(uint32_t prev, uint32_t at, uint32_t closing) const {
        const auto& s = m_s;
        uint32_t only = closing, count = closing != kNone ? 1 : 0;
        for (uint32_t k = s.outStart[at]; k < s.outStart[at + 1]; ++k)
            if (!s.edgeUsed[s.outEdge[k]]) only = s.outEdge[k], ++count;
        if (count <= 1) return only;
        glm::dvec2 back = s.weld2D[prev] - s.weld2D[at];
        uint32_t best = kNone;
        double bestAngle = std::numeric_limits<double>::infinity();
        auto consider = [&](uint32_t e) {
            glm::dvec2 d = s.weld2D[s.edges[e].to] - s.weld2D[at];
            double a = std::atan2(back.x * d.y - back.y * d.x, glm::dot(back, d));
            if (a <= 0) a += 2 * 3.14159265358979323846;
            if (a < bestAngle) bestAngle = a, best = e;
        };
        if (closing != kNone) consider(closing);
        for (uint32_t k = s.outStart[at]; k < s.outStart[at + 1]; ++k)
            if (!s.edgeUsed[s.outEdge[k]]) consider(s.outEdge[k]);
        return best;
    }

    bool Contains(const LoopRef& loop, glm::dvec2 p) const {
        bool inside = false;
        for (uint32_t k = 0, j = loop.count - 1; k < loop.count; j = k++) {
            const glm::dvec2& a = m_s.weld2D[m_s.loopVerts[loop.offset + k]];
            const glm::dvec2& b = m_s.weld2D[m_s.loopVerts[loop.offset + j]];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }

    /// Chains that did not close (positions that differ by rounding in the input, or an open surface) are
    /// joined end to start when the gap is tiny; the rest stay open and get no cap.
    void JoinOpenChains() {
        auto& s = m_s;
        bool any = false;
        for (auto& l : s.loops) any |= !l.closed;
        if (!any) return;
        float size = 0;
        for (auto& p : s.weldPos) size = std::max(size, glm::length(p - s.weldPos[0]));
        float gap = size * 1e-4f;
        for (size_t i = 0; i < s.loops.size(); ++i) {
            while (!s.loops[i].closed && s.loops[i].count > 0) {
                LoopRef& a = s.loops[i];
                Vec3 end = s.weldPos[s.loopVerts[a.offset + a.count - 1]];
                size_t best = kNone;
                float bestDist = gap;
                for (size_t j = 0; j < s.loops.size(); ++j) {
                    const LoopRef& c = s.loops[j];
                    if (c.closed || c.count == 0) continue;
                    float d = glm::length(s.weldPos[s.loopVerts[c.offset]] - end);
                    if (d <= bestDist) bestDist = d, best = j;
                }
                if (best == kNone) break;
                if (best == i) {
                    a.closed = true;
                    break;
                }
                // Append chain `best` after chain i, at the end of the flat list.
                LoopRef c = s.loops[best];
                uint32_t offset = uint32_t(s.loopVerts.size());
                for (uint32_t k = 0; k < a.count; ++k) s.loopVerts.push_back(s.loopVerts[a.offset + k]);
                for (uint32_t k = 0; k < c.count; ++k) s.loopVerts.push_back(s.loopVerts[c.offset + k]);
                s.loops[i].offset = offset;
                s.loops[i].count = a.count + c.count;
                s.loops[best].count = 0;
            }
        }
    }

    void EmitCap(Mesh& hull, const std::vector<uint32_t>& tris, std::vector<uint32_t>& out, Vec3 normal,
                 bool flip) {
        auto& s = m_s;
        if (!flip) {
            // The first hull decides the cap's vertex order; the second reuses it.
            s.capMap.assign(s.weldPos.size(), kNone);
            s.capVerts.clear();
            for (uint32_t id : tris)
                if (s.capMap[id] == kNone) {
                    s.capMap[id] = uint32_t(s.capVerts.size());
                    s.capVerts.push_back(id);
                }
        }
        glm::dvec2 mn(std::numeric_limits<double>::infinity()), mx(-std::numeric_limits<double>::infinity());
        for (uint32_t id : s.capVerts) {
            mn = glm::min(mn, s.weld2D[id]);
            mx = glm::max(mx, s.weld2D[id]);
        }
        double extent = std::max(mx.x - mn.x, mx.y - mn.y);
        const Rect& r = m_options.crossSectionUV;
        uint32_t base = uint32_t(hull.positions.size());
        for (uint32_t id : s.capVerts) {
            glm::dvec2 f = extent > 0 ? (s.weld2D[id] - mn) / extent : glm::dvec2(0);
            Vec2 uv(r.x + float(f.x) * r.width, r.y + float(f.y) * r.height);
            AddVertex(hull, s.weldPos[id], normal, uv, m_options.capColor);
        }
        out.reserve(tris.size());
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            uint32_t a = base + s.capMap[tris[i]], b = base + s.capMap[tris[i + 1]],
                     c = base + s.capMap[tris[i + 2]];
            if (flip) std::swap(b, c);
            Push(out, a, b, c);
        }
    }

    detail::SlicerScratch& m_s;
    const Mesh& m_mesh;
    std::span<const Vec3> m_p, m_n;
    Vec3 m_normal;
    float m_d;
    const SliceOptions& m_options;
    Mesh& m_upper;
    Mesh& m_lower;
    bool m_hasN, m_hasUV, m_hasC;
};

}  // namespace

Slicer::Slicer() : m_scratch(std::make_unique<detail::SlicerScratch>()) {}
Slicer::~Slicer() = default;
Slicer::Slicer(Slicer&&) noexcept = default;
Slicer& Slicer::operator=(Slicer&&) noexcept = default;

bool Slicer::SliceInto(const Mesh& mesh, std::span<const Vec3> positions, std::span<const Vec3> normals,
                       const Plane& plane, const SliceOptions& options, Mesh& upper, Mesh& lower) {
    auto fail = [&](const char* why) {
        LogError("Cannot slice mesh '{0}': {1}", mesh.name, why);
        ResetHull(upper, "", 0);
        ResetHull(lower, "", 0);
        upper.MarkChanged();
        lower.MarkChanged();
        return false;
    };
    if (&upper == &mesh || &lower == &mesh || &upper == &lower) {
        LogError("Cannot slice mesh '{0}': the hulls must be two meshes other than the input", mesh.name);
        return false;
    }
    if (normals.empty()) normals = mesh.normals;
    size_t v = positions.size();
    if (v != mesh.positions.size()) return fail("the posed positions do not match the vertex count");
    if (!normals.empty() && normals.size() != v) return fail("normals and positions differ in count");
    if (!mesh.uvs.empty() && mesh.uvs.size() != v) return fail("uvs and positions differ in count");
    if (!mesh.colors.empty() && mesh.colors.size() != v) return fail("colors and positions differ in count");
    float len = glm::length(plane.normal);
    if (!std::isfinite(len) || !std::isfinite(plane.distance) || len < 0.5f)
        return fail("the plane has no valid normal");
    Vec3 n = plane.normal / len;

    std::string error;
    Cut cut(*m_scratch, mesh, positions, normals, n, plane.distance / len, options, upper, lower);
    if (cut.Run(error)) return true;
    if (!error.empty()) return fail(error.c_str());
    ResetHull(upper, "", 0);
    ResetHull(lower, "", 0);
    upper.MarkChanged();
    lower.MarkChanged();
    return false;
}

std::optional<SliceResult> Slicer::SlicePosed(const Mesh& mesh, std::span<const Vec3> positions,
                                              std::span<const Vec3> normals, const Plane& plane,
                                              const SliceOptions& options) {
    SliceResult result;
    if (!SliceInto(mesh, positions, normals, plane, options, result.upper, result.lower)) return std::nullopt;
    return result;
}

std::optional<SliceResult> Slicer::Slice(const Mesh& mesh, const Plane& plane, const SliceOptions& options) {
    return SlicePosed(mesh, mesh.positions, mesh.normals, plane, options);
}

static Slicer& ThreadSlicer() {
    thread_local Slicer slicer;
    return slicer;
}

std::optional<SliceResult> SliceMesh(const Mesh& mesh, const Plane& plane, const SliceOptions& options) {
    return ThreadSlicer().Slice(mesh, plane, options);
}

std::optional<SliceResult> SlicePosedMesh(const Mesh& mesh, std::span<const Vec3> positions,
                                          std::span<const Vec3> normals, const Plane& plane,
                                          const SliceOptions& options) {
    return ThreadSlicer().SlicePosed(mesh, positions, normals, plane, options);
}

}  // namespace engine

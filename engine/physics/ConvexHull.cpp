/*
 * Builds convex hulls of point sets, with their volume and centroid. A triangle mesh that already
 * is a closed convex surface is taken over as it stands; otherwise Build picks a seed tetrahedron
 * and QuickHull grows it, adding the farthest point outside a face until no face has points left.
 * Input without thickness becomes a flat hull with no triangles, and a run that breaks down
 * numerically is handed to SturdyHull. The working buffers live in the builder's scratch and are
 * reset by each call, so one builder can serve only one call at a time.
 */
#include "engine/physics/ConvexHull.h"

#include "engine/physics/detail/SturdyHull.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine {
namespace {

// Corners run counter-clockwise seen from outside, so the normal points out of the hull.
// Neighbours are indices into the face list, which stay valid when the list reallocates.
struct Face {
    uint32_t v[3];
    int adj[3];  // face across the edge v[i] -> v[(i + 1) % 3]
    Vec3 normal;
    float offset;  // signed distance of p is dot(normal, p) - offset
    int outside;   // head of the list of points above this face, -1 when empty
    // The point that AddPoint will add next from this face; meaningful only while the outside list
    // is not empty.
    int farthest;
    float farthestDistance;
    // Number of the last iteration whose new point saw this face. Run counts from 1, so 0 means
    // not seen yet.
    int mark;
    bool alive;
};

// A rim edge in the winding of the visible face that is going away; the surviving face `outer`
// holds the same edge as b -> a.
struct HorizonEdge {
    uint32_t a, b;
    int outer;
};

}  // namespace

// Reused between calls: hull building runs once per cut half, and allocation would dominate.
struct detail::ConvexHullScratch {
    std::vector<Face> faces;
    // Link to the next point in the same face's outside list. One link per point is enough because
    // a point is in at most one live list.
    std::vector<int> next;
    std::vector<int> pending;
    std::vector<int> visible;
    std::vector<int> stack;
    std::vector<HorizonEdge> horizon;
    // First new face whose edge starts at this vertex. An entry counts only where startMark equals
    // the current iteration, which saves clearing the array for every added point.
    std::vector<int> startAt;
    std::vector<int> startMark;
    std::vector<int> remap;
    std::vector<float> xs, ys, zs;
};

namespace {

using Scratch = detail::ConvexHullScratch;

class QuickHull {
  public:
    QuickHull(const Vec3* p, size_t n, float eps, Scratch& s) : m_p(p), m_n(n), m_eps(eps), m_s(s) {}

    // False when the input is degenerate (flat) or numerically hopeless.
    bool Run(const uint32_t initial[4], ConvexHull& out) {
        auto& s = m_s;
        s.faces.clear();
        s.pending.clear();
        s.next.assign(m_n, -1);
        s.startAt.assign(m_n, -1);
        s.startMark.assign(m_n, 0);
        if (!Initial(initial)) return false;

        int iteration = 0;
        // Dead faces stay in the list and count too, so this bounds the total work when rounding
        // keeps producing faces: 8 points allow 576.
        const size_t faceLimit = 64 * m_n + 64;
        while (!s.pending.empty()) {
            int f = s.pending.back();
            s.pending.pop_back();
            // A face may have died since it was queued. Its points then moved to newer faces,
            // which were queued in their own right.
            if (!s.faces[f].alive || s.faces[f].outside < 0) continue;
            if (s.faces.size() > faceLimit) return false;
            if (!AddPoint(f, ++iteration)) return false;
        }
        Emit(initial, out);
        return true;
    }

  private:
    float Distance(const Face& f, uint32_t i) const { return glm::dot(f.normal, m_p[i]) - f.offset; }

    int NewFace(uint32_t a, uint32_t b, uint32_t c) {
        Face& f = m_s.faces.emplace_back();
        f.v[0] = a;
        f.v[1] = b;
        f.v[2] = c;
        f.adj[0] = f.adj[1] = f.adj[2] = -1;
        Vec3 n = glm::cross(m_p[b] - m_p[a], m_p[c] - m_p[a]);
        float len2 = glm::dot(n, n);
        // A face without area gets a zero normal and offset, so every point is at distance 0 from
        // it: it collects no points and is never visible.
        f.normal = len2 > 0 ? n * (1.0f / std::sqrt(len2)) : Vec3(0);
        f.offset = glm::dot(f.normal, m_p[a]);
        f.outside = -1;
        f.farthest = -1;
        f.farthestDistance = 0;
        f.mark = 0;
        f.alive = true;
        return static_cast<int>(m_s.faces.size()) - 1;
    }

    void AddOutside(int face, int point, float distance) {
        Face& f = m_s.faces[face];
        m_s.next[point] = f.outside;
        f.outside = point;
        if (f.farthest < 0 || distance > f.farthestDistance) {
            f.farthest = point;
            f.farthestDistance = distance;
        }
    }

    // Builds the four seed faces, links them and hands out the points. The corners must span a
    // real volume, or the normalisation below has nothing to work with; Build checks that first.
    bool Initial(const uint32_t i[4]) {
        auto& s = m_s;
        Face base;
        {
            Vec3 n = glm::cross(m_p[i[1]] - m_p[i[0]], m_p[i[2]] - m_p[i[0]]);
            base.normal = glm::normalize(n);
            base.offset = glm::dot(base.normal, m_p[i[0]]);
        }
        // The base must face away from the fourth corner, so its winding is reversed when that
        // corner lies on the positive side. The three side faces follow to match.
        bool above = Distance(base, i[3]) > 0;
        if (above) {
            NewFace(i[0], i[2], i[1]);
            NewFace(i[0], i[1], i[3]);
            NewFace(i[1], i[2], i[3]);
            NewFace(i[2], i[0], i[3]);
        } else {
            NewFace(i[0], i[1], i[2]);
            NewFace(i[1], i[0], i[3]);
            NewFace(i[2], i[1], i[3]);
            NewFace(i[0], i[2], i[3]);
        }
        for (int a = 0; a < 4; ++a)
            for (int ea = 0; ea < 3; ++ea) {
                // Neighbours run along a shared edge in opposite directions, so the match for from
                // -> to is the face that has to -> from.
                uint32_t from = s.faces[a].v[ea], to = s.faces[a].v[(ea + 1) % 3];
                for (int b = 0; b < 4; ++b) {
                    if (b == a) continue;
                    for (int eb = 0; eb < 3; ++eb)
                        if (s.faces[b].v[eb] == to && s.faces[b].v[(eb + 1) % 3] == from)
                            s.faces[a].adj[ea] = b;
                }
                if (s.faces[a].adj[ea] < 0) return false;
            }
        for (size_t p = 0; p < m_n; ++p) {
            if (p == i[0] || p == i[1] || p == i[2] || p == i[3]) continue;
            int best = -1;
            // Starting at the tolerance drops points inside the tetrahedron or barely above it;
            // they can never become hull vertices. The others go to the face they are farthest
            // above.
            float bestDistance = m_eps;
            for (int f = 0; f < 4; ++f) {
                float d = Distance(s.faces[f], static_cast<uint32_t>(p));
                if (d > bestDistance) {
                    bestDistance = d;
                    best = f;
                }
            }
            if (best >= 0) AddOutside(best, static_cast<int>(p), bestDistance);
        }
        for (int f = 0; f < 4; ++f)
            if (s.faces[f].outside >= 0) s.pending.push_back(f);
        return true;
    }

    // Replaces the faces that see the seed's farthest point with a fan from their rim to that
    // point. On false the faces may be half linked, so the run has to be abandoned.
    bool AddPoint(int seed, int iteration) {
        auto& s = m_s;
        const uint32_t eye = static_cast<uint32_t>(s.faces[seed].farthest);

        // Faces that see the eye form a connected cap; its rim is the horizon.
        s.visible.clear();
        s.horizon.clear();
        s.stack.clear();
        s.faces[seed].mark = iteration;
        s.stack.push_back(seed);
        while (!s.stack.empty()) {
            int g = s.stack.back();
            s.stack.pop_back();
            s.visible.push_back(g);
            for (int k = 0; k < 3; ++k) {
                int h = s.faces[g].adj[k];
                // Only visible faces are marked. An edge between two of them is skipped, while an
                // unseen neighbour is tested again from each visible face it touches and yields
                // one rim edge each time.
                if (s.faces[h].mark == iteration) continue;
                if (Distance(s.faces[h], eye) > m_eps) {
                    s.faces[h].mark = iteration;
                    s.stack.push_back(h);
                } else {
                    s.horizon.push_back({s.faces[g].v[k], s.faces[g].v[(k + 1) % 3], h});
                }
            }
        }
        if (s.horizon.size() < 3) return false;

        const size_t firstNew = s.faces.size();
        for (const HorizonEdge& e : s.horizon) {
            if (s.startMark[e.a] == iteration) return false;  // rim touches itself: give up
            int nf = NewFace(e.a, e.b, eye);
            // Taken after NewFace, since growing the face list may move every face and leave an
            // earlier reference dangling.
            Face& outer = s.faces[e.outer];
            int slot = -1;
            for (int k = 0; k < 3; ++k)
                if (outer.v[k] == e.b && outer.v[(k + 1) % 3] == e.a) slot = k;
            if (slot < 0) return false;
            outer.adj[slot] = nf;
            s.faces[nf].adj[0] = e.outer;
            s.startAt[e.a] = nf;
            s.startMark[e.a] = iteration;
        }
        // Links the fan's side edges once all its faces exist. For a rim 4 -> 7 -> 9 -> 4, face
        // (4, 7, eye) has edge 7 -> eye, whose partner is edge 2 of the face that starts at 7.
        for (size_t k = firstNew; k < s.faces.size(); ++k) {
            uint32_t b = s.faces[k].v[1];
            // No new face starts where this one ends, so the rim is not a closed loop.
            if (s.startMark[b] != iteration) return false;
            int j = s.startAt[b];
            s.faces[k].adj[1] = j;
            s.faces[j].adj[2] = static_cast<int>(k);
        }

        for (int g : s.visible) {
            s.faces[g].alive = false;
            for (int p = s.faces[g].outside; p >= 0;) {
                // Read before AddOutside, which overwrites the link when it moves the point to
                // another list.
                int nextPoint = s.next[p];
                if (static_cast<uint32_t>(p) != eye) {
                    // Any face the point is above will do; it only decides which face adds it later.
                    for (size_t k = firstNew; k < s.faces.size(); ++k) {
                        float d = Distance(s.faces[k], static_cast<uint32_t>(p));
                        // A point above none of the new faces now lies within the hull or its
                        // tolerance and drops out for good.
                        if (d > m_eps) {
                            AddOutside(static_cast<int>(k), p, d);
                            break;
                        }
                    }
                }
                p = nextPoint;
            }
            s.faces[g].outside = -1;
        }
        for (size_t k = firstNew; k < s.faces.size(); ++k)
            if (s.faces[k].outside >= 0) s.pending.push_back(static_cast<int>(k));
        return true;
    }

    // Copies out the live faces, renumbering vertices in order of first use so that interior
    // points are left behind. The output must be empty on entry, because new indices come from its
    // vertex count.
    void Emit(const uint32_t initial[4], ConvexHull& out) {
        auto& s = m_s;
        s.remap.assign(m_n, -1);
        for (const Face& f : s.faces) {
            if (!f.alive) continue;
            for (uint32_t v : f.v) {
                if (s.remap[v] < 0) {
                    s.remap[v] = static_cast<int>(out.vertices.size());
                    out.vertices.push_back(m_p[v]);
                }
                out.triangles.push_back(static_cast<uint32_t>(s.remap[v]));
            }
        }
        // The mean of the seed corners lies inside the hull. Measuring from there keeps the
        // products small for hulls far from the origin, where rounding would swamp them.
        Vec3 inside = (m_p[initial[0]] + m_p[initial[1]] + m_p[initial[2]] + m_p[initial[3]]) * 0.25f;
        float volume = 0;
        Vec3 weighted(0);
        for (size_t t = 0; t + 2 < out.triangles.size(); t += 3) {
            Vec3 a = out.vertices[out.triangles[t]] - inside, b = out.vertices[out.triangles[t + 1]] - inside,
                 c = out.vertices[out.triangles[t + 2]] - inside;
            float v = glm::dot(a, glm::cross(b, c));
            volume += v;
            weighted += v * (a + b + c);
        }
        // Each tetrahedron (inside, a, b, c) has volume v / 6 and centroid inside + (a + b + c) / 4.
        out.volume = volume / 6.0f;
        out.centroid = volume > 0 ? inside + weighted / (4.0f * volume) : inside;
    }

    const Vec3* m_p;
    size_t m_n;
    float m_eps;
    Scratch& m_s;
};

// Keeps all the points, duplicates included. With no volume to weigh, the centre of the bounding
// box serves as centroid.
void FlatHull(const Vec3* points, size_t count, Vec3 mn, Vec3 mx, ConvexHull& out) {
    out.vertices.assign(points, points + count);
    out.triangles.clear();
    out.volume = 0;
    out.centroid = (mn + mx) * 0.5f;
    out.flat = true;
}

}  // namespace

std::vector<uint32_t> ConvexHull::Edges() const {
    // A closed, consistently wound surface has each edge once as a -> b and once as b -> a. A mesh's own
    // surface may name one corner by several indices, so there every edge is kept.
    std::vector<uint32_t> edges;
    // Two indices per edge: a tetrahedron's 12 triangle indices give 6 edges, so 12 entries, or 24
    // when each edge is kept from both sides.
    edges.reserve(triangles.size() * (fromMesh ? 2 : 1));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            uint32_t a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            if (a < b || fromMesh) edges.insert(edges.end(), {a, b});
        }
    return edges;
}

ConvexHullBuilder::ConvexHullBuilder() : m_scratch(std::make_unique<detail::ConvexHullScratch>()) {}
ConvexHullBuilder::~ConvexHullBuilder() = default;

bool BuildConvexHull(const Vec3* points, size_t count, ConvexHull& out) {
    // One builder per thread, so concurrent calls share no scratch, and the buffers keep their
    // capacity until the thread ends.
    thread_local ConvexHullBuilder builder;
    return builder.Build(points, count, out);
}

bool ConvexHullBuilder::BuildFromMesh(const Vec3* points, size_t count, const uint32_t* indices,
                                      size_t indexCount, ConvexHull& out) {
    if (ClosedConvexMesh(points, count, indices, indexCount, out)) return true;
    return Build(points, count, out);
}

// Accepts the mesh only if no point lies in front of any face and the surface proves closed. The
// cost is triangles times points. `out` is written only after the last check, and `points` must
// not refer to its vertices.
bool ConvexHullBuilder::ClosedConvexMesh(const Vec3* points, size_t count, const uint32_t* indices,
                                         size_t indexCount, ConvexHull& out) {
    // Four triangles, 12 indices, are the fewest that can enclose a volume.
    if (!points || count < 4 || !indices || indexCount < 12 || indexCount % 3 != 0) return false;
    auto& s = *m_scratch;
    s.xs.resize(count);
    s.ys.resize(count);
    s.zs.resize(count);
    Vec3 mn = points[0], mx = points[0];
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        s.xs[i] = p.x;
        s.ys[i] = p.y;
        s.zs[i] = p.z;
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    Vec3 extent = mx - mn;
    float size = std::max({extent.x, extent.y, extent.z});
    if (!(size > 0)) return false;
    const float eps = size * 1e-4f;

    // Volume and first moment by the divergence theorem, from two reference points: a closed surface gives
    // the same from both, an open one does not.
    double volume[2] = {0, 0};
    glm::dvec3 moment[2] = {glm::dvec3(0), glm::dvec3(0)};
    const Vec3 refs[2] = {mn, mx};
    const float* xs = s.xs.data();
    const float* ys = s.ys.data();
    const float* zs = s.zs.data();
    for (size_t t = 0; t < indexCount; t += 3) {
        uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        if (ia >= count || ib >= count || ic >= count) return false;
        Vec3 a = points[ia], b = points[ib], c = points[ic];
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len <= 0) continue;  // a degenerate triangle bounds nothing
        // Convex: no point in front of this face.
        Vec3 u = n / len;
        float d = glm::dot(u, a) + eps;
        int outside = 0;
        // Tests all points without an early exit; the branch-free loop over separate coordinate
        // arrays suits vectorisation.
        for (size_t i = 0; i < count; ++i) outside |= (u.x * xs[i] + u.y * ys[i] + u.z * zs[i] > d);
        if (outside) return false;
        for (int r = 0; r < 2; ++r) {
            Vec3 pa = a - refs[r], pb = b - refs[r], pc = c - refs[r];
            double v = glm::dot(pa, glm::cross(pb, pc));
            volume[r] += v;
            moment[r] += v * glm::dvec3(pa + pb + pc);
        }
    }
    // These are six times the volumes. A unit cube without its top gives 4 from mn and 6 from mx,
    // so it is refused. Inward winding gives a negative value and fails the first test.
    if (!(volume[0] > 0) || std::fabs(volume[0] - volume[1]) > 1e-4 * volume[0]) return false;
    Vec3 c0 = Vec3(moment[0] / (4.0 * volume[0])) + refs[0];
    Vec3 c1 = Vec3(moment[1] / (4.0 * volume[1])) + refs[1];
    // The volumes also agree when the missing area faces at right angles to the line from mn to
    // mx, so the centroids are compared as well.
    if (glm::length(c0 - c1) > eps) return false;

    out.vertices.assign(points, points + count);
    out.triangles.assign(indices, indices + indexCount);
    out.volume = static_cast<float>(volume[0] / 6.0);
    out.centroid = c0;
    out.flat = false;
    out.fromMesh = true;
    return true;
}

// False only for no points or a non-finite coordinate; a single point still gives a flat hull. The
// output is cleared before the points are read, so `points` must not refer to its vertices.
bool ConvexHullBuilder::Build(const Vec3* points, size_t count, ConvexHull& out) {
    out.vertices.clear();
    out.triangles.clear();
    out.volume = 0;
    out.centroid = Vec3(0);
    out.flat = false;
    out.fromMesh = false;
    if (!points || count == 0) return false;

    Vec3 mn = points[0], mx = points[0];
    uint32_t extreme[6] = {0, 0, 0, 0, 0, 0};  // min x, max x, min y, max y, min z, max z
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        for (int a = 0; a < 3; ++a) {
            if (p[a] < mn[a]) {
                mn[a] = p[a];
                extreme[2 * a] = static_cast<uint32_t>(i);
            }
            if (p[a] > mx[a]) {
                mx[a] = p[a];
                extreme[2 * a + 1] = static_cast<uint32_t>(i);
            }
        }
    }
    Vec3 extent = mx - mn;
    float size = std::max({extent.x, extent.y, extent.z});
    Vec3 far = glm::max(glm::abs(mn), glm::abs(mx));
    // The tolerance follows the size, but not below the rounding error of the coordinates. A unit
    // box at the origin gets 1e-5; moved to x = 1000 to 1001 it gets about 4.8e-4 from the second
    // term.
    const float eps = std::max(size * 1e-5f, (far.x + far.y + far.z) * 4.0f * FLT_EPSILON);

    // Seed tetrahedron: the widest pair of extremes, the point farthest from their line, then from their
    // plane.
    uint32_t i0 = extreme[0], i1 = extreme[1];
    float best = -1;
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            float d = glm::length(points[extreme[a]] - points[extreme[b]]);
            if (d > best) {
                best = d;
                i0 = extreme[a];
                i1 = extreme[b];
            }
        }
    // All points coincide within the tolerance. Leaving here also keeps the division by `best`
    // below away from zero.
    if (best <= eps) {
        FlatHull(points, count, mn, mx, out);
        return true;
    }
    Vec3 dir = (points[i1] - points[i0]) / best;
    uint32_t i2 = i0;
    best = -1;
    for (size_t i = 0; i < count; ++i) {
        Vec3 d = points[i] - points[i0];
        // Removing the part along the line leaves the perpendicular distance; if even the largest
        // is within the tolerance, the points are collinear.
        float dist = glm::length(d - dir * glm::dot(d, dir));
        if (dist > best) {
            best = dist;
            i2 = static_cast<uint32_t>(i);
        }
    }
    if (best <= eps) {
        FlatHull(points, count, mn, mx, out);
        return true;
    }
    Vec3 normal = glm::normalize(glm::cross(points[i1] - points[i0], points[i2] - points[i0]));
    uint32_t i3 = i0;
    best = -1;
    for (size_t i = 0; i < count; ++i) {
        // Either side of the plane will do, as Initial sorts out the winding.
        float dist = std::fabs(glm::dot(points[i] - points[i0], normal));
        if (dist > best) {
            best = dist;
            i3 = static_cast<uint32_t>(i);
        }
    }
    if (best <= eps) {
        FlatHull(points, count, mn, mx, out);
        return true;
    }

    const uint32_t initial[4] = {i0, i1, i2, i3};
    QuickHull hull(points, count, eps, *m_scratch);
    // Run writes to the output only in Emit, after its last chance to fail, so volume and centroid
    // still hold their cleared values when SturdyHull takes over.
    if (!hull.Run(initial, out)) {
        out.vertices.clear();
        out.triangles.clear();
        physics_detail::SturdyHull(points, count, out);
    }
    return true;
}

}  // namespace engine

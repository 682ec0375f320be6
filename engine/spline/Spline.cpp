/*
 * Keeps a world-space cache of curves, cumulative start distances and a distance-to-curve table,
 * derived from the knots and the object's transform. Queries call EnsureBuilt first, which
 * rebuilds everything if an edit set the dirty flag or the transform's stamp moved. Distance
 * queries find a curve through the table and pass it the remaining distance, while projection
 * compares curves by their bounds before refining them. With fewer than two knots there are no
 * curves, and samples come from Fallback.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Spline);

void Spline::EnsureBuilt() const {
    const Transform& tr = GetTransform();
    if (!m_dirty && m_builtStamp == tr.ChangeStamp()) return;
    m_dirty = false;
    m_builtStamp = tr.ChangeStamp();

    int n = static_cast<int>(m_knots.size());
    // Four knots give three curves when open and four when closed; two closed knots give two, out
    // and back.
    int count = n < 2 ? 0 : (m_closed ? n : n - 1);
    m_curves.resize(count);
    m_bounds.resize(count);
    // One entry more than there are curves, so back() is the total length and stays valid, as 0,
    // without curves.
    m_starts.assign(count + 1, 0.0f);
    for (int i = 0; i < count; ++i) {
        const SplineKnot& a = m_knots[i];
        const SplineKnot& b = m_knots[(i + 1) % n];
        // Handles are offsets from their knot, so they are added in local space before the
        // transform.
        std::array<Vec3, 4> p = {tr.TransformPoint(a.position), tr.TransformPoint(a.position + a.outHandle),
                                 tr.TransformPoint(b.position + b.inHandle), tr.TransformPoint(b.position)};
        m_curves[i] =
            SplineCurve(p, tr.TransformDirection(a.up), tr.TransformDirection(b.up), a.roll, b.roll);
        m_curves[i].SetIndex(i);
        m_starts[i + 1] = m_starts[i] + m_curves[i].Length();
    }
    // Evenly spaced distances -> the curve holding them, so a sample finds its curve in a step or two
    // instead of a binary search with its unpredictable branches.
    int cells = count * kCellsPerCurve;
    m_curveCells.assign(static_cast<size_t>(cells + 1), 0);
    float length = m_starts.back();
    int curve = 0;
    for (int j = 0; j <= cells && count > 0; ++j) {
        // With lengths 10 and 30 there are 8 cells of 5 units: entries 0 and 1 name curve 0, and
        // entry 2, at distance 10, already names curve 1. Without curves the loop is skipped,
        // which avoids dividing by zero.
        float d = length * static_cast<float>(j) / static_cast<float>(cells);
        while (curve + 1 < count && m_starts[curve + 1] <= d) ++curve;
        m_curveCells[j] = curve;
    }
}

int Spline::CurveCount() const {
    EnsureBuilt();
    return static_cast<int>(m_curves.size());
}

// The reference points into the cache, so don't hold it across an edit or a move: the next rebuild
// may overwrite or free the curve.
const SplineCurve& Spline::Curve(int i) const {
    EnsureBuilt();
    static const SplineCurve s_none;
    if (i < 0 || i >= static_cast<int>(m_curves.size())) return s_none;
    return m_curves[static_cast<size_t>(i)];
}

float Spline::CurveStartDistance(int i) const {
    EnsureBuilt();
    // An index equal to the curve count gives the total length.
    return m_starts[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(m_curves.size())))];
}

float Spline::Length() const {
    EnsureBuilt();
    return m_starts.back();
}

SplineSample Spline::Fallback() const {
    SplineSample s;
    s.location =
        m_knots.empty() ? GetTransform().Position() : GetTransform().TransformPoint(m_knots[0].position);
    s.orientation = GetTransform().Rotation();
    s.tangent = s.orientation * kForward;
    s.up = s.orientation * kUp;
    return s;
}

SplineSample Spline::SampleAtDistance(float distance) const {
    EnsureBuilt();
    if (m_curves.empty()) return Fallback();
    // NaN is tested separately because clamp would let it through, and it can't be converted to a
    // cell index below.
    float d = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, m_starts.back());
    // The last curve whose start is at or before d; zero-length curves in between are passed over.
    int count = static_cast<int>(m_curves.size());
    float length = m_starts.back();
    int cells = static_cast<int>(m_curveCells.size()) - 1;
    // At the very end d / length is 1, which would index one past the last cell, hence the min.
    // With lengths 10 and 30, d = 12 gives 2.4, so cell 2 and curve 1, sampled at 12 - 10 = 2.
    int cell = length > 0 ? std::min(static_cast<int>(d / length * static_cast<float>(cells)), cells - 1) : 0;
    int i = m_curveCells[static_cast<size_t>(cell)];
    while (i + 1 < count && m_starts[static_cast<size_t>(i + 1)] <= d) ++i;
    return m_curves[static_cast<size_t>(i)].SampleAtDistance(d - m_starts[static_cast<size_t>(i)]);
}

SplineProjection Spline::ProjectNearest(Vec3 worldPoint) const {
    EnsureBuilt();
    SplineProjection result;
    if (m_curves.empty()) {
        result.sample = Fallback();
        return result;
    }
    // Seed with the curve whose bounds come nearest, so that the bound prunes from the first curve on. Then
    // walk in order with the strict rule: a curve whose bounds are farther than a distance already found
    // cannot be the nearest, and the first curve reaching the minimum wins, as an exhaustive walk would.
    size_t count = m_curves.size();
    size_t seed = 0;
    for (size_t i = 0; i < count; ++i) {
        m_bounds[i] = m_curves[i].BoundsDistanceSq(worldPoint);
        if (m_bounds[i] < m_bounds[seed]) seed = i;
    }
    SplineSample seedSample = m_curves[seed].Project(worldPoint);
    float bound = glm::dot(seedSample.location - worldPoint, seedSample.location - worldPoint);
    // Starts at infinity rather than at the seed's distance, so an earlier curve that ties with
    // the seed is still accepted. If curves 0 and 2 both lie at squared distance 4 and 2 is the
    // seed, curve 0 passes the bound test, since 4 > 4 is false, and wins; curve 2 then fails the
    // strict comparison.
    float bestSq = std::numeric_limits<float>::infinity();
    size_t best = 0;
    for (size_t i = 0; i < count; ++i) {
        if (m_bounds[i] > bound) continue;
        SplineSample s = i == seed ? seedSample : m_curves[i].Project(worldPoint);
        Vec3 d = s.location - worldPoint;
        float sq = glm::dot(d, d);
        if (sq < bestSq) {
            bestSq = sq;
            best = i;
            result.sample = s;
            bound = std::min(bound, sq);
        }
    }
    // The sample's distance counts from its own curve's start, so that curve's start distance is
    // added.
    result.distanceInSpline = m_starts[best] + result.sample.distance;
    return result;
}

void Spline::SetKnots(std::vector<SplineKnot> knots) {
    m_knots = std::move(knots);
    m_dirty = true;
}

void Spline::SetKnot(int index, const SplineKnot& knot) {
    // Returns before the dirty flag is set, so an ignored index costs no rebuild.
    if (index < 0 || index >= static_cast<int>(m_knots.size())) return;
    m_knots[static_cast<size_t>(index)] = knot;
    m_dirty = true;
}

void Spline::AddKnot(const SplineKnot& knot) {
    m_knots.push_back(knot);
    m_dirty = true;
}

void Spline::InsertKnot(int index, const SplineKnot& knot) {
    // With three knots, -1 inserts at the front and 9 appends.
    index = std::clamp(index, 0, static_cast<int>(m_knots.size()));
    m_knots.insert(m_knots.begin() + index, knot);
    m_dirty = true;
}

void Spline::RemoveKnot(int index) {
    if (index < 0 || index >= static_cast<int>(m_knots.size())) return;
    // Going below two knots is allowed; the next query then finds no curves.
    m_knots.erase(m_knots.begin() + index);
    m_dirty = true;
}

void Spline::SetClosed(bool closed) {
    m_closed = closed;
    m_dirty = true;
}

}  // namespace engine

#pragma once
// A path made of chained cubic Bézier curves, authored as knots in level content:
//   {"type": "Spline", "m_closed": false, "m_knots": [{"position": [0, 0, 0], "outHandle": [0, 0, 2]}, ...]}
// Knot i and knot i + 1 bound curve i; a closed spline adds a curve from the last knot back to the first.
//
// Queries answer in world space. The curves and their arc-length tables are built lazily, once, on the
// first query after a change: an edit through the methods below, MarkDirty() after writing m_knots
// directly, or a move of this object or an ancestor (so a spline that moves every frame rebuilds every
// frame). Building costs about 3 x SplineCurve::kSteps curve evaluations per curve, a few microseconds; a
// sample afterwards costs a table look-up to find its curve plus one curve look-up, and allocates nothing.
// Main thread only: const queries fill the cache.
#include <vector>

#include "engine/spline/SplineCurve.h"
#include "engine/spline/SplineKnot.h"

namespace engine {

struct SplineProjection {
    SplineSample sample;         ///< as its curve gave it: sample.distance is within that curve
    float distanceInSpline = 0;  ///< arc length from the spline's start
};

class Spline : public Component {
  public:
    std::vector<SplineKnot> m_knots;
    bool m_closed = false;

    static void Reflect(TypeBuilder<Spline>& t) {
        t.Field("m_knots", &Spline::m_knots).Field("m_closed", &Spline::m_closed);
    }

    // --- queries (world space) ---
    int CurveCount() const;
    /// i in [0, CurveCount()); any other index gives an empty curve of length 0 at the origin.
    const SplineCurve& Curve(int i) const;
    /// Arc length from the spline's start to the start of curve i.
    float CurveStartDistance(int i) const;
    /// Total length; 0 for fewer than two knots.
    float Length() const;
    /// Sample at an arc length from the start. Distances outside [0, Length()] are clamped onto the ends,
    /// NaN counts as 0. Without curves: the first knot (or this object's position) with curveIndex -1.
    SplineSample SampleAtDistance(float distance) const;
    /// The nearest place to a world point. Curves are asked in order and a later curve wins only when
    /// strictly nearer, so a tie keeps the earlier curve. Curves whose bounds are already farther than a
    /// place found are skipped, which gives the same answer faster: on a level's path only the few curves
    /// near the point are refined.
    SplineProjection ProjectNearest(Vec3 worldPoint) const;

    // --- editing (each marks the tables for rebuilding on the next query) ---
    void SetKnots(std::vector<SplineKnot> knots);
    /// Out-of-range indices are ignored.
    void SetKnot(int index, const SplineKnot& knot);
    void AddKnot(const SplineKnot& knot);
    /// index is clamped to [0, knot count].
    void InsertKnot(int index, const SplineKnot& knot);
    void RemoveKnot(int index);
    void SetClosed(bool closed);
    /// Call after writing m_knots or m_closed directly.
    void MarkDirty() { m_dirty = true; }

  private:
    void EnsureBuilt() const;
    SplineSample Fallback() const;

    mutable std::vector<SplineCurve> m_curves;
    mutable std::vector<float> m_starts;    // CurveStartDistance, plus the total length at the end
    mutable std::vector<float> m_bounds;    // scratch of ProjectNearest, one per curve
    mutable std::vector<int> m_curveCells;  // curve at distance j * length / cells
    static constexpr int kCellsPerCurve = 4;
    mutable bool m_dirty = true;
    mutable uint64_t m_builtStamp = 0;
};

}  // namespace engine

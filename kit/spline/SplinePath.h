#pragma once
// An editable chain of 2D cubic Bézier segments.
//
// Anchors stand at the indices 0, 3, 6, ...; the anchor at k owns the controls at k - 1 and k + 1 where
// they exist. Segment i is the points 3i, 3i + 1, 3i + 2 and LoopIndex(3i + 3). An open path of n segments
// holds 3n + 1 points, a closed one 3n (its last two points lead from the last anchor back to anchor 0).
// With automatic control points on, the controls are derived from the anchors after every edit and cannot
// be moved by hand. Out-of-range indices are ignored by edits, wrap round for point access and are
// clamped for segments.
// Plain serialisable value: {"points": [[x, y], ...], "isClosed": false, "autoSetControlPoints": false}.
#include <array>
#include <vector>

#include "engine/content/Reflection.h"

namespace kit {

class SplinePath {
  public:
    /// Four points around `centre`: one segment from centre - (1, 0) to centre + (1, 0).
    explicit SplinePath(engine::Vec2 centre = engine::Vec2(0));

    static void Reflect(engine::TypeBuilder<SplinePath>& t) {
        t.Field("points", &SplinePath::points)
            .Field("isClosed", &SplinePath::isClosed)
            .Field("autoSetControlPoints", &SplinePath::autoSetControlPoints);
    }

    engine::Vec2 operator[](int i) const { return points[static_cast<size_t>(LoopIndex(i))]; }
    int NumPoints() const { return static_cast<int>(points.size()); }
    int NumSegments() const { return NumPoints() / 3; }

    bool IsClosed() const { return isClosed; }
    /// Closing adds the two controls of the closing segment; opening removes them again.
    void SetIsClosed(bool closed);
    bool AutoSetControlPoints() const { return autoSetControlPoints; }
    /// Switching on re-derives every control point.
    void SetAutoSetControlPoints(bool on);

    /// Appends a segment ending at anchorPos (meant for open paths).
    void AddSegment(engine::Vec2 anchorPos);
    /// Inserts a new anchor inside segment segmentIndex; the new anchor gets smooth controls.
    void SplitSegment(engine::Vec2 anchorPos, int segmentIndex);
    /// Removes the anchor at anchorIndex with its controls. Refused on a path of one segment, and on a
    /// closed path of two.
    void DeleteSegment(int anchorIndex);
    /// Moves an anchor (its controls follow) or a control (the opposite control stays collinear). Controls
    /// do not move while automatic control points are on.
    void MovePoint(int i, engine::Vec2 pos);

    /// segmentIndex is clamped to the path's segments.
    std::array<engine::Vec2, 4> GetPointsInSegment(int segmentIndex) const;
    /// The cubic Bézier of a segment at t (clamped to [0, 1]).
    engine::Vec2 GetPosition(int segmentIndex, float t) const;
    /// Points along the path about `spacing` apart, starting at point 0. `resolution` sets how finely each
    /// segment is walked (10 steps per unit of estimated length at 1). A spacing or resolution that is not
    /// a positive finite number, or a request that would produce millions of points, is logged and
    /// answered with the anchors alone.
    std::vector<engine::Vec2> CalculateEvenlySpacedPoints(float spacing, float resolution = 1) const;
    int LoopIndex(int i) const;

    const std::vector<engine::Vec2>& Points() const { return points; }

  private:
    void AutoSetAllAffectedControlPoints(int updatedAnchorIndex);
    void AutoSetAllControlPoints();
    void AutoSetStartAndEndControls();
    void AutoSetAnchorControlPoints(int anchorIndex);
    bool InRangeOrClosed(int i) const { return (i >= 0 && i < NumPoints()) || isClosed; }
    engine::Vec2& P(int i) { return points[static_cast<size_t>(LoopIndex(i))]; }

    std::vector<engine::Vec2> points;
    bool isClosed = false;
    bool autoSetControlPoints = false;
};

}  // namespace kit

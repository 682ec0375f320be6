/*
 * Edits a flat list of anchors and controls, and samples the curve they describe. Edits change the
 * list first and then, in automatic mode, derive controls from neighbouring anchors through
 * AutoSetAnchorControlPoints, with the free ends of an open path treated last. Because the role of
 * a point follows from its index modulo 3, insertions and removals go in groups that keep anchors
 * on multiples of 3. Sampling goes through GetPointsInSegment, which hides the wrap of a closed
 * path.
 */
#include "kit/spline/SplinePath.h"

#include <cmath>

#include "engine/core/Log.h"
#include "kit/spline/Bezier.h"

namespace kit {

using engine::SafeNormalize;
using engine::Vec2;

SplinePath::SplinePath(Vec2 centre) {
    points = {centre + Vec2(-1, 0), centre + Vec2(-0.5f, 0.5f), centre + Vec2(0.5f, -0.5f),
              centre + Vec2(1, 0)};
}

int SplinePath::LoopIndex(int i) const {
    int n = NumPoints();
    if (n == 0) return 0;
    // C++ remainders keep the sign of the dividend, hence the second step: with 12 points, -1
    // gives -1, then 11.
    return ((i % n) + n) % n;
}

void SplinePath::SetIsClosed(bool closed) {
    if (isClosed == closed || NumPoints() < 2) return;
    isClosed = closed;
    if (closed) {
        int n = NumPoints();
        // Each new control mirrors the existing control on the other side of its anchor, so the
        // curve passes smoothly through both the last anchor and anchor 0.
        Vec2 a = points[n - 1] * 2.0f - points[n - 2];
        Vec2 b = points[0] * 2.0f - points[1];
        points.push_back(a);
        points.push_back(b);
        if (autoSetControlPoints) {
            AutoSetAnchorControlPoints(0);
            // Counted after the two controls were added: a path of 4 points now has 6, and its
            // last anchor is at 3.
            AutoSetAnchorControlPoints(NumPoints() - 3);
        }
    } else {
        points.resize(points.size() - 2);
        if (autoSetControlPoints) AutoSetStartAndEndControls();
    }
}

void SplinePath::SetAutoSetControlPoints(bool on) {
    if (autoSetControlPoints == on) return;
    autoSetControlPoints = on;
    if (on) AutoSetAllControlPoints();
}

void SplinePath::AddSegment(Vec2 anchorPos) {
    int n = NumPoints();
    if (n < 2) return;
    // Mirroring the control before the old end anchor makes the new segment leave in the direction
    // the path arrived.
    Vec2 control = points[n - 1] * 2.0f - points[n - 2];
    points.push_back(control);
    points.push_back((control + anchorPos) * 0.5f);
    points.push_back(anchorPos);
    if (autoSetControlPoints) AutoSetAllAffectedControlPoints(NumPoints() - 1);
}

void SplinePath::SplitSegment(Vec2 anchorPos, int segmentIndex) {
    if (segmentIndex < 0 || segmentIndex >= NumSegments()) return;
    // The insertion falls between the segment's two controls. For segment 0 it starts at 2: the
    // new anchor lands on 3, its controls on 2 and 4, and the old second control moves to 5, still
    // just before its anchor.
    int at = segmentIndex * 3 + 2;
    points.insert(points.begin() + at, {Vec2(0), anchorPos, Vec2(0)});
    if (autoSetControlPoints)
        AutoSetAllAffectedControlPoints(at + 1);
    else
        AutoSetAnchorControlPoints(at + 1);
}

void SplinePath::DeleteSegment(int anchorIndex) {
    int n = NumPoints();
    if (NumSegments() <= 1 || (NumSegments() <= 2 && isClosed)) return;
    if (anchorIndex < 0 || anchorIndex >= n || anchorIndex % 3 != 0) return;
    auto first = points.begin();
    if (anchorIndex == 0) {
        // Anchor 3 is about to become anchor 0, and on a closed path the control before anchor 0
        // is the last point. Its incoming control at 2 is saved there before the erase removes it.
        if (isClosed) points[n - 1] = points[2];
        points.erase(first, first + 3);
    } else if (anchorIndex == n - 1 && !isClosed) {
        // The end anchor has no following control, so it goes with the two controls of the last
        // segment.
        points.erase(first + anchorIndex - 2, first + anchorIndex + 1);
    } else {
        points.erase(first + anchorIndex - 1, first + anchorIndex + 2);
    }
}

void SplinePath::MovePoint(int i, Vec2 pos) {
    if (i < 0 || i >= NumPoints()) return;
    bool isAnchor = i % 3 == 0;
    if (!isAnchor && autoSetControlPoints) return;
    Vec2 delta = pos - points[i];
    points[i] = pos;
    // Only anchors get this far in automatic mode, since controls were turned away above.
    if (autoSetControlPoints) {
        AutoSetAllAffectedControlPoints(i);
        return;
    }
    if (isAnchor) {
        // The neighbours shift by the same delta, which keeps the shape of the handles; an open
        // path's end anchor has just one neighbour.
        if (i + 1 < NumPoints() || isClosed) P(i + 1) += delta;
        if (i - 1 >= 0 || isClosed) P(i - 1) += delta;
        return;
    }
    // Finds the anchor this control belongs to and the control across it: moving 2 gives anchor 3
    // and opposite 4, moving 4 gives anchor 3 and opposite 2.
    bool nextIsAnchor = (i + 1) % 3 == 0;
    int opposite = nextIsAnchor ? i + 2 : i - 2;
    int anchor = nextIsAnchor ? i + 1 : i - 1;
    if ((opposite >= 0 && opposite < NumPoints()) || isClosed) {
        // The opposite control keeps its own distance from the anchor and only turns.
        float dist = glm::length(P(anchor) - P(opposite));
        Vec2 dir = SafeNormalize(P(anchor) - pos);
        P(opposite) = P(anchor) + dir * dist;
    }
}

void SplinePath::AutoSetAllAffectedControlPoints(int updatedAnchorIndex) {
    // An anchor's controls depend on the anchors either side, so moving anchor 6 also affects
    // those of 3 and 9.
    for (int i = updatedAnchorIndex - 3; i <= updatedAnchorIndex + 3; i += 3)
        if (InRangeOrClosed(i)) AutoSetAnchorControlPoints(LoopIndex(i));
    // Must come last: it reads the inner controls set just above and replaces the values given to
    // the end ones.
    AutoSetStartAndEndControls();
}

void SplinePath::AutoSetAllControlPoints() {
    for (int i = 0; i < NumPoints(); i += 3) AutoSetAnchorControlPoints(i);
    AutoSetStartAndEndControls();
}

void SplinePath::AutoSetStartAndEndControls() {
    int n = NumPoints();
    if (isClosed || n < 4) return;
    // An end anchor has a neighbour on one side only, so its control is placed halfway to the
    // nearest control of the adjacent anchor.
    points[1] = (points[0] + points[2]) * 0.5f;
    points[n - 2] = (points[n - 1] + points[n - 3]) * 0.5f;
}

// Places both controls on one line through the anchor, each at half the distance to the anchor on
// its side. With the anchor at (0, 0) and neighbours at (-2, 0) and (4, 0), dir becomes (-1, 0)
// and the distances 2 and -4, which puts the controls at (-1, 0) and (2, 0).
void SplinePath::AutoSetAnchorControlPoints(int anchorIndex) {
    Vec2 anchorPos = P(anchorIndex);
    Vec2 dir(0);
    float distances[2] = {0, 0};
    if (anchorIndex - 3 >= 0 || isClosed) {
        Vec2 offset = P(anchorIndex - 3) - anchorPos;
        dir += SafeNormalize(offset);
        distances[0] = glm::length(offset);
    }
    if (anchorIndex + 3 < NumPoints() || isClosed) {
        Vec2 offset = P(anchorIndex + 3) - anchorPos;
        dir -= SafeNormalize(offset);
        // Negative because dir points towards the previous anchor, while this control lies the
        // other way.
        distances[1] = -glm::length(offset);
    }
    dir = SafeNormalize(dir);
    for (int k = 0; k < 2; ++k) {
        int control = anchorIndex + k * 2 - 1;
        if (InRangeOrClosed(control)) P(control) = anchorPos + dir * distances[k] * 0.5f;
    }
}

std::array<Vec2, 4> SplinePath::GetPointsInSegment(int segmentIndex) const {
    int s = std::clamp(segmentIndex, 0, std::max(0, NumSegments() - 1));
    // On a closed path the last segment's fourth index equals the number of points, and operator[]
    // wraps it to anchor 0.
    return {(*this)[s * 3], (*this)[s * 3 + 1], (*this)[s * 3 + 2], (*this)[s * 3 + 3]};
}

Vec2 SplinePath::GetPosition(int segmentIndex, float t) const {
    auto p = GetPointsInSegment(segmentIndex);
    return Bezier::EvaluateCubic(p[0], p[1], p[2], p[3], t);
}

std::vector<Vec2> SplinePath::CalculateEvenlySpacedPoints(float spacing, float resolution) const {
    auto anchors = [this] {
        std::vector<Vec2> out;
        int last = isClosed ? NumPoints() - 1 : NumPoints();
        for (int i = 0; i < last; i += 3) out.push_back(points[i]);
        return out;
    };
    if (NumPoints() < 4) return anchors();
    bool valid = std::isfinite(spacing) && spacing > 0 && std::isfinite(resolution) && resolution > 0;
    // Bound the work before starting: the walk below takes one step per division and emits about one
    // point per `spacing` of length, and both counts come straight from the caller's numbers.
    constexpr double kMaxWork = 1e6;
    double divisionsTotal = 0, lengthTotal = 0;
    if (valid) {
        for (int s = 0; s < NumSegments(); ++s) {
            auto p = GetPointsInSegment(s);
            double net = glm::length(p[0] - p[1]) + glm::length(p[1] - p[2]) + glm::length(p[2] - p[3]);
            // The curve's length lies between its chord and its control polygon; this estimate
            // only sets the step count. A straight segment of length 3 with evenly spread controls
            // gives 3 + 1.5 = 4.5, so 45 divisions at resolution 1.
            double estimated = glm::length(p[0] - p[3]) + net / 2;
            divisionsTotal += std::ceil(estimated * resolution * 10);
            lengthTotal += net;
        }
        valid = divisionsTotal <= kMaxWork && lengthTotal / spacing <= kMaxWork;
    }
    if (!valid) {
        engine::LogError(
            "CalculateEvenlySpacedPoints needs a positive spacing and resolution within reach (spacing {0}, "
            "resolution {1}); returning the anchors",
            spacing, resolution);
        return anchors();
    }

    std::vector<Vec2> result{points[0]};
    Vec2 previous = points[0];
    // Length walked since the last emitted point. It lives outside the loop so that spacing runs
    // on across segment joints.
    float carried = 0;
    for (int s = 0; s < NumSegments(); ++s) {
        auto p = GetPointsInSegment(s);
        float net = glm::length(p[0] - p[1]) + glm::length(p[1] - p[2]) + glm::length(p[2] - p[3]);
        float estimated = glm::length(p[0] - p[3]) + net / 2;
        float divisions = std::ceil(estimated * resolution * 10);
        float t = 0;
        while (t <= 1) {
            // The last step may take t beyond 1; the clamp in the evaluation then lands it on the
            // segment's end.
            t += 1.0f / divisions;
            Vec2 point = Bezier::EvaluateCubic(p[0], p[1], p[2], p[3], t);
            carried += glm::length(previous - point);
            // One step can emit several points. With spacing 1 and a step of 2.5 from nothing
            // carried, points fall 1.5 and 0.5 before the step's end, and 0.5 is carried on. A
            // remainder shorter than the spacing at the path's end gets no point.
            while (carried >= spacing) {
                float overshoot = carried - spacing;
                Vec2 added = point + SafeNormalize(previous - point) * overshoot;
                result.push_back(added);
                carried = overshoot;
                previous = added;
            }
            previous = point;
        }
    }
    return result;
}

}  // namespace kit

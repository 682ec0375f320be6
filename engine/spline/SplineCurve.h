#pragma once
// One cubic Bézier curve of a spline, in world space, with the tables that make arc-length queries cheap.
//
// Building a curve (the constructor) integrates its speed over kSteps steps (Simpson's rule) and fills small
// tables: the arc length and speed at evenly spaced parameters, the shape of each step, and for evenly
// spaced distances the step that holds them. After that, sampling at a distance costs one table look-up, a
// walk of a step or two (a few more where the parameter crawls), a cubic inside the step (Newton rounds next
// to a zero handle) and one evaluation: constant time, no allocation. Lengths and placements agree to about
// float precision for the curves of a level. A curve is immutable; the spline builds new ones after an edit.
// Plain value type; const members are safe to call from any thread.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/spline/SplineSample.h"

namespace engine {

class SplineCurve {
  public:
    static constexpr int kSteps = 128;         ///< steps of the length table
    static constexpr int kCells = 2 * kSteps;  ///< cells of the distance-to-step table
    static constexpr int kCoarse = 32;         ///< evenly spaced probes before projection refines

    SplineCurve() = default;
    /// p0..p3 are the control points; up and roll at either end are interpolated along the arc length.
    SplineCurve(const std::array<Vec3, 4>& points, Vec3 startUp, Vec3 endUp, float startRoll, float endRoll);

    const std::array<Vec3, 4>& Points() const { return m_p; }
    float Length() const { return m_length; }

    /// The Bézier polynomial; t is clamped to [0, 1].
    Vec3 Evaluate(float t) const;
    /// Derivative with respect to t (not unit).
    Vec3 Derivative(float t) const;
    /// Unit direction of travel at t. Where the derivative vanishes (a zero handle) the limit direction is
    /// used, and a curve whose points all coincide reports world forward.
    Vec3 Tangent(float t) const;

    /// Arc length from the start to parameter t, and its inverse. Distances are clamped to [0, Length()].
    float DistanceAtT(float t) const;
    float TAtDistance(float distance) const;

    SplineSample SampleAtT(float t) const;
    /// distance is clamped to [0, Length()]; NaN counts as 0.
    SplineSample SampleAtDistance(float distance) const;

    /// The sample nearest to a world point: coarse probes, then a local refinement of the best one.
    /// Finds the global nearest point for curves that do not double back on themselves within 1/kCoarse of
    /// their parameter range, which holds for any path a level would author.
    SplineSample Project(Vec3 point) const;
    /// Lower bound of the squared distance from `point` to any point of the curve (the control points'
    /// bounding box holds the whole curve). Lets a caller skip curves that cannot be nearer.
    float BoundsDistanceSq(Vec3 point) const;

    /// Curve index stamped on every sample this curve makes.
    void SetIndex(int index) { m_index = index; }

  private:
    float Speed(float t) const;
    Vec3 TangentFrom(Vec3 derivative, float t) const;
    /// Arc length from the start of a step to t within it, by Simpson's rule; also gives the speed at t.
    float ArcInStep(int step, float t, float& speedAtT) const;
    static constexpr int kNewtonRounds = 12;
    float DistanceSq(float t, Vec3 point) const;
    SplineSample MakeSample(float t, float distance) const;

    std::array<Vec3, 4> m_p{};
    Vec3 m_startUp{0, 1, 0}, m_endUp{0, 1, 0};
    float m_startRoll = 0, m_endRoll = 0;
    bool m_sameUp = true;
    float m_length = 0;
    float m_invLength = 0;
    int m_index = 0;
    Vec3 m_boundsMin{0}, m_boundsMax{0};
    std::array<float, kSteps + 1> m_speeds{};  // |derivative| at t = i / kSteps
    // Per step, side by side so a sample touches one cache line: the arc length at its start, 1 / its
    // length, and the Hermite slopes of t over distance (kNoSlope: use Newton instead). One extra entry
    // holds the total length as the start of a step past the end.
    struct StepShape {
        float start = 0, invSpan = 0, m0 = 0, m1 = 0;
    };
    static constexpr float kNoSlope = -1.0f;
    std::array<StepShape, kSteps + 1> m_shapes{};
    std::array<uint8_t, kCells + 1> m_cellStart{};  // the step holding distance j * length / kCells
    std::array<Vec3, kCoarse + 1> m_coarse{};       // positions at t = i / kCoarse
};

}  // namespace engine

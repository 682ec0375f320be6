#include "engine/spline/SplineCurve.h"

#include <cmath>

namespace engine {

namespace {

Vec3 UpOrWorldUp(Vec3 up) {
    Vec3 n = SafeNormalize(up);
    return n == Vec3(0) ? kUp : n;
}

}  // namespace

SplineCurve::SplineCurve(const std::array<Vec3, 4>& points, Vec3 startUp, Vec3 endUp, float startRoll,
                         float endRoll)
    : m_p(points),
      m_startUp(UpOrWorldUp(startUp)),
      m_endUp(UpOrWorldUp(endUp)),
      m_startRoll(startRoll),
      m_endRoll(endRoll) {
    m_sameUp = m_startUp == m_endUp;
    m_boundsMin = m_boundsMax = m_p[0];
    for (const Vec3& p : m_p) {
        m_boundsMin = glm::min(m_boundsMin, p);
        m_boundsMax = glm::max(m_boundsMax, p);
    }

    std::array<float, kSteps + 1> lengths{};  // arc length at t = i / kSteps
    lengths[0] = 0;
    m_speeds[0] = Speed(0);
    for (int i = 1; i <= kSteps; ++i) {
        float lo = static_cast<float>(i - 1) / kSteps, hi = static_cast<float>(i) / kSteps;
        m_speeds[i] = Speed(hi);
        lengths[i] = lengths[i - 1] +
                     (hi - lo) / 6.0f * (m_speeds[i - 1] + 4.0f * Speed(0.5f * (lo + hi)) + m_speeds[i]);
    }
    m_length = lengths[kSteps];
    for (int i = 0; i < kSteps; ++i) {
        float span = lengths[i + 1] - lengths[i];
        StepShape& shape = m_shapes[i];
        shape.start = lengths[i];
        shape.invSpan = span > 0 ? 1.0f / span : 0.0f;
        // Slopes of the step's parameter over its distance, both scaled to [0, 1]; the cubic through them
        // stays monotonic up to 3. A zero speed makes a slope infinite.
        float m0 = m_speeds[i] > 0 ? span * kSteps / m_speeds[i] : 4.0f;
        float m1 = m_speeds[i + 1] > 0 ? span * kSteps / m_speeds[i + 1] : 4.0f;
        bool smooth = m0 <= 3.0f && m1 <= 3.0f;
        shape.m0 = smooth ? m0 : kNoSlope;
        shape.m1 = smooth ? m1 : kNoSlope;
    }
    m_shapes[kSteps].start = m_length;
    m_invLength = m_length > 0 ? 1.0f / m_length : 0.0f;

    int chord = 0;
    for (int j = 0; j <= kCells; ++j) {
        float d = m_length * static_cast<float>(j) / kCells;
        while (chord < kSteps - 1 && lengths[chord + 1] < d) ++chord;
        m_cellStart[j] = static_cast<uint8_t>(chord);
    }
    for (int i = 0; i <= kCoarse; ++i) m_coarse[i] = Evaluate(static_cast<float>(i) / kCoarse);
}

Vec3 SplineCurve::Evaluate(float t) const {
    // de Casteljau in the a + (b - a) t form: a coordinate that all four points share comes out exactly,
    // so straight axis-aligned legs give exact distances and exact ties between curves stay ties.
    t = Clamp01(t);
    if (t == 1.0f) return m_p[3];
    Vec3 a = m_p[0] + (m_p[1] - m_p[0]) * t;
    Vec3 b = m_p[1] + (m_p[2] - m_p[1]) * t;
    Vec3 c = m_p[2] + (m_p[3] - m_p[2]) * t;
    Vec3 ab = a + (b - a) * t;
    Vec3 bc = b + (c - b) * t;
    return ab + (bc - ab) * t;
}

Vec3 SplineCurve::Derivative(float t) const {
    t = Clamp01(t);
    float u = 1.0f - t;
    return (3.0f * u * u) * (m_p[1] - m_p[0]) + (6.0f * u * t) * (m_p[2] - m_p[1]) +
           (3.0f * t * t) * (m_p[3] - m_p[2]);
}

Vec3 SplineCurve::Tangent(float t) const {
    return TangentFrom(Derivative(t), t);
}

Vec3 SplineCurve::TangentFrom(Vec3 d, float t) const {
    float sq = glm::dot(d, d);
    if (sq >= 1e-10f) return d * (1.0f / std::sqrt(sq));
    // A zero handle stops the derivative at an end. Near the start the curve then leaves along its second
    // derivative; near the end it arrives against it (the derivative is about -(1 - t) B''(1)). Failing
    // both, the chord of the hull.
    t = Clamp01(t);
    float u = 1.0f - t;
    Vec3 second = u * (m_p[2] - 2.0f * m_p[1] + m_p[0]) + t * (m_p[3] - 2.0f * m_p[2] + m_p[1]);
    d = SafeNormalize(t < 0.5f ? second : -second);
    if (d != Vec3(0)) return d;
    d = SafeNormalize(m_p[3] - m_p[0]);
    return d == Vec3(0) ? kForward : d;
}

float SplineCurve::Speed(float t) const {
    return glm::length(Derivative(t));
}

float SplineCurve::ArcInStep(int step, float t, float& speedAtT) const {
    float lo = static_cast<float>(step) / kSteps;
    speedAtT = Speed(t);
    return (t - lo) / 6.0f * (m_speeds[step] + 4.0f * Speed(0.5f * (lo + t)) + speedAtT);
}

float SplineCurve::DistanceAtT(float t) const {
    t = Clamp01(t);
    int i = std::min(static_cast<int>(t * kSteps), kSteps - 1);
    float speed;
    float arc = ArcInStep(i, t, speed);
    return std::min(m_shapes[i].start + arc, m_shapes[i + 1].start);
}

float SplineCurve::TAtDistance(float distance) const {
    if (!(distance > 0) || m_length <= 0) return 0;  // also NaN
    if (distance >= m_length) return 1;
    int cell = std::min(static_cast<int>(distance * (kCells / m_length)), kCells - 1);
    int i = m_cellStart[cell];
    while (i < kSteps - 1 && m_shapes[i + 1].start < distance) ++i;
    const StepShape& shape = m_shapes[i];
    float f = Clamp01((distance - shape.start) * shape.invSpan);
    float lo = static_cast<float>(i) / kSteps, hi = static_cast<float>(i + 1) / kSteps;
    // Within the step the parameter follows the arc length as a cubic Hermite: its slopes at both ends are
    // known from the speed table, so the answer is good to about float precision without evaluating the
    // curve. Slopes beyond 3 (a speed near zero, at a zero handle) would let the cubic double back; there
    // the linear guess is refined by Newton rounds on the arc length instead.
    if (shape.m0 != kNoSlope) {
        float f2 = f * f, f3 = f2 * f;
        float u = (f3 - 2.0f * f2 + f) * shape.m0 + (3.0f * f2 - 2.0f * f3) + (f3 - f2) * shape.m1;
        return std::clamp((static_cast<float>(i) + u) * (1.0f / kSteps), lo, hi);
    }
    float t = (static_cast<float>(i) + f) / kSteps;
    // Next to a zero speed the arc length is about quadratic in t; Newton converges from either side of
    // it, quickly once near. The bracket keeps a step that lands on the zero speed itself from stalling.
    float tolerance = 1e-6f * m_length;
    for (int round = 0; round < kNewtonRounds; ++round) {
        float speed;
        float error = shape.start + ArcInStep(i, t, speed) - distance;
        if (std::abs(error) <= tolerance) break;
        if (error > 0)
            hi = t;
        else
            lo = t;
        float next = speed > 1e-12f ? t - error / speed : lo - 1.0f;
        t = next > lo && next < hi ? next : 0.5f * (lo + hi);
    }
    return t;
}

SplineSample SplineCurve::MakeSample(float t, float distance) const {
    SplineSample s;
    s.t = t;
    s.distance = distance;
    s.curveIndex = m_index;
    // One de Casteljau pass gives the point and, from its last two lerps, the derivative 3 (bc - ab).
    float tc = Clamp01(t);
    Vec3 a = m_p[0] + (m_p[1] - m_p[0]) * tc;
    Vec3 b = m_p[1] + (m_p[2] - m_p[1]) * tc;
    Vec3 c = m_p[2] + (m_p[3] - m_p[2]) * tc;
    Vec3 ab = a + (b - a) * tc;
    Vec3 bc = b + (c - b) * tc;
    s.location = tc == 1.0f ? m_p[3] : ab + (bc - ab) * tc;
    Vec3 derivative = 3.0f * (bc - ab);
    float speedSq = glm::dot(derivative, derivative);
    s.tangent = speedSq >= 1e-10f ? derivative * (1.0f / std::sqrt(speedSq)) : TangentFrom(derivative, tc);
    float along = m_length > 0 ? distance * m_invLength : t;
    s.roll = LerpUnclamped(m_startRoll, m_endRoll, along);
    Vec3 up = m_sameUp ? m_startUp : Slerp(m_startUp, m_endUp, along);
    // The frame of LookRotation(tangent, up) turned by roll about the tangent, built in place: this runs
    // for every sample a rider takes.
    Vec3 right = glm::cross(up, s.tangent);
    float len = glm::length(right);
    if (len < 1e-5f) {
        Quat frame = LookRotation(s.tangent, up);
        s.orientation = s.roll != 0 ? frame * AngleAxis(s.roll, kForward) : frame;
        s.up = s.orientation * kUp;
        return s;
    }
    right *= 1.0f / len;
    Vec3 frameUp = glm::cross(s.tangent, right);
    if (s.roll != 0) {
        float cs = std::cos(s.roll * kDeg2Rad), sn = std::sin(s.roll * kDeg2Rad);
        Vec3 r = cs * right + sn * frameUp;
        frameUp = cs * frameUp - sn * right;
        right = r;
    }
    s.up = frameUp;
    s.orientation = glm::quat_cast(Mat3(right, frameUp, s.tangent));  // orthonormal: already unit
    return s;
}

SplineSample SplineCurve::SampleAtT(float t) const {
    t = std::isnan(t) ? 0.0f : Clamp01(t);
    return MakeSample(t, DistanceAtT(t));
}

SplineSample SplineCurve::SampleAtDistance(float distance) const {
    float d = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, m_length);
    return MakeSample(TAtDistance(d), d);
}

float SplineCurve::DistanceSq(float t, Vec3 point) const {
    Vec3 d = Evaluate(t) - point;
    return glm::dot(d, d);
}

SplineSample SplineCurve::Project(Vec3 point) const {
    int best = 0;
    float bestSq = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= kCoarse; ++i) {
        Vec3 d = m_coarse[i] - point;
        float sq = glm::dot(d, d);
        if (sq < bestSq) {
            bestSq = sq;
            best = i;
        }
    }
    // Pattern search around the best probe: the step halves each round, so 30 rounds reach the float
    // resolution of t. It only moves on a strict improvement, so a probe that is already the nearest point
    // (an end, or an exact vertex) stays exactly where it is.
    float t = static_cast<float>(best) / kCoarse;
    float step = 1.0f / kCoarse;
    for (int round = 0; round < 30; ++round) {
        float lo = std::max(0.0f, t - step), hi = std::min(1.0f, t + step);
        float loSq = DistanceSq(lo, point), hiSq = DistanceSq(hi, point);
        if (loSq < bestSq && loSq <= hiSq) {
            t = lo;
            bestSq = loSq;
        } else if (hiSq < bestSq) {
            t = hi;
            bestSq = hiSq;
        } else {
            step *= 0.5f;
        }
    }
    return MakeSample(t, DistanceAtT(t));
}

float SplineCurve::BoundsDistanceSq(Vec3 point) const {
    Vec3 d = glm::max(glm::max(m_boundsMin - point, point - m_boundsMax), Vec3(0));
    return glm::dot(d, d);
}

}  // namespace engine

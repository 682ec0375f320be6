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

    m_lengths[0] = 0;
    for (int i = 1; i <= kSteps; ++i)
        m_lengths[i] =
            m_lengths[i - 1] + ArcBetween(static_cast<float>(i - 1) / kSteps, static_cast<float>(i) / kSteps);
    m_length = m_lengths[kSteps];

    int chord = 0;
    for (int j = 0; j <= kCells; ++j) {
        float d = m_length * static_cast<float>(j) / kCells;
        while (chord < kSteps - 1 && m_lengths[chord + 1] < d) ++chord;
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
    Vec3 d = SafeNormalize(Derivative(t));
    if (d != Vec3(0)) return d;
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

float SplineCurve::ArcBetween(float a, float b) const {
    return (b - a) / 6.0f * (Speed(a) + 4.0f * Speed(0.5f * (a + b)) + Speed(b));
}

float SplineCurve::DistanceAtT(float t) const {
    t = Clamp01(t);
    int i = std::min(static_cast<int>(t * kSteps), kSteps - 1);
    float arc = ArcBetween(static_cast<float>(i) / kSteps, t);
    return std::min(m_lengths[i] + arc, m_lengths[i + 1]);
}

float SplineCurve::TAtDistance(float distance) const {
    if (!(distance > 0) || m_length <= 0) return 0;  // also NaN
    if (distance >= m_length) return 1;
    int cell = std::min(static_cast<int>(distance * (kCells / m_length)), kCells - 1);
    int i = m_cellStart[cell];
    while (i < kSteps - 1 && m_lengths[i + 1] < distance) ++i;
    float span = m_lengths[i + 1] - m_lengths[i];
    float f = span > 0 ? Clamp01((distance - m_lengths[i]) / span) : 0.0f;
    float lo = static_cast<float>(i) / kSteps, hi = static_cast<float>(i + 1) / kSteps;
    float t = (static_cast<float>(i) + f) / kSteps;
    // The speed changes within a step, so the linear guess is refined by Newton's method on the arc
    // length; two rounds bring it to float precision everywhere but right next to a zero handle, where a
    // whole step is a tiny stretch of path anyway.
    for (int round = 0; round < 2; ++round) {
        float speed = Speed(t);
        if (!(speed > 1e-12f)) break;
        float error = m_lengths[i] + ArcBetween(lo, t) - distance;
        t = std::clamp(t - error / speed, lo, hi);
    }
    return t;
}

SplineSample SplineCurve::MakeSample(float t, float distance) const {
    SplineSample s;
    s.t = t;
    s.distance = distance;
    s.curveIndex = m_index;
    s.location = Evaluate(t);
    s.tangent = Tangent(t);
    float along = m_length > 0 ? distance / m_length : t;
    s.roll = LerpUnclamped(m_startRoll, m_endRoll, along);
    Vec3 up = m_sameUp ? m_startUp : Slerp(m_startUp, m_endUp, along);
    Quat frame = LookRotation(s.tangent, up);
    s.orientation = s.roll != 0 ? frame * AngleAxis(s.roll, kForward) : frame;
    s.up = s.orientation * kUp;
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

/*
 * Evaluates key-framed curves and colour gradients. Both keep their keys sorted by time, through a
 * stable sort in the constructors and an ordered insert in AddKey, because evaluation relies on
 * that order to find the segment around a time. Beyond the first and last key the end value is
 * held.
 */
#include "engine/math/Curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) {
    std::stable_sort(m_keys.begin(), m_keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // With both inner tangents equal to the chord slope the cubic becomes a straight line. From
    // (0,0) to (2,10) the slope is 5, and time 1 gives 1.25 + 5 - 1.25 = 5.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}
Curve Curve::Constant(float t0, float t1, float v) {
    return Curve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}
Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void Curve::AddKey(CurveKey key) {
    // Lands after existing keys of the same time, the order the constructor's stable sort also
    // gives.
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    m_keys.insert(it, key);
}

float Curve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.0f;
    if (m_keys.size() == 1 || time <= m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;
    // The time is now strictly inside the range, so a key exists on both sides. Where two inner
    // keys share a time, the later one supplies the value at that time.
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are in value per unit of time, so they are scaled by dt to fit the 0 to 1
    // parameter.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas)
    : m_colors(std::move(colors)), m_alphas(std::move(alphas)) {
    std::stable_sort(m_colors.begin(), m_colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(m_alphas.begin(), m_alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

template <class K, class V, class Get>
static V Blend(const std::vector<K>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        // Where two inner keys share a time, the earlier one wins exactly at that time, the
        // opposite of Curve.
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}

Color Gradient::Evaluate(float t) const {
    // Colour and alpha are separate tracks with their own key times. A missing track gives white
    // or full opacity, and the alpha inside a colour key is ignored.
    Vec3 rgb = Blend(m_colors, t, Vec3(1),
                     [](const GradientColorKey& k) { return Vec3(k.color.r, k.color.g, k.color.b); });
    float a = Blend(m_alphas, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

}  // namespace engine

#pragma once
// Key-framed curves (cubic Hermite between keys, clamped outside them) and colour gradients.
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const CurveKey&) const = default;
};

class Curve {
  public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    static Curve Linear(float t0, float v0, float t1, float v1);
    static Curve Constant(float t0, float t1, float v);
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

    /// Value at `time`; an empty curve gives 0, one key gives its value, outside the keys the end value.
    float Evaluate(float time) const;
    const std::vector<CurveKey>& Keys() const { return m_keys; }
    int Length() const { return static_cast<int>(m_keys.size()); }
    void AddKey(CurveKey key);
    float StartTime() const { return m_keys.empty() ? 0.0f : m_keys.front().time; }
    float EndTime() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

  private:
    std::vector<CurveKey> m_keys;  // sorted by time
};

struct GradientColorKey {
    Color color;
    float time = 0;
    bool operator==(const GradientColorKey&) const = default;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
  public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    /// Colour at `t` in [0, 1], colour and alpha keys blended linearly and clamped at the ends.
    Color Evaluate(float t) const;
    const std::vector<GradientColorKey>& ColorKeys() const { return m_colors; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return m_alphas; }

  private:
    std::vector<GradientColorKey> m_colors;
    std::vector<GradientAlphaKey> m_alphas;
};

}  // namespace engine

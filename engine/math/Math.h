#pragma once
// Vector, quaternion and matrix types and the helpers the game relies on.
// Frame: Y up, +Z forward, +X right (left-handed). Euler angles are degrees applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// "Float epsilon": the smallest positive float.
inline constexpr float kFloatEpsilon = std::numeric_limits<float>::denorm_min();

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec4 Lerp(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * Clamp01(t);
}

/// Same as Unity-style approximate compare: relative to magnitude, with a floor of 8 * float epsilon.
bool Approximately(float a, float b);

// Inline: strips and steering call these per point and per body, and the engine is shared libraries.
/// Normalising a vector shorter than 1e-5 gives the zero vector.
inline Vec3 SafeNormalize(Vec3 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}
inline Vec2 SafeNormalize(Vec2 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec2(0);
}
inline float Magnitude(Vec3 v) {
    return glm::length(v);
}

/// Wraps to (-180, 180]: the shortest signed difference from `current` to `target` in degrees.
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
/// Repeat t into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);

/// Critically damped smoothing. `velocity` is the caller's state; smoothTime is at least 0.0001.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float dt);
Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed, float dt);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt);
/// Smooths a rotation component-wise along the shorter arc; `deriv` is the caller's state.
Quat SmoothDamp(Quat rot, Quat target, Quat& deriv, float smoothTime, float dt);

// Rotations
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation whose +Z is `forward` and whose +Y is as close to `up` as possible. Zero forward gives identity;
/// forward parallel to up still gives a valid rotation.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
Quat FromToRotation(Vec3 from, Vec3 to);
/// Rotation from Euler degrees, applied Z, then X, then Y.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3(x, y, z));
}
/// Euler degrees in [0, 360) of a rotation, inverse of Euler().
Vec3 ToEuler(Quat q);
/// Angle between two rotations in degrees.
float Angle(Quat a, Quat b);
/// Angle between two vectors in degrees, in [0, 180].
float Angle(Vec3 a, Vec3 b);
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
Quat Slerp(Quat a, Quat b, float t);
Quat Lerp(Quat a, Quat b, float t);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 Project(Vec3 v, Vec3 onNormal);
Vec3 Reflect(Vec3 dir, Vec3 normal);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec2 ClampMagnitude(Vec2 v, float maxLength);

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

/// Axis-aligned box.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    void Encapsulate(Vec3 p);
    static Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

/// A plane n·x + d = 0, n unit length.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Plane() = default;
    Plane(Vec3 n, Vec3 point) : normal(SafeNormalize(n)), distance(-glm::dot(normal, point)) {}
    float SignedDistance(Vec3 p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(Vec3 p) const { return SignedDistance(p) > 0; }
};

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float d) const { return origin + direction * d; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

/// RGBA colour in linear 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
    static Color Lerp(const Color& a, const Color& b, float t);
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    bool operator==(const Color&) const = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine

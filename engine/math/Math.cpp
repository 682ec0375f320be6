/*
 * Stateless helpers for scalars, angles in degrees, smoothing, vectors and quaternions. The
 * smoothing functions keep their velocity in a reference argument, which the caller must hold on
 * to and pass back on the next step. Rotations treat local z as forward and compose Euler angles
 * as Y * X * Z, and ToEuler depends on that same order. Many functions answer degenerate input,
 * such as a zero axis, with identity or zero rather than NaN.
 */
#include "engine/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

bool Approximately(float a, float b) {
    // The tolerance grows with the larger operand, about 0.001 at 1000, and has a fixed floor so
    // that values near zero can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kFloatEpsilon * 8);
}

float Repeat(float t, float length) {
    // Floor rather than truncation wraps negatives upwards: -30 with length 360 gives 330. The
    // clamp absorbs rounding at the ends.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    // For length 3, t = 4 gives 3 - |4 - 3| = 2, already on the way back.
    return length - std::fabs(t - length);
}

// The shortest signed turn, in (-180, 180]: from 350 to 10, Repeat(-340) gives 20.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters for a negative maxDelta, which moves away from the target: at the
    // target there is no direction to divide out.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // The result is not wrapped: from 10 towards 350 by 15 gives -5.
    return MoveTowards(current, current + delta, maxDelta);
}

// A critically damped spring, with e a polynomial approximation of exp(-x) that stays stable for
// large steps. The velocity is both read and updated.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the gap limits the speed; the spring then chases a nearer, temporary target.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // True when the step reached or passed the real target, from either side. Going from 0 to 10,
    // a result of 10.2 is set to 10 and the velocity cleared, so it cannot oscillate.
    if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
        result = originalTarget;
        velocity = 0.0f;
    }
    return result;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float dt) {
    // Moves the target to the nearest equivalent angle: from 350, a target of 10 becomes 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
}

template <class V>
static V SmoothDampVec(V current, V target, V& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V change = current - target;
    V originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    // Limits the length, not each component, so the direction of travel is kept.
    if (len > maxChange && len > 0.0f) change = change / len * maxChange;
    target = current - change;
    V temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    V result = target + (change + temp) * e;
    // A positive dot product means the result lies beyond the target as seen from the start.
    if (glm::dot(originalTarget - current, result - originalTarget) > 0.0f) {
        result = originalTarget;
        velocity = V(0);
    }
    return result;
}
Vec2 SmoothDamp(Vec2 c, Vec2 t, Vec2& v, float st, float ms, float dt) {
    return SmoothDampVec(c, t, v, st, ms, dt);
}
Vec3 SmoothDamp(Vec3 c, Vec3 t, Vec3& v, float st, float ms, float dt) {
    return SmoothDampVec(c, t, v, st, ms, dt);
}

Quat SmoothDamp(Quat rot, Quat target, Quat& deriv, float smoothTime, float dt) {
    if (dt < kFloatEpsilon) return rot;
    // q and -q are the same rotation, so the target takes the sign nearer to rot; otherwise the
    // smoothing could go the long way round.
    float sign = glm::dot(rot, target) > 0.0f ? 1.0f : -1.0f;
    target = Quat(target.w * sign, target.x * sign, target.y * sign, target.z * sign);
    const float inf = std::numeric_limits<float>::infinity();
    Vec4 r(SmoothDamp(rot.x, target.x, deriv.x, smoothTime, inf, dt),
           SmoothDamp(rot.y, target.y, deriv.y, smoothTime, inf, dt),
           SmoothDamp(rot.z, target.z, deriv.z, smoothTime, inf, dt),
           SmoothDamp(rot.w, target.w, deriv.w, smoothTime, inf, dt));
    r = glm::normalize(r);
    Vec4 d(deriv.x, deriv.y, deriv.z, deriv.w);
    // Removes the velocity along r, leaving only motion tangent to the unit sphere, because
    // normalising r discards any change of length.
    d -= r * (glm::dot(d, r) / glm::dot(r, r));
    deriv = Quat(d.w, d.x, d.y, d.z);
    return Quat(r.w, r.x, r.y, r.z);
}

Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = SafeNormalize(axis);
    if (n == Vec3(0)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 f = SafeNormalize(from), t = SafeNormalize(to);
    if (f == Vec3(0) || t == Vec3(0)) return Quat(1, 0, 0, 0);
    float d = glm::dot(f, t);
    if (d > 0.999999f) return Quat(1, 0, 0, 0);
    // For opposite vectors both 1 + d and the cross product below vanish, so an axis has to be
    // chosen.
    if (d < -0.999999f) {
        // Half turn about any axis orthogonal to `from`.
        Vec3 axis = glm::cross(Vec3(1, 0, 0), f);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(Vec3(0, 1, 0), f);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 axis = glm::cross(f, t);
    // This is the half-angle quaternion scaled by 2cos(angle/2), so normalising is enough and no
    // trigonometry is needed. At 90 degrees, w = 1 and an axis of length 1 both become 0.707.
    Quat q(1.0f + d, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = SafeNormalize(forward);
    if (f == Vec3(0)) return Quat(1, 0, 0, 0);
    Vec3 right = glm::cross(SafeNormalize(up), f);
    float len = glm::length(right);
    // When up is parallel to forward there is no sideways direction, so up is dropped and the
    // shortest turn from kForward is used.
    if (len < 1e-5f) return FromToRotation(kForward, f);
    right /= len;
    // Recomputed so the axes are orthogonal even when the given up is tilted towards forward.
    Vec3 u = glm::cross(f, right);
    Mat3 m(right, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat Euler(Vec3 d) {
    Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    // Applied to a vector, the z turn comes first, then x, then y.
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which this brings back to 0.
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
}

Vec3 ToEuler(Quat q) {
    Mat3 m = glm::mat3_cast(glm::normalize(q));
    // element (row r, column c) is m[c][r]; R = Ry * Rx * Rz
    float m12 = m[2][1];
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x, y, z;
    // Within about a quarter degree of straight up or down, y and z turn about the same axis and
    // only their combination is known. The other branch gives it all to y and sets z to 0.
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        z = 0;
        y = sx > 0 ? std::atan2(m[1][0], m[0][0]) : std::atan2(-m[1][0], m[0][0]);
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

float Angle(Quat a, Quat b) {
    float d = std::fabs(glm::dot(a, b));
    // Turns below roughly 0.16 degrees count as 0, which makes RotateTowards return its target
    // exactly.
    if (d > 0.999999f) return 0.0f;
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

float Angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}

Quat Slerp(Quat a, Quat b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}
Quat Lerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // Flipping b to a's side makes the blend take the shorter way.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(
        Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}
Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(d) * t;
    // The part of nb orthogonal to na; together they span the plane of rotation. It vanishes for
    // parallel or opposite vectors, which fall back to a straight blend.
    Vec3 rel = nb - na * d;
    if (glm::length(rel) < 1e-6f) return Lerp(a, b, t);
    rel = glm::normalize(rel);
    // Direction and length blend separately: halfway from (2,0,0) to (0,4,0) has length 3 at 45
    // degrees.
    return (na * std::cos(theta) + rel * std::sin(theta)) * (la + (lb - la) * t);
}

Vec3 Project(Vec3 v, Vec3 n) {
    float sq = glm::dot(n, n);
    // A zero normal projects to zero, so ProjectOnPlane then returns v unchanged.
    if (sq < kFloatEpsilon) return Vec3(0);
    return n * glm::dot(v, n) / sq;
}
Vec3 ProjectOnPlane(Vec3 v, Vec3 n) {
    return v - Project(v, n);
}
Vec3 Reflect(Vec3 dir, Vec3 n) {
    // Needs a unit n, since nothing here divides by its length.
    return dir - 2.0f * glm::dot(dir, n) * n;
}
Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    float l = glm::length(v);
    return l > maxLength && l > 0 ? v / l * maxLength : v;
}
Vec2 ClampMagnitude(Vec2 v, float maxLength) {
    float l = glm::length(v);
    return l > maxLength && l > 0 ? v / l * maxLength : v;
}

Mat4 TRS(Vec3 p, Quat r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns of the rotation gives R * S, so points are scaled first, then rotated,
    // then moved.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1);
    return m;
}

void Bounds::Encapsulate(Vec3 p) {
    Vec3 mn = glm::min(Min(), p), mx = glm::max(Max(), p);
    *this = FromMinMax(mn, mx);
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine

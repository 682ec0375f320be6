#include "kit/spline/BezierCurve.h"

namespace kit {

using engine::Vec3;

Vec3 BezierCurve::DeCasteljausAlgorithm(Vec3 A, Vec3 B, Vec3 C, Vec3 D, float t) {
    float u = 1.0f - t;
    Vec3 q = u * A + t * B;
    Vec3 r = u * B + t * C;
    Vec3 s = u * C + t * D;
    Vec3 p = u * q + t * r;
    Vec3 tt = u * r + t * s;
    return u * p + t * tt;
}

void BezierCurve::GetBezierCurve(Vec3 A, Vec3 B, Vec3 C, Vec3 D, std::vector<Vec3>& allRopeSections) {
    allRopeSections.clear();
    // The float sum passes 1 right after 0.9, so the loop yields ten points; D closes the list.
    float t = 0;
    do {
        allRopeSections.push_back(DeCasteljausAlgorithm(A, B, C, D, t));
        t += 0.1f;
    } while (t <= 1.0f);
    allRopeSections.push_back(D);
}

}  // namespace kit

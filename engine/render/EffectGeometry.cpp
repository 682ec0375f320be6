#include "engine/render/EffectGeometry.h"

namespace engine::detail {

void AddQuad(Vec3 c, Vec3 right, Vec3 up, const Color& color, Vec2 uvMin, Vec2 uvMax,
             std::vector<GpuVertex>& v, std::vector<uint32_t>& idx) {
    auto base = static_cast<uint32_t>(v.size());
    Vec3 n = SafeNormalize(glm::cross(up, right));
    const Vec3 p[4] = {c - right - up, c - right + up, c + right + up, c + right - up};
    const Vec2 uv[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
    for (int i = 0; i < 4; ++i) v.push_back({p[i], n, uv[i], color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
}

EffectScratch& Scratch() {
    static EffectScratch scratch;
    scratch.Clear();
    return scratch;
}

namespace {

// The strip for both entry points: widthAt(i, t) and colorAt(i, t) at point i, t its fraction of the length.
template <class WidthAt, class ColorAt>
void Ribbon(const std::vector<Vec3>& pts, WidthAt widthAt, ColorAt colorAt, const CameraView& view,
            int capVertices, std::vector<GpuVertex>& v, std::vector<uint32_t>& idx) {
    const size_t n = pts.size();
    if (n < 2) return;
    // Written in place rather than pushed: strips are built for hundreds of trails every frame.
    auto base = static_cast<uint32_t>(v.size());
    v.resize(v.size() + n * 2);
    GpuVertex* out = v.data() + base;
    // Parameter along the strip by length, so widths and colours do not bunch up where points do: the
    // distance to each point waits in its first vertex until the total is known.
    float total = 0;
    out[0].uv.x = 0;
    for (size_t i = 1; i < n; ++i) out[2 * i].uv.x = (total += glm::length(pts[i] - pts[i - 1]));
    Vec3 firstTangent(0), lastTangent(0), firstSide(0), lastSide(0);
    for (size_t i = 0; i < n; ++i) {
        const float t = total > 0 ? out[2 * i].uv.x / total : 0.0f;
        Vec3 tangent = SafeNormalize(pts[i + 1 < n ? i + 1 : i] - pts[i > 0 ? i - 1 : 0]);
        if (tangent == Vec3(0)) tangent = view.forward;
        // The direction to the camera is the strip's normal too.
        Vec3 toCam = view.orthographic ? -view.forward : SafeNormalize(view.position - pts[i]);
        Vec3 side = SafeNormalize(glm::cross(tangent, toCam));
        if (side == Vec3(0)) side = view.up;
        float w = std::max(0.0f, widthAt(i, t)) * 0.5f;
        Color c = colorAt(i, t);
        out[2 * i] = {pts[i] - side * w, toCam, {t, 0}, c};
        out[2 * i + 1] = {pts[i] + side * w, toCam, {t, 1}, c};
        if (i == 0) {
            firstTangent = tangent;
            firstSide = side;
        }
        lastTangent = tangent;
        lastSide = side;
    }
    const size_t first = idx.size();
    idx.resize(first + (n - 1) * 6);
    uint32_t* o = idx.data() + first;
    for (uint32_t i = 0; i + 1 < n; ++i, o += 6) {
        uint32_t a = base + i * 2;
        o[0] = a;
        o[1] = a + 1;
        o[2] = a + 3;
        o[3] = a;
        o[4] = a + 3;
        o[5] = a + 2;
    }
    if (capVertices <= 0) return;
    // Half discs at both ends, fanned from the end point.
    auto cap = [&](Vec3 centre, Vec3 side, Vec3 outward, float w, const Color& c, float tt) {
        auto centreIndex = static_cast<uint32_t>(v.size());
        Vec3 nrm = view.orthographic ? -view.forward : SafeNormalize(view.position - centre);
        v.push_back({centre, nrm, {tt, 0.5f}, c});
        int segments = capVertices + 1;
        for (int s = 0; s <= segments; ++s) {
            float a = kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 p = centre + (side * std::cos(a) + outward * std::sin(a)) * w;
            v.push_back({p, nrm, {tt, 0.5f}, c});
        }
        for (int s = 0; s < segments; ++s) {
            idx.push_back(centreIndex);
            idx.push_back(centreIndex + 1 + s);
            idx.push_back(centreIndex + 2 + s);
        }
    };
    cap(pts.front(), firstSide, -firstTangent, std::max(0.0f, widthAt(0, 0.0f)) * 0.5f, colorAt(0, 0.0f), 0);
    cap(pts.back(), lastSide, lastTangent, std::max(0.0f, widthAt(n - 1, 1.0f)) * 0.5f, colorAt(n - 1, 1.0f),
        1);
}

}  // namespace

void BuildRibbon(const std::vector<Vec3>& pts, FunctionRef<float(float)> width,
                 FunctionRef<Color(float)> color, const CameraView& view, int capVertices,
                 std::vector<GpuVertex>& v, std::vector<uint32_t>& idx) {
    Ribbon(
        pts, [&](size_t, float t) { return width(t); }, [&](size_t, float t) { return color(t); }, view,
        capVertices, v, idx);
}

void BuildRibbon(const std::vector<Vec3>& pts, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const CameraView& view, int capVertices,
                 std::vector<GpuVertex>& v, std::vector<uint32_t>& idx) {
    if (widths.size() != pts.size() || colors.size() != pts.size()) return;
    Ribbon(
        pts, [&](size_t i, float) { return widths[i]; }, [&](size_t i, float) { return colors[i]; }, view,
        capVertices, v, idx);
}

}  // namespace engine::detail

/*
 * Turns UI images into textured quads and triangles on a 2D draw list. Populate reads the
 * rectangle in the transform's local space, chooses texture coordinates and hands the pieces to a
 * QuadEmitter, which moves the points to world space and applies one colour. Simple images give
 * one quad, sliced ones up to nine, and linear fills one cropped quad, while radial fills build a
 * triangle fan. Empty pieces are dropped in the emitter, so the layout code need not test for
 * them.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::UiImage);
ENGINE_REGISTER_COMPONENT(engine::RawImage);
// Each number is the value of the enumerator of that name, so reordering an enum in the header
// means changing these lists too.
ENGINE_REGISTER_ENUM(engine::ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
ENGINE_REGISTER_ENUM(engine::FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});

namespace {

// Holds references apart from the colour, so it must not outlive the list, matrix or texture it
// was made from.
struct QuadEmitter {
    DrawList2D& list;
    const Mat4& toWorld;
    Color color;
    const TexturePtr& texture;

    Vec3 World(float x, float y) const { return Vec3(toWorld * Vec4(x, y, 0.0f, 1.0f)); }

    void Quad(const Rect& r, Vec2 uv0, Vec2 uv1) const {
        if (r.width <= 0.0f || r.height <= 0.0f) return;
        // Positions and texture coordinates share one corner order, starting at the minimum corner
        // and going up the left side first. Changing one array means changing the other.
        const Vec3 corners[4] = {World(r.xMin(), r.yMin()), World(r.xMin(), r.yMax()),
                                 World(r.xMax(), r.yMax()), World(r.xMax(), r.yMin())};
        const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
        const Color colors[4] = {color, color, color, color};
        list.AddQuad(corners, uvs, colors, texture);
    }
};

// Maps a point in the rectangle linearly onto the uv range: the centre gets the midpoint of uv0
// and uv1. A side of zero length falls back to uv0 instead of dividing by zero.
Vec2 UvAt(const Rect& r, Vec2 uv0, Vec2 uv1, Vec2 p) {
    float u = r.width > 0 ? (p.x - r.x) / r.width : 0.0f;
    float v = r.height > 0 ? (p.y - r.y) / r.height : 0.0f;
    return {uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v};
}

// Where a ray from the centre at `angle` leaves the rectangle.
Vec2 EdgePoint(const Rect& r, float angle) {
    Vec2 c = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float dx = std::cos(angle), dy = std::sin(angle);
    // The nearer side decides the distance. For a 200 by 100 rectangle at 45 degrees, the vertical
    // side is 141.4 away and the horizontal one 70.7, so the ray leaves 50 right of and 50 above
    // the centre. A direction component near zero never meets its side and is skipped.
    float t = 1e30f;
    if (std::abs(dx) > 1e-7f) t = std::min(t, hw / std::abs(dx));
    if (std::abs(dy) > 1e-7f) t = std::min(t, hh / std::abs(dy));
    return {c.x + dx * t, c.y + dy * t};
}

float WrapTwoPi(float a) {
    constexpr float kTwoPi = 2.0f * kPi;
    a = std::fmod(a, kTwoPi);
    // fmod keeps the sign of its input, so a negative angle needs one turn added: -90 degrees
    // becomes 270.
    return a < 0 ? a + kTwoPi : a;
}

void RadialFill(const QuadEmitter& e, const Rect& r, Vec2 uv0, Vec2 uv1, float amount, int origin,
                bool clockwise) {
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    static const float kOriginAngle[4] = {-kPi * 0.5f, 0.0f, kPi * 0.5f, kPi};
    float start = kOriginAngle[std::clamp(origin, 0, 3)];
    float sweep = amount * 2.0f * kPi;
    float dir = clockwise ? -1.0f : 1.0f;  // clockwise on a y-up screen turns towards smaller angles

    // The fan runs from the start edge point through every corner inside the sweep to the end edge point.
    float corner = std::atan2(r.height, r.width);
    // Top right, top left, bottom left, bottom right, as angles from the centre.
    const float cornerAngles[4] = {corner, kPi - corner, -kPi + corner, -corner};
    // Marks are distances along the sweep, not absolute angles, so sorting works in both
    // directions. A square half filled clockwise from the bottom has marks at 0, 45, 135 and 180
    // degrees: bottom middle, both left corners, top middle. Without the corner marks the fan
    // would cut straight across them.
    std::vector<float> marks{0.0f};
    for (float a : cornerAngles) {
        float along = WrapTwoPi(dir * (a - start));
        if (along > 0.0f && along < sweep) marks.push_back(along);
    }
    std::sort(marks.begin(), marks.end());
    // Added after the sort because every kept mark is below it. At a full fill it lands back on
    // the start point and closes the fan.
    marks.push_back(sweep);

    Vec2 centre = r.center();
    std::vector<Vertex2D> verts;
    std::vector<uint32_t> indices;
    verts.reserve(marks.size() + 1);
    verts.push_back({e.World(centre.x, centre.y), UvAt(r, uv0, uv1, centre), e.color});
    for (float along : marks) {
        Vec2 p = EdgePoint(r, start + dir * along);
        verts.push_back({e.World(p.x, p.y), UvAt(r, uv0, uv1, p), e.color});
    }
    // Vertex 0 is the centre, shared by each triangle; four marks give five vertices and three
    // triangles.
    for (uint32_t i = 1; i + 1 < verts.size(); ++i) indices.insert(indices.end(), {0u, i, i + 1});
    e.list.AddTriangles(verts, indices, e.texture);
}

}  // namespace

void UiImage::Reflect(TypeBuilder<UiImage>& t) {
    t.Base<Graphic>()
        .Field("m_sprite", &UiImage::m_sprite)
        .Field("m_type", &UiImage::m_type)
        .Field("m_preserveAspect", &UiImage::m_preserveAspect)
        .Field("m_fillCenter", &UiImage::m_fillCenter)
        .Field("m_pixelsPerUnitMultiplier", &UiImage::m_pixelsPerUnitMultiplier)
        .Field("m_fillMethod", &UiImage::m_fillMethod)
        .Field("m_fillOrigin", &UiImage::m_fillOrigin)
        .Field("m_fillClockwise", &UiImage::m_fillClockwise)
        .Field("m_fillAmount", &UiImage::m_fillAmount);
}

void UiImage::SetFillAmount(float amount) {
    // Non-finite input is caught before clamping, so infinity gives 0, not 1.
    m_fillAmount = std::isfinite(amount) ? Clamp01(amount) : 0.0f;
}

Vec2 UiImage::NativeSize() const {
    return m_sprite ? Vec2(m_sprite->rect.width, m_sprite->rect.height) : Vec2(0);
}

// One texel becomes one canvas unit: a sprite 64 texels wide makes the rectangle 64 units wide.
// Without a sprite the size stays as it is.
void UiImage::SetNativeSize() {
    if (RectTransform* rt = GetRectTransform(); rt && m_sprite) {
        rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, m_sprite->rect.width);
        rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, m_sprite->rect.height);
    }
}

void UiImage::Populate(const UiDrawContext& ctx) {
    RectTransform& rt = *ctx.rect;
    Rect r = rt.GetRect();
    static const TexturePtr kNone;
    const TexturePtr& texture = m_sprite ? m_sprite->texture : kNone;
    Vec2 uv0 = m_sprite ? m_sprite->UvMin() : Vec2(0, 0);
    Vec2 uv1 = m_sprite ? m_sprite->UvMax() : Vec2(1, 1);
    // The braces matter: they keep a matrix returned by value alive as long as the emitter that
    // refers to it.
    QuadEmitter e{*ctx.list, rt.GetTransform().LocalToWorldMatrix(), DrawColor(ctx.alpha), texture};

    switch (m_type) {
        case ImageType::Simple: {
            if (m_preserveAspect && m_sprite && m_sprite->rect.width > 0 && m_sprite->rect.height > 0) {
                float aspect = m_sprite->rect.width / m_sprite->rect.height;
                Vec2 c = r.center();
                float w = r.width, h = r.height;
                // A 2:1 sprite in a 300 by 100 rectangle is limited by height and becomes 200 by
                // 100; in a 100 by 100 one it is limited by width and becomes 100 by 50. The
                // result stays centred.
                if (w / std::max(h, 1e-6f) > aspect)
                    w = h * aspect;
                else
                    h = w / aspect;
                r = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
            }
            e.Quad(r, uv0, uv1);
            break;
        }
        case ImageType::Sliced: {
            Vec4 border = m_sprite ? m_sprite->border : Vec4(0);
            if (border == Vec4(0) || !m_sprite) {
                e.Quad(r, uv0, uv1);
                break;
            }
            float ppu = m_pixelsPerUnitMultiplier > 0 ? m_pixelsPerUnitMultiplier : 1.0f;
            float l = border.x / ppu, b = border.y / ppu, rr = border.z / ppu, t = border.w / ppu;
            // A rectangle smaller than its borders shrinks them proportionally instead of folding over.
            if (l + rr > r.width && l + rr > 0) {
                // With a width of 30 and two borders of 20, k is 0.75 and each border becomes 15,
                // leaving nothing for the middle column.
                float k = r.width / (l + rr);
                l *= k;
                rr *= k;
            }
            if (b + t > r.height && b + t > 0) {
                float k = r.height / (b + t);
                b *= k;
                t *= k;
            }
            const Rect& sr = m_sprite->rect;
            Vec2 perTexel = {sr.width > 0 ? (uv1.x - uv0.x) / sr.width : 0.0f,
                             sr.height > 0 ? (uv1.y - uv0.y) / sr.height : 0.0f};
            const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
            const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
            // Uses the full border in texels, whatever the multiplier or shrinking did to the
            // drawn size, so a border is scaled and not cropped. A 64-texel sprite spanning u 0.5
            // to 0.75 with a left border of 16 gets its first cut at 0.5625.
            const float us[4] = {uv0.x, uv0.x + border.x * perTexel.x, uv1.x - border.z * perTexel.x, uv1.x};
            const float vs[4] = {uv0.y, uv0.y + border.y * perTexel.y, uv1.y - border.w * perTexel.y, uv1.y};
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) {
                    if (x == 1 && y == 1 && !m_fillCenter) continue;
                    e.Quad({xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]}, {us[x], vs[y]},
                           {us[x + 1], vs[y + 1]});
                }
            break;
        }
        case ImageType::Filled: {
            // Clamped again because the field is public and reflected, so a value can arrive
            // without passing through SetFillAmount.
            float amount = std::isfinite(m_fillAmount) ? Clamp01(m_fillAmount) : 0.0f;
            if (m_fillMethod == FillMethod::Radial360) {
                RadialFill(e, r, uv0, uv1, amount, m_fillOrigin, m_fillClockwise);
                break;
            }
            int axis = m_fillMethod == FillMethod::Horizontal ? 0 : 1;
            // Any origin other than 1 fills from the left or bottom.
            bool fromEnd = m_fillOrigin == 1;
            Rect part = r;
            Vec2 puv0 = uv0, puv1 = uv1;
            // Rectangle and texture range shrink by the same share, so the picture is uncovered,
            // not squeezed. At 0.25 from the right, a 200-wide image draws its last 50 units with
            // the last quarter of its u range.
            float size = (axis == 0 ? r.width : r.height) * amount;
            float uvSize = (uv1[axis] - uv0[axis]) * amount;
            if (axis == 0) {
                part.width = size;
                if (fromEnd) part.x = r.xMax() - size;
            } else {
                part.height = size;
                if (fromEnd) part.y = r.yMax() - size;
            }
            if (fromEnd)
                puv0[axis] = uv1[axis] - uvSize;
            else
                puv1[axis] = uv0[axis] + uvSize;
            e.Quad(part, puv0, puv1);
            break;
        }
    }
}

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>().Field("m_texture", &RawImage::m_texture).Field("m_uvRect", &RawImage::m_uvRect);
}

void RawImage::Populate(const UiDrawContext& ctx) {
    RectTransform& rt = *ctx.rect;
    QuadEmitter e{*ctx.list, rt.GetTransform().LocalToWorldMatrix(), DrawColor(ctx.alpha), m_texture};
    // The uv rectangle is passed on unclamped: a width of 2 makes u run over two texture widths.
    e.Quad(rt.GetRect(), {m_uvRect.x, m_uvRect.y}, {m_uvRect.xMax(), m_uvRect.yMax()});
}

}  // namespace engine

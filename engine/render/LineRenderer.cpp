#include "engine/render/LineRenderer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/EffectGeometry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::LineRenderer);
ENGINE_REGISTER_COMPONENT(engine::TrailRenderer);

namespace {
// Width and colour over a trail's age, looked up. Points are dropped at frame times, so in any frame the
// trails of one template (a volley of arrows) hold their points at the same few ages: each age is evaluated
// once while trails with the same curves follow one another, instead of once per point.
class AgeLook {
  public:
    /// Starts a trail; the samples are kept when it has the width and colour the last one had.
    void Begin(const Curve& width, float multiplier, const Gradient& colors) {
        if (m_multiplier == multiplier && width.Keys() == m_width.Keys() &&
            colors.ColorKeys() == m_colors.ColorKeys() && colors.AlphaKeys() == m_colors.AlphaKeys())
            return;
        m_width = width;
        m_multiplier = multiplier;
        m_colors = colors;
        for (Sample& e : m_samples) e.ageBits = kEmpty;
    }
    void At(float age, float& width, Color& color) {
        const auto bits = std::bit_cast<uint32_t>(age);
        Sample& e = m_samples[(bits * 0x9E3779B1u) >> (32 - kSlotBits)];
        if (e.ageBits != bits) {
            e.ageBits = bits;
            e.width = m_width.Evaluate(age) * m_multiplier;
            e.color = m_colors.Evaluate(age);
        }
        width = e.width;
        color = e.color;
    }

  private:
    static constexpr int kSlotBits = 6;
    static constexpr uint32_t kEmpty = 0xffffffffu;  // a NaN: ages are clamped to [0, 1]
    struct Sample {
        uint32_t ageBits = kEmpty;
        float width = 0;
        Color color;
    };
    Curve m_width;
    float m_multiplier = std::numeric_limits<float>::quiet_NaN();  // matches no trail before the first
    Gradient m_colors;
    std::array<Sample, size_t{1} << kSlotBits> m_samples{};
};

template <class Points>
Bounds PointBounds(const Points& pts, float pad) {
    if (pts.empty()) return {Vec3(0), Vec3(1e-4f)};
    Vec3 mn = pts.front(), mx = pts.front();
    for (const Vec3& p : pts) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return Bounds::FromMinMax(mn - Vec3(pad), mx + Vec3(pad));
}
}  // namespace

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Base<RenderComponent>()
        .Field("m_positions", &LineRenderer::m_positions)
        .Field("m_useWorldSpace", &LineRenderer::m_useWorldSpace)
        .Field("m_startWidth", &LineRenderer::m_startWidth)
        .Field("m_endWidth", &LineRenderer::m_endWidth)
        .Field("m_startColor", &LineRenderer::m_startColor)
        .Field("m_endColor", &LineRenderer::m_endColor)
        .Field("m_numCapVertices", &LineRenderer::m_numCapVertices)
        .Field("m_loop", &LineRenderer::m_loop)
        .Field("m_material", &LineRenderer::m_material);
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < PositionCount()) m_positions[static_cast<size_t>(index)] = p;
}
Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < PositionCount() ? m_positions[static_cast<size_t>(index)] : Vec3(0);
}

void LineRenderer::WorldPoints(std::vector<Vec3>& pts) const {
    pts.assign(m_positions.begin(), m_positions.end());
    if (!m_useWorldSpace)
        for (Vec3& p : pts) p = GetTransform().TransformPoint(p);
    if (m_loop && pts.size() > 2) pts.push_back(pts.front());
}

Bounds LineRenderer::WorldBounds() const {
    if (m_useWorldSpace) return PointBounds(m_positions, std::max(m_startWidth, m_endWidth));
    detail::EffectScratch& s = detail::Scratch();
    WorldPoints(s.points);
    return PointBounds(s.points, std::max(m_startWidth, m_endWidth));
}

void LineRenderer::Collect(RenderCollector& c) {
    detail::EffectScratch& s = detail::Scratch();
    WorldPoints(s.points);
    if (s.points.size() < 2) return;
    // Built straight into the collector's arrays: no copy of the strip.
    RenderCollector::TransientMark mark = c.BeginTransient();
    detail::BuildRibbon(
        s.points, [&](float t) { return LerpUnclamped(m_startWidth, m_endWidth, t); },
        [&](float t) { return Color::Lerp(m_startColor, m_endColor, t); }, c.View(), m_numCapVertices,
        c.transientVertices, c.transientIndices);
    const Material* m = m_material ? m_material.get() : DefaultEffectMaterial().get();
    c.EndTransient(mark, m, Mat4(1), Color::White(), m_sortingOrder);
}

// ---------------------------------------------------------------------------------------------------------

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Base<RenderComponent>()
        .Field("m_time", &TrailRenderer::m_time)
        .Field("m_minVertexDistance", &TrailRenderer::m_minVertexDistance)
        .Field("m_widthCurve", &TrailRenderer::m_widthCurve)
        .Field("m_widthMultiplier", &TrailRenderer::m_widthMultiplier)
        .Field("m_colorGradient", &TrailRenderer::m_colorGradient)
        .Field("m_emitting", &TrailRenderer::m_emitting)
        .Field("m_ignoreTimeScale", &TrailRenderer::m_ignoreTimeScale)
        .Field("m_material", &TrailRenderer::m_material);
}

float TrailRenderer::Now() const {
    return m_ignoreTimeScale ? Time::UnscaledTime() : Time::TimeSinceStart();
}

void TrailRenderer::Clear() {
    m_points.clear();
    m_head = 0;
}

void TrailRenderer::OnEnable() {
    RenderComponent::OnEnable();
    // A trail switched back on starts fresh instead of streaking from where it was switched off.
    Clear();
}

void TrailRenderer::OnLateUpdate() {
    const float now = Now();
    const float life = std::max(0.0f, m_time);
    while (m_head < m_points.size() && now - m_points[m_head].time >= life) ++m_head;
    // Expired points leave the front in one move once they are half the buffer: capacity is kept.
    if (m_head == m_points.size()) {
        Clear();
    } else if (m_head * 2 >= m_points.size()) {
        m_points.erase(m_points.begin(), m_points.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
    if (!m_emitting) return;
    Vec3 p = GetTransform().Position();
    if (m_head == m_points.size() || glm::length(p - m_points.back().position) >= m_minVertexDistance)
        m_points.push_back({p, now});
}

Bounds TrailRenderer::WorldBounds() const {
    Vec3 head = GetTransform().Position();
    Vec3 mn = head, mx = head;
    for (size_t i = m_head; i < m_points.size(); ++i) {
        mn = glm::min(mn, m_points[i].position);
        mx = glm::max(mx, m_points[i].position);
    }
    return Bounds::FromMinMax(mn - Vec3(m_widthMultiplier), mx + Vec3(m_widthMultiplier));
}

void TrailRenderer::Collect(RenderCollector& c) {
    if (m_head == m_points.size() || m_time <= 0) return;
    const float now = Now();
    detail::EffectScratch& s = detail::Scratch();
    std::vector<Vec3>& pts = s.points;
    // Width and colour follow each point's age, so they are taken at the points themselves.
    static AgeLook look;
    look.Begin(m_widthCurve, m_widthMultiplier, m_colorGradient);
    auto add = [&](Vec3 p, float age) {
        pts.push_back(p);
        look.At(age, s.widths.emplace_back(), s.colors.emplace_back());
    };
    // Head first: the object's current position, then older points.
    if (m_emitting) add(GetTransform().Position(), 0);
    const float invTime = 1.0f / m_time;
    for (size_t i = m_points.size(); i-- > m_head;) {
        const Point& p = m_points[i];
        if (!pts.empty() && glm::length(pts.back() - p.position) < 1e-5f) continue;
        add(p.position, Clamp01((now - p.time) * invTime));
    }
    if (pts.size() < 2) return;
    RenderCollector::TransientMark mark = c.BeginTransient();
    detail::BuildRibbon(pts, s.widths, s.colors, c.View(), 0, c.transientVertices, c.transientIndices);
    const Material* m = m_material ? m_material.get() : DefaultEffectMaterial().get();
    c.EndTransient(mark, m, Mat4(1), Color::White(), m_sortingOrder);
}

}  // namespace engine

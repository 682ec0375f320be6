#include "engine/render/LineRenderer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/EffectGeometry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::LineRenderer);
ENGINE_REGISTER_COMPONENT(engine::TrailRenderer);

namespace {
Bounds PointBounds(const std::vector<Vec3>& pts, float pad) {
    if (pts.empty()) return {Vec3(0), Vec3(1e-4f)};
    Vec3 mn = pts[0], mx = pts[0];
    for (const Vec3& p : pts) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    Bounds b = Bounds::FromMinMax(mn - Vec3(pad), mx + Vec3(pad));
    return b;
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

std::vector<Vec3> LineRenderer::WorldPoints() const {
    std::vector<Vec3> pts = m_positions;
    if (!m_useWorldSpace)
        for (Vec3& p : pts) p = GetTransform().TransformPoint(p);
    if (m_loop && pts.size() > 2) pts.push_back(pts.front());
    return pts;
}

Bounds LineRenderer::WorldBounds() const {
    return PointBounds(WorldPoints(), std::max(m_startWidth, m_endWidth));
}

void LineRenderer::Collect(RenderCollector& c) {
    std::vector<Vec3> pts = WorldPoints();
    if (pts.size() < 2) return;
    std::vector<GpuVertex> v;
    std::vector<uint32_t> idx;
    detail::BuildRibbon(
        pts, [&](float t) { return LerpUnclamped(m_startWidth, m_endWidth, t); },
        [&](float t) { return Color::Lerp(m_startColor, m_endColor, t); }, c.View(), m_numCapVertices, v,
        idx);
    const Material* m = m_material ? m_material.get() : DefaultEffectMaterial().get();
    c.AddTransient(v, idx, m, Mat4(1), Color::White(), m_sortingOrder);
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
}

void TrailRenderer::OnEnable() {
    RenderComponent::OnEnable();
    // A trail switched back on starts fresh instead of streaking from where it was switched off.
    Clear();
}

void TrailRenderer::OnLateUpdate() {
    const float now = Now();
    const float life = std::max(0.0f, m_time);
    while (!m_points.empty() && now - m_points.front().time >= life) m_points.pop_front();
    if (!m_emitting) return;
    Vec3 p = GetTransform().Position();
    if (m_points.empty() || glm::length(p - m_points.back().position) >= m_minVertexDistance)
        m_points.push_back({p, now});
}

Bounds TrailRenderer::WorldBounds() const {
    std::vector<Vec3> pts;
    for (const Point& p : m_points) pts.push_back(p.position);
    pts.push_back(GetTransform().Position());
    return PointBounds(pts, m_widthMultiplier);
}

void TrailRenderer::Collect(RenderCollector& c) {
    if (m_points.empty() || m_time <= 0) return;
    const float now = Now();
    // Head first: the object's current position, then older points.
    std::vector<Vec3> pts;
    std::vector<float> ages;
    Vec3 head = GetTransform().Position();
    if (m_emitting) {
        pts.push_back(head);
        ages.push_back(0);
    }
    for (auto it = m_points.rbegin(); it != m_points.rend(); ++it) {
        if (!pts.empty() && glm::length(pts.back() - it->position) < 1e-5f) continue;
        pts.push_back(it->position);
        ages.push_back(Clamp01((now - it->time) / m_time));
    }
    if (pts.size() < 2) return;
    // BuildRibbon parameterises by length; map that back to age through the points' order.
    std::vector<float> lengthT(pts.size(), 0);
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) lengthT[i] = (total += glm::length(pts[i] - pts[i - 1]));
    auto ageAt = [&](float t) {
        float d = t * total;
        for (size_t i = 1; i < pts.size(); ++i)
            if (d <= lengthT[i]) {
                float seg = lengthT[i] - lengthT[i - 1];
                float f = seg > 0 ? (d - lengthT[i - 1]) / seg : 0;
                return LerpUnclamped(ages[i - 1], ages[i], f);
            }
        return ages.back();
    };
    std::vector<GpuVertex> v;
    std::vector<uint32_t> idx;
    detail::BuildRibbon(
        pts, [&](float t) { return m_widthCurve.Evaluate(ageAt(t)) * m_widthMultiplier; },
        [&](float t) { return m_colorGradient.Evaluate(ageAt(t)); }, c.View(), 0, v, idx);
    const Material* m = m_material ? m_material.get() : DefaultEffectMaterial().get();
    c.AddTransient(v, idx, m, Mat4(1), Color::White(), m_sortingOrder);
}

}  // namespace engine

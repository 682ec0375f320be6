#pragma once
// Lines and trails: camera-facing strips.
#include <vector>

#include "engine/math/Curve.h"
#include "engine/render/RenderComponent.h"

namespace engine {

/// A strip through m_positions, its width running from m_startWidth to m_endWidth.
class LineRenderer : public RenderComponent {
  public:
    std::vector<Vec3> m_positions;
    /// Positions are world points; otherwise they are in this object's space.
    bool m_useWorldSpace = true;
    float m_startWidth = 0.1f;
    float m_endWidth = 0.1f;
    Color m_startColor = Color::White();
    Color m_endColor = Color::White();
    /// Vertices of the round cap at each end; 0 gives square ends.
    int m_numCapVertices = 0;
    bool m_loop = false;
    /// Null: unlit, alpha blended.
    MaterialPtr m_material;

    static void Reflect(TypeBuilder<LineRenderer>& t);

    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    void SetPositionCount(int n) { m_positions.resize(static_cast<size_t>(std::max(0, n))); }
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> positions) { m_positions = std::move(positions); }

    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;

  private:
    void WorldPoints(std::vector<Vec3>& out) const;
};

/// A trail behind a moving object: points are dropped as it moves and fade out over m_time seconds.
class TrailRenderer : public RenderComponent {
  public:
    /// Lifetime of a point in seconds.
    float m_time = 0.5f;
    float m_minVertexDistance = 0.05f;
    /// Width over the trail's age, 0 at the head (the object) to 1 at the tail, times m_widthMultiplier.
    Curve m_widthCurve = Curve::Constant(0, 1, 1);
    float m_widthMultiplier = 0.2f;
    /// Colour over age, head to tail.
    Gradient m_colorGradient{{{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {0, 1}}};
    bool m_emitting = true;
    /// Age points with unscaled time (the trail keeps its length in slow motion).
    bool m_ignoreTimeScale = false;
    MaterialPtr m_material;

    static void Reflect(TypeBuilder<TrailRenderer>& t);

    /// Removes every point.
    void Clear();
    int PointCount() const { return static_cast<int>(m_points.size() - m_head); }

    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;

  protected:
    void OnEnable() override;
    void OnLateUpdate() override;

  private:
    struct Point {
        Vec3 position;
        float time;
    };
    float Now() const;
    // Oldest first from m_head; expired points before it are dropped in batches, so the buffer keeps its
    // capacity and steady play does not allocate.
    std::vector<Point> m_points;
    size_t m_head = 0;
};

}  // namespace engine

#pragma once
// Steps a place between the anchors of a SplinePath towards a target anchor.
//
// A position index p names an anchor: 0 is segment 0 at t = 0, p > 0 is segment p - 1 at t = 1. The mover
// advances `Speed` path units per second measured along the chord between anchors, not along the curve.
// It has no clock: the owner calls Update with its own delta time. The path is not owned and must outlive
// the mover. Two anchors that coincide are crossed at once instead of dividing by a zero chord.
#include "kit/spline/SplinePath.h"

namespace kit {

class SplineMover {
  public:
    float Speed = 0;
    bool IsMoving = false;

    void Create(int positionIndex, int maxPositionIndices, float speed, SplinePath* path);

    int TargetPositionIndex() const { return m_targetPositionIndex; }
    /// Stores the index and aims at its place.
    void SetTargetPositionIndex(int positionIndex);
    /// Aims at the place of positionIndex without changing TargetPositionIndex().
    void SetTargetPosition(int positionIndex);

    static void ConvertToSegmentPosition(int positionIndex, int& segmentIndex, float& t);
    int GetNextSegmentIndex(int currentSegmentIndex, int dir) const;
    int GetMaxSegments() const { return m_maxPositionIndices - 1; }
    void Update(float deltaTime);

    int CurrentSegmentIndex() const { return m_segmentIndex; }
    float CurrentT() const { return m_t; }
    int TargetSegmentIndex() const { return m_targetSegmentIndex; }
    float TargetT() const { return m_targetT; }

  private:
    int m_maxPositionIndices = 0;
    int m_targetPositionIndex = 0;
    int m_targetSegmentIndex = 0;
    float m_targetT = 0;
    int m_segmentIndex = 0;
    float m_t = 0;
    SplinePath* m_path = nullptr;
    float m_lastT = 0;
};

}  // namespace kit

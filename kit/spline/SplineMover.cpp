/*
 * Walks from anchor to anchor by raising or lowering t within a segment, and renames the place to
 * the neighbouring segment when t reaches 0 or 1. Create must supply the path first, since Update
 * does nothing without one. Changing the target only alters where Update heads next; the current
 * place is kept.
 */
#include "kit/spline/SplineMover.h"

#include <algorithm>

namespace kit {

// Indices of 0 and below all give the path's start. An inner anchor has two names, and this picks
// the earlier segment's end: index 2 becomes segment 1 at t = 1, not segment 2 at t = 0.
void SplineMover::ConvertToSegmentPosition(int positionIndex, int& segmentIndex, float& t) {
    if (positionIndex > 0) {
        segmentIndex = positionIndex - 1;
        t = 1;
    } else {
        segmentIndex = 0;
        t = 0;
    }
}

void SplineMover::Create(int positionIndex, int maxPositionIndices, float speed, SplinePath* path) {
    m_path = path;
    Speed = speed;
    m_maxPositionIndices = maxPositionIndices;
    m_targetPositionIndex = positionIndex;
    ConvertToSegmentPosition(positionIndex, m_targetSegmentIndex, m_targetT);
    ConvertToSegmentPosition(positionIndex, m_segmentIndex, m_t);
    m_lastT = m_t;
}

void SplineMover::SetTargetPositionIndex(int positionIndex) {
    m_targetPositionIndex = positionIndex;
    ConvertToSegmentPosition(positionIndex, m_targetSegmentIndex, m_targetT);
}

void SplineMover::SetTargetPosition(int positionIndex) {
    ConvertToSegmentPosition(positionIndex, m_targetSegmentIndex, m_targetT);
}

// Four anchors make three segments, so the result stays within 0 to 2; the inner max keeps the
// range valid when there are fewer than two anchors.
int SplineMover::GetNextSegmentIndex(int currentSegmentIndex, int dir) const {
    return std::clamp(currentSegmentIndex + dir, 0, std::max(0, m_maxPositionIndices - 2));
}

void SplineMover::Update(float deltaTime) {
    if (!m_path) return;
    int dir;
    if (m_segmentIndex == m_targetSegmentIndex) {
        // Exact comparison works because targets are 0 or 1 and arrival clamps m_t to exactly
        // those values.
        if (m_t == m_targetT) {
            IsMoving = false;
            return;
        }
        dir = m_targetT > m_t ? 1 : -1;
    } else {
        dir = m_targetSegmentIndex < m_segmentIndex ? -1 : 1;
    }
    IsMoving = true;

    // m_lastT holds the 0 or 1 of the last arrival, so both ends of the chord are anchors even
    // while m_t is in between.
    engine::Vec2 from = m_path->GetPosition(m_segmentIndex, m_lastT);
    int next = GetNextSegmentIndex(m_segmentIndex, dir);
    float toT = m_lastT;
    // At either end of the path the next segment is clamped to the current one; taking its other
    // end keeps the two chord points from being the same anchor.
    if (next == m_segmentIndex) toT = m_lastT != 1 ? 1.0f : 0.0f;
    engine::Vec2 to = m_path->GetPosition(next, toT);
    float chord = glm::length(to - from);
    if (chord > 0)
        m_t = engine::Clamp01(m_t + static_cast<float>(dir) * Speed * deltaTime / chord);
    else
        m_t = dir > 0 ? 1.0f : 0.0f;  // nothing to travel: arrive at once
    if (m_t > 0 && m_t < 1) return;

    // With four anchors and the target at segment 1, t = 1, arrival renames the place to segment
    // 2, t = 0. The next update turns back and renames it to segment 1, t = 1, and the one after
    // finds the match and clears IsMoving.
    if (next != m_segmentIndex) m_t = m_t == 1 ? 0.0f : 1.0f;  // one segment's end is the next one's start
    m_segmentIndex = next;
    m_lastT = m_t;
}

}  // namespace kit

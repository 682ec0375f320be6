/*
 * Moves an object by distance along a spline rather than by curve parameter. Projection sets the
 * starting distance; each update then advances it, corrects it at the ends, samples the spline and
 * places the object. Both paths share GetFinalLocation for the offsets and finish with
 * RefreshDerived.
 */
#include "kit/spline/Spline3DMovement.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "kit/spline/Spline3DFunctions.h"

namespace kit {

using engine::Vec3;

ENGINE_REGISTER_COMPONENT(kit::Spline3DMovement);

namespace {
constexpr float kEndMargin = 0.001f;
}

void Spline3DMovement::OnCreate() {
    if (auto* spline = GetGameObject().GetComponentInParent<engine::Spline>()) m_spline.Reset(spline);
}

void Spline3DMovement::OnStart() {
    if (engine::Spline* spline = m_spline.Get()) {
        ProjectOntoSpline(*spline);
        return;
    }
    engine::LogError(
        "Object '{0}' with SplineMovement Component needs to have a parent with Spline Component!",
        GetGameObject().Name());
}

// Call this after m_currentDistance has its final value for the frame, because the progress is
// computed from it.
void Spline3DMovement::RefreshDerived(const engine::Spline& spline) {
    m_splineLength = spline.Length();
    m_progress = m_splineLength > 0 ? m_currentDistance / m_splineLength : 0.0f;
}

void Spline3DMovement::OnUpdate() {
    engine::Spline* spline = m_spline.Get();
    if (!spline) return;
    // Read afresh each frame, so the end tests below follow a spline whose length has changed.
    m_splineLength = spline->Length();
    // The far-end rest stays inside [0, length] even on a spline shorter than the margin.
    float farRest = std::max(0.0f, m_splineLength - kEndMargin);
    m_currentDistance += m_speed * engine::Time::DeltaTime();
    // With length 10, distance 9.99 and a step of 0.02, the sum 10.01 is past the end: the object
    // rests at 9.999 when stopping, or restarts at 0 when wrapping. The 0.01 of overshoot is
    // dropped either way.
    if (m_currentDistance > m_splineLength) {
        if (m_stopAtEnd) {
            m_hasReachedEnd = true;
            m_currentDistance = farRest;
        } else {
            m_currentDistance = 0;
        }
    } else if (m_currentDistance < 0) {
        m_currentDistance = m_stopAtEnd ? 0.0f : farRest;
    }
    engine::SplineSample sample = spline->SampleAtDistance(m_currentDistance);
    SetPosition(sample);
    if (m_setRotation) GetTransform().SetRotation(sample.orientation);
    RefreshDerived(*spline);
}

void Spline3DMovement::ProjectOntoSpline(engine::Spline& spline) {
    m_spline.Reset(&spline);
    // The parent changes before the position is read, so the projection starts from where the
    // object stands as a child of the spline's object.
    GetTransform().SetParent(&spline.GetTransform(), true);
    float distance = 0;
    engine::SplineSample sample =
        Spline3DFunctions::GetProjectionSample(spline, GetTransform().Position(), distance);
    SetPosition(sample);
    // The distance along the whole spline is stored, not the sample's own, which counts within one
    // curve; OnUpdate continues from it.
    m_currentDistance = distance;
    if (m_setRotation) GetTransform().SetRotation(sample.orientation);
    m_hasReachedEnd = false;
    RefreshDerived(spline);
}

void Spline3DMovement::GetProjectOntoSplineResult(const engine::Spline& spline, Vec3& position,
                                                  engine::Quat& rotation, float& distanceInSpline) const {
    engine::SplineSample sample =
        Spline3DFunctions::GetProjectionSample(spline, GetTransform().Position(), distanceInSpline);
    position = GetFinalLocation(sample);
    rotation = sample.orientation;
}

void Spline3DMovement::SetPosition(const engine::SplineSample& sample) {
    GetTransform().SetPosition(GetFinalLocation(sample));
}

Vec3 Spline3DMovement::GetFinalLocation(const engine::SplineSample& sample) const {
    // With unit vectors, a path climbing at 60 degrees gives a side of length 0.5, so an offset of
    // 2 shifts by 1; a vertical path gives no shift.
    Vec3 side = glm::cross(sample.tangent, engine::kUp);
    return sample.location + engine::kUp * m_yPosOffset - side * m_horizontalPosOffset;
}

}  // namespace kit

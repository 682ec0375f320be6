/*
 * Recomputes a UI object's position and scale from elapsed time on each update instead of adding
 * up steps. Create must run first: it fixes the start point and sets m_timer to zero, and OnUpdate
 * does nothing while the timer is negative. The target's position is read afresh each time, so a
 * moving target is followed. Landing is tested before the move, so the object is destroyed one
 * update after it arrives.
 */
#include "kit/ui/UIMoveToTarget.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIMoveToTarget);

void UIMoveToTarget::Reflect(engine::TypeBuilder<UIMoveToTarget>& t) {
    t.Field("m_duration", &UIMoveToTarget::m_duration)
        .Field("m_curveHorizontalScale", &UIMoveToTarget::m_curveHorizontalScale)
        .Field("m_curveHorizontal", &UIMoveToTarget::m_curveHorizontal)
        .Field("m_curveInterpolate", &UIMoveToTarget::m_curveInterpolate)
        .Field("m_imgScaleMultiplier", &UIMoveToTarget::m_imgScaleMultiplier)
        .Field("m_curveImageScale", &UIMoveToTarget::m_curveImageScale)
        .Field("m_randomSign", &UIMoveToTarget::m_randomSign)
        .Field("m_destroyIfReachedTarget", &UIMoveToTarget::m_destroyIfReachedTarget)
        .Field("m_spawnDeviation", &UIMoveToTarget::m_spawnDeviation);
}

float UIMoveToTarget::CanvasScale() const {
    const engine::RectTransform* rt = engine::RectTransform::Of(GetGameObject());
    const engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

void UIMoveToTarget::Create(engine::RectTransform* target) {
    m_target.Reset(target);
    float scale = CanvasScale();
    engine::Vec3 p = GetTransform().Position();
    p.x += engine::Random::Range(-m_spawnDeviation.x, m_spawnDeviation.x) * scale;
    p.y += engine::Random::Range(-m_spawnDeviation.y, m_spawnDeviation.y) * scale;
    GetTransform().SetPosition(p);
    m_startPosition = p;
    float s = m_curveImageScale.Evaluate(0) * m_imgScaleMultiplier;
    GetTransform().SetLocalScale({s, s, s});
    m_timer = 0;
    if (m_randomSign) m_sign = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
}

bool UIMoveToTarget::HasReachedTarget() const {
    const engine::RectTransform* target = m_target.Get();
    // A lost target counts as reached, so with m_destroyIfReachedTarget set the flyer is destroyed
    // instead of being left stranded.
    if (!target) return true;
    engine::Vec3 d = target->GetTransform().Position() - GetTransform().Position();
    // The distance is squared, so 0.0001 means closer than 0.01 units, with z counted too.
    return glm::dot(d, d) < 0.0001f;
}

void UIMoveToTarget::OnUpdate() {
    if (m_timer < 0) return;
    if (m_destroyIfReachedTarget && HasReachedTarget()) {
        m_timer = -1;
        engine::Destroy(GetGameObject());
        return;
    }
    const engine::RectTransform* target = m_target.Get();
    if (!target) return;
    m_timer += engine::Time::UnscaledDeltaTime();
    // A zero or negative duration gives t = 1, which avoids the division and uses the end of the
    // curves at once.
    float t = m_duration > 0 ? std::clamp(m_timer / m_duration, 0.0f, 1.0f) : 1.0f;
    float u = std::clamp(m_curveInterpolate.Evaluate(t), 0.0f, 1.0f);
    engine::Vec3 p = m_startPosition + (target->GetTransform().Position() - m_startPosition) * u;
    // The swing is added on top of the interpolated point, so the horizontal curve has to end at 0
    // for the flyer to land on the target.
    p.x += m_curveHorizontal.Evaluate(t) * m_curveHorizontalScale * m_sign * CanvasScale();
    GetTransform().SetPosition(p);
    float s = m_curveImageScale.Evaluate(t) * m_imgScaleMultiplier;
    GetTransform().SetLocalScale({s, s, s});
}

}  // namespace kit

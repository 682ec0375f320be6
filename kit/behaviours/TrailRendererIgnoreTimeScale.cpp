/*
 * Records the trail's lifetime at creation and sets it each frame to that value times the time
 * scale. Starting from the recorded value keeps the factors from compounding.
 */
#include "kit/behaviours/TrailRendererIgnoreTimeScale.h"

#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::TrailRendererIgnoreTimeScale);

void TrailRendererIgnoreTimeScale::OnCreate() {
    if (auto* trail = GetComponent<engine::TrailRenderer>()) m_originalTime = trail->m_time;
}

void TrailRendererIgnoreTimeScale::OnUpdate() {
    if (auto* trail = GetComponent<engine::TrailRenderer>())
        trail->m_time = m_originalTime * engine::Time::TimeScale();
}

}  // namespace kit

/*
 * Each update nudges the local position by half of the current random offset, which is held
 * between draws, until the time spent reaches the duration set by StartShake.
 */
#include "kit/camera/CameraScreenShake.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CameraScreenShake);
ENGINE_REGISTER_RECORD(kit::CameraScreenShakeParams);

void CameraScreenShake::StartShake(const CameraScreenShakeParams& param) {
    if (param.duration <= 0) return;
    if (IsShaking() && !m_allowCurrentShakeOverwrite) return;
    m_params = param;
    m_counter = 0;
    m_timeSpent = 0;
    m_started = true;
    // The zero wait lets the first update draw a new offset instead of reusing the one left by an
    // earlier shake.
    m_deltaTimer.Start(0);
}

void CameraScreenShake::UpdateManually() {
    if (!IsShaking()) return;
    m_deltaTimer.UpdateUnscaled();
    if (m_deltaTimer.Elapsed()) {
        m_counter += 1;
        // With amount 0.25 the first draw spans ±0.25 on each axis, the second ±0.125 and the
        // fourth ±0.0625.
        float scale = m_params.amount / static_cast<float>(m_counter);
        m_offset = {engine::Random::Range(-1.0f, 1.0f) * scale, engine::Random::Range(-1.0f, 1.0f) * scale};
        m_deltaTimer.Start(m_params.shakeDeltaTime);
    }
    engine::Transform& t = GetTransform();
    engine::Vec3 p = t.LocalPosition();
    t.SetLocalPosition(engine::Lerp(p, p + engine::Vec3(m_offset.x, m_offset.y, 0), 0.5f));
    m_timeSpent += engine::Time::UnscaledDeltaTime();
}

}  // namespace kit

#pragma once
// A shake of the object in its parent's x and y, stepped by its owner on unscaled time. Offsets are drawn
// every shakeDeltaTime and shrink as 1/n; each update moves half-way towards position + offset, so the
// displacement adds up over a shake and the owner brings the object back afterwards.
#include <cstdint>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "kit/time/Timer.h"

namespace kit {

struct CameraScreenShakeParams {
    float duration = 0.1f;  ///< seconds; 0 or less is no shake
    float amount = 0.25f;
    float shakeDeltaTime = 0.1f;  ///< seconds between two drawn offsets

    static void Reflect(engine::TypeBuilder<CameraScreenShakeParams>& t) {
        t.Field("duration", &CameraScreenShakeParams::duration)
            .Field("amount", &CameraScreenShakeParams::amount)
            .Field("shakeDeltaTime", &CameraScreenShakeParams::shakeDeltaTime);
    }
};

class CameraScreenShake : public engine::Component {
  public:
    /// A new shake may replace a running one.
    bool m_allowCurrentShakeOverwrite = false;

    /// Ignored with a duration of 0 or less, and while shaking unless overwriting is allowed.
    void StartShake(const CameraScreenShakeParams& param);
    /// The owner calls it every frame.
    void UpdateManually();
    /// A shake was started and has time left.
    bool IsShaking() const { return m_started && m_timeSpent < m_params.duration; }

    const CameraScreenShakeParams& Params() const { return m_params; }
    engine::Vec2 Offset() const { return m_offset; }

    static void Reflect(engine::TypeBuilder<CameraScreenShake>& t) {
        t.Field("m_allowCurrentShakeOverwrite", &CameraScreenShake::m_allowCurrentShakeOverwrite);
    }

  private:
    int32_t m_counter = 0;
    float m_timeSpent = 0;
    Timer m_deltaTimer;
    engine::Vec2 m_offset{0};
    CameraScreenShakeParams m_params;
    bool m_started = false;  // without it a fresh component would count as shaking
};

}  // namespace kit

#pragma once
// Removes its object after a time of unscaled seconds: back to its pool when it holds the object's pool
// handle, else destroyed. A pooled copy is handed its new handle on every acquire (CreateWithObjectHandle);
// with m_autoStart its timer starts again each time the copy is reactivated.
#include "engine/content/Reflection.h"
#include "kit/pool/ObjectHandle.h"
#include "kit/time/Timer.h"

namespace kit {

class DestroyTimer : public engine::Component {
  public:
    float m_duration = 1.0f;
    bool m_autoStart = true;
    Timer m_timer;
    ObjectHandle m_handle;

    /// Starts counting m_duration, unless the timer is already running or paused.
    void StartTimer();
    /// The object came from a pool: return it there instead of destroying it.
    void CreateWithObjectHandle(const ObjectHandle& handle) { m_handle = handle; }
    /// Seconds spent since the timer started.
    float GetTimer() const { return m_timer.TimeSpent(); }
    /// Restarts the timer with a new duration.
    void SetTimer(float time);

    static void Reflect(engine::TypeBuilder<DestroyTimer>& t) {
        t.Field("m_duration", &DestroyTimer::m_duration).Field("m_autoStart", &DestroyTimer::m_autoStart);
    }

  protected:
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;
};

}  // namespace kit

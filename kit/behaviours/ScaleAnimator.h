#pragma once
// Grows its object in from nothing when enabled and shrinks it out before hiding it (StartDisable).
#include "engine/content/Reflection.h"
#include "engine/math/Curve.h"
#include "kit/time/Timer.h"

namespace kit {

class ScaleAnimator : public engine::Component {
  public:
    float m_scaleAnimDuration = 0.5f;
    float m_maxScale = 1.0f;
    /// Scale factor over the animation's progress (0..1); values are clamped to 0..1.
    engine::Curve m_scaleAnimationCurve = engine::Curve::Linear(0, 0, 1, 1);
    /// Repeat the animation; a looping shrink never hides the object.
    bool m_loop = false;
    bool m_useUnscaledTime = false;

    /// Shrinks out, then deactivates the object. While the grow animation runs, the shrink waits for it.
    void StartDisable();
    bool IsDisabling() const { return m_disabling; }

    static void Reflect(engine::TypeBuilder<ScaleAnimator>& t) {
        t.Field("m_scaleAnimDuration", &ScaleAnimator::m_scaleAnimDuration)
            .Field("m_maxScale", &ScaleAnimator::m_maxScale)
            .Field("m_scaleAnimationCurve", &ScaleAnimator::m_scaleAnimationCurve)
            .Field("m_loop", &ScaleAnimator::m_loop)
            .Field("m_useUnscaledTime", &ScaleAnimator::m_useUnscaledTime);
    }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override { Step(); }

  private:
    void Step();

    engine::Vec3 m_originalScale{1};
    Timer m_timer;
    bool m_disabling = false;
    bool m_pendingDisable = false;
};

}  // namespace kit

#pragma once
// One flyer: swoops from where it was made to a target rectangle along curves (progress, sideways swing,
// scale) on unscaled time, and destroys itself once it has landed. Distances are canvas units, turned
// into screen pixels with the canvas scale so a flight looks the same at every window size.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Curve.h"
#include "engine/ui/RectTransform.h"

namespace kit {

class UIMoveToTarget : public engine::Component {
  public:
    float m_duration = 1;
    float m_curveHorizontalScale = 300;
    engine::Curve m_curveHorizontal;
    engine::Curve m_curveInterpolate = engine::Curve::Linear(0, 0, 1, 1);
    float m_imgScaleMultiplier = 1;
    engine::Curve m_curveImageScale = engine::Curve::Constant(0, 1, 1);
    bool m_randomSign = true;
    bool m_destroyIfReachedTarget = true;
    engine::Vec2 m_spawnDeviation{0, 0};

    static void Reflect(engine::TypeBuilder<UIMoveToTarget>& t);

    /// Starts the flight towards `target` from the current position, nudged by the spawn deviation.
    void Create(engine::RectTransform* target);
    /// The target is gone or the flyer sits on it.
    bool HasReachedTarget() const;
    float Timer() const { return m_timer; }
    float Sign() const { return m_sign; }

  protected:
    void OnUpdate() override;

  private:
    float CanvasScale() const;

    engine::Ref<engine::RectTransform> m_target;
    engine::Vec3 m_startPosition{0};
    float m_timer = -1;  // seconds in flight; -1 before Create
    float m_sign = 1;
};

}  // namespace kit

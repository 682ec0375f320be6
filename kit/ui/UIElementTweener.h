#pragma once
// Chains simple tweens (uniform scale, x/y scale, anchored move) on one element and plays them when the
// element is enabled. Each play starts from the world position and scale the element had when created.
// Runs on unscaled time with the tween library's default easing. A sequence that completes is killed by
// the library, so the next play builds a fresh one. Main thread only.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace kit {

enum class UITweenStepType : int32_t { None = 0, Scale = 1, ScaleNonUniform = 2, MoveAnchorPos = 3 };

struct UITweenStep {
    UITweenStepType type = UITweenStepType::None;
    /// Seconds, divided by the tweener's m_animationSpeed.
    float duration = 1.0f;
    /// Scale: the uniform target.
    float endValue1D = 0.0f;
    /// ScaleNonUniform: target x and y scale (z goes to 0); MoveAnchorPos: target anchored position.
    engine::Vec2 endValue2D{0, 0};
    static void Reflect(engine::TypeBuilder<UITweenStep>& t) {
        t.Field("type", &UITweenStep::type)
            .Field("duration", &UITweenStep::duration)
            .Field("endValue1D", &UITweenStep::endValue1D)
            .Field("endValue2D", &UITweenStep::endValue2D);
    }
};

class UIElementTweener : public engine::Component {
  public:
    bool m_autoPlay = true;
    /// Every step's duration is divided by it.
    float m_animationSpeed = 1.0f;
    std::vector<UITweenStep> m_steps;

    static void Reflect(engine::TypeBuilder<UIElementTweener>& t) {
        t.Field("m_autoPlay", &UIElementTweener::m_autoPlay)
            .Field("m_animationSpeed", &UIElementTweener::m_animationSpeed)
            .Field("m_steps", &UIElementTweener::m_steps);
    }

    /// Plays from the start pose; does nothing while the chain is already playing.
    void PlayAnimation();
    bool IsPlaying() const { return m_sequence.IsPlaying(); }
    /// The built chain (inactive before it is built and after it completed).
    const engine::Sequence& CurrentSequence() const { return m_sequence; }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void BuildSequence();
    void ResetPose();

    engine::Sequence m_sequence;
    engine::Vec3 m_startPos{0};
    engine::Vec3 m_startScale{1};
    engine::Ref<engine::RectTransform> m_transform;
};

}  // namespace kit

#pragma once
// Keyframed window animations: each animation is a list of steps, each moving, scaling and tinting the
// element towards a target over a duration. Runs on unscaled time, so it keeps playing in slow motion and
// at time scale 0.
//
// Positions are relative to the anchored position captured at the first enable, and every step starts where
// the previous one ended, so an animation plays the same way each time its window re-opens. Enabling the
// component (re)starts the auto-start animation; PlayAnimation switches to another from its first step.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/math/Curve.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kit {

struct UIWindowAnimationStep {
    /// Seconds; 0 completes the step in the frame it starts.
    float duration = 1.0f;
    /// Target anchored position, relative to the position captured at the first enable.
    engine::Vec2 endPosition{0, 0};
    /// Target x and y scale; the z scale goes to 0.
    engine::Vec2 endScale{1, 1};
    /// Colour over the step, sampled at its progress 0..1 (white: the graphics keep their colours).
    engine::Gradient colorGradient;
    static void Reflect(engine::TypeBuilder<UIWindowAnimationStep>& t) {
        t.Field("duration", &UIWindowAnimationStep::duration)
            .Field("endPosition", &UIWindowAnimationStep::endPosition)
            .Field("endScale", &UIWindowAnimationStep::endScale)
            .Field("colorGradient", &UIWindowAnimationStep::colorGradient);
    }
};

struct UIWindowAnimation {
    std::vector<UIWindowAnimationStep> m_steps{UIWindowAnimationStep{}};
    static void Reflect(engine::TypeBuilder<UIWindowAnimation>& t) {
        t.Field("m_steps", &UIWindowAnimation::m_steps);
    }
};

/// Data asset ("type": "UIWindowAnimationData"): the animations of one kind of window, by index.
struct UIWindowAnimationData {
    std::vector<UIWindowAnimation> m_animations{UIWindowAnimation{}};
    static void Reflect(engine::TypeBuilder<UIWindowAnimationData>& t) {
        t.Field("m_animations", &UIWindowAnimationData::m_animations);
    }
};

class UIWindowAnimator : public engine::Component {
  public:
    /// What happens after the last step of the current animation.
    enum class FinalAction { None = 0, DisableSelf = 1, DestroySelf = 2, Loop = 3 };

    engine::AssetRef<UIWindowAnimationData> m_animationData;
    bool m_autoStart = true;
    int m_autoStartAnimationIndex = 0;
    /// Collect the graphics to tint at the first enable (every active one below, except masks).
    bool m_autoSetGraphics = true;
    std::vector<engine::Ref<engine::Graphic>> m_graphics;
    bool m_colorAlphaOnly = true;
    bool m_updatePosition = true;
    bool m_updateScale = true;
    FinalAction m_finalAction = FinalAction::None;

    static void Reflect(engine::TypeBuilder<UIWindowAnimator>& t) {
        t.Field("m_animationData", &UIWindowAnimator::m_animationData)
            .Field("m_autoStart", &UIWindowAnimator::m_autoStart)
            .Field("m_autoStartAnimationIndex", &UIWindowAnimator::m_autoStartAnimationIndex)
            .Field("m_autoSetGraphics", &UIWindowAnimator::m_autoSetGraphics)
            .Field("m_graphics", &UIWindowAnimator::m_graphics)
            .Field("m_colorAlphaOnly", &UIWindowAnimator::m_colorAlphaOnly)
            .Field("m_updatePosition", &UIWindowAnimator::m_updatePosition)
            .Field("m_updateScale", &UIWindowAnimator::m_updateScale);
    }

    /// Restarts as when enabled, then plays `animationIndex` (-1: none) from its first step.
    void PlayAnimation(int animationIndex, FinalAction finalAction);
    /// An animation is set and has steps left.
    bool IsPlayingAnimation() const;
    /// The animation at the current index, or null (-1, out of range, no data).
    const UIWindowAnimation* GetCurrentAnimation() const;
    /// Moves the element and the base of every animation to `screenPosition` (x and y).
    void SetInitialPosition(engine::Vec2 screenPosition);

    /// Data made in code instead of an asset (tests, generated animations); null goes back to the asset.
    void SetAnimationData(std::shared_ptr<const UIWindowAnimationData> data) { m_codeData = std::move(data); }
    const UIWindowAnimationData* AnimationData() const;

    int AnimationIndex() const { return m_animationIndex; }
    int StepIndex() const { return m_stepIndex; }

  protected:
    void OnEnable() override { Reinitialize(); }
    void OnDisable() override { m_finalAction = FinalAction::None; }
    void OnStart() override { Step(); }
    void OnUpdate() override { Step(); }

  private:
    void Reinitialize();
    void Step();
    void ApplyFinalAction(FinalAction action);

    int m_animationIndex = -1;
    int m_stepIndex = 0;
    float m_timer = 0;
    engine::Vec2 m_initialPosition{0, 0};
    engine::Vec3 m_initialScale{1};
    engine::Vec2 m_currentStartPosition{0, 0};
    engine::Vec3 m_currentStartScale{1};
    bool m_initialized = false;
    engine::Ref<engine::RectTransform> m_rectTransform;
    std::vector<engine::Color> m_originalColors;
    std::shared_ptr<const UIWindowAnimationData> m_codeData;
};

}  // namespace kit

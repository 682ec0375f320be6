/*
 * Turns a list of steps into one tween sequence that animates this object. The sequence is built
 * paused when the object is created, and playing it first puts the start pose back. A finished
 * sequence clears its own handle through the kill callback, which is how the next play knows that
 * it has to build a new one.
 */
#include "kit/ui/UIElementTweener.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiTweens.h"

namespace kit {

ENGINE_REGISTER_RECORD(kit::UITweenStep);
ENGINE_REGISTER_COMPONENT(kit::UIElementTweener);
ENGINE_REGISTER_ENUM(kit::UITweenStepType,
                     {{"None", 0}, {"Scale", 1}, {"ScaleNonUniform", 2}, {"MoveAnchorPos", 3}});

void UIElementTweener::OnCreate() {
    m_transform.Reset(engine::RectTransform::Of(GetGameObject()));
    // Taken before the sequence is built, since each play returns to these values.
    m_startPos = GetTransform().Position();
    m_startScale = GetTransform().LocalScale();
    BuildSequence();
}

void UIElementTweener::OnEnable() {
    if (m_autoPlay) PlayAnimation();
}

void UIElementTweener::OnDestroy() {
    m_sequence.Kill();
}

void UIElementTweener::BuildSequence() {
    m_sequence = engine::Tweens::NewSequence();
    // A zero or negative speed would give endless or negative steps: play them at once instead.
    float speed = m_animationSpeed > 0.0f ? m_animationSpeed : 0.0f;
    for (const UITweenStep& step : m_steps) {
        // A step of 1 s at speed 2 takes 0.5 s; at speed 0 it takes 0 s.
        float duration = speed > 0.0f ? step.duration / speed : 0.0f;
        switch (step.type) {
            case UITweenStepType::MoveAnchorPos:
                if (auto* rt = m_transform.Get())
                    m_sequence.Append(engine::TweenAnchorPos(*rt, step.endValue2D, duration));
                break;
            case UITweenStepType::ScaleNonUniform:
                m_sequence.Append(engine::TweenScale(
                    GetGameObject(), engine::Vec3(step.endValue2D.x, step.endValue2D.y, 0.0f), duration));
                break;
            case UITweenStepType::Scale:
                m_sequence.Append(engine::TweenScale(GetGameObject(), step.endValue1D, duration));
                break;
            case UITweenStepType::None:
                break;
        }
    }
    // The callback holds a reference rather than a bare pointer, because the component may already
    // be gone when the sequence is killed.
    engine::Ref<UIElementTweener> self(this);
    m_sequence.SetTarget(GetGameObject()).OnKill([self] {
        if (auto* t = self.Get()) t->m_sequence = engine::Sequence();
    });
    m_sequence.SetUpdate(true);
    m_sequence.Pause();
}

void UIElementTweener::ResetPose() {
    GetTransform().SetPosition(m_startPos);
    GetTransform().SetLocalScale(m_startScale);
}

void UIElementTweener::PlayAnimation() {
    if (m_sequence.IsActive()) {
        if (m_sequence.IsPlaying()) return;
        // The sequence is built but paused here, as on the first enable.
        ResetPose();
        m_sequence.Play();
        return;
    }
    ResetPose();
    BuildSequence();
    m_sequence.Play();
}

}  // namespace kit

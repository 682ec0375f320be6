/*
 * Runs a floating text through its steps, one at a time. Create stores the start position, alpha,
 * delay and pool handle and arms the object; from then on the late update counts the delay down,
 * evaluates the current step, moves the parent and fades the text. A step that ends hands its
 * target and alpha on as the next step's start. After the last step the object disarms itself and,
 * if asked to, frees its handle or destroys the parent, so a new run needs another Create.
 */
#include "kit/ui/UIFadingText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIFadingText);

void FadingTextStep::Reflect(engine::TypeBuilder<FadingTextStep>& t) {
    t.Field("duration", &FadingTextStep::duration)
        .Field("endPosition", &FadingTextStep::endPosition)
        .Field("endAlpha", &FadingTextStep::endAlpha)
        .Field("useCurves", &FadingTextStep::useCurves)
        .Field("m_alphaCurve", &FadingTextStep::m_alphaCurve)
        .Field("interpolationCurveX", &FadingTextStep::interpolationCurveX)
        .Field("interpolationCurveY", &FadingTextStep::interpolationCurveY)
        .Field("interpolationCurveZ", &FadingTextStep::interpolationCurveZ);
}

void UIFadingText::Reflect(engine::TypeBuilder<UIFadingText>& t) {
    t.Field("m_steps", &UIFadingText::m_steps)
        .Field("m_fadeChildImages", &UIFadingText::m_fadeChildImages)
        .Field("m_text", &UIFadingText::m_text);
}

void UIFadingText::OnCreate() {
    if (!m_text) m_text.Reset(GetGameObject().GetComponent<engine::Text>());
    engine::Transform* parent = GetTransform().Parent();
    // Without a parent the object itself is moved.
    m_rectTransform.Reset(parent ? &parent->GetGameObject() : &GetGameObject());
}

engine::Transform* UIFadingText::Mover() const {
    engine::GameObject* mover = m_rectTransform.Get();
    return mover ? &mover->GetTransform() : nullptr;
}

void UIFadingText::Create(const std::string& text, engine::Vec3 worldPosition, float delay, bool autoDestroy,
                          const ObjectHandle* objectHandle) {
    m_textString = text;
    engine::Text* label = m_text.Get();
    if (label) label->SetText(text);
    if (engine::Transform* mover = Mover()) mover->SetPosition(worldPosition);
    m_startPosition = m_currentStartPosition = worldPosition;
    m_currentStartAlpha = label ? label->Alpha() : 1.0f;
    m_delay = delay > 0 ? delay : 0;
    if (label) label->SetEnabled(m_delay == 0);
    m_timer = 0;
    m_stepIndex = 0;
    m_started = true;
    m_autoDestroy = autoDestroy;
    m_objectHandle = objectHandle ? *objectHandle : ObjectHandle{};
    m_childImages.clear();
    if (engine::Transform* mover = Mover())
        for (engine::UiImage* image : mover->GetGameObject().GetComponentsInChildren<engine::UiImage>(true))
            m_childImages.emplace_back(*image);
}

void UIFadingText::SetAlpha(float alpha) {
    if (engine::Text* label = m_text.Get()) label->SetAlpha(alpha);
    if (!m_fadeChildImages) return;
    for (auto& ref : m_childImages)
        if (engine::UiImage* image = ref.Get()) image->SetAlpha(alpha);
}

void UIFadingText::OnLateUpdate() {
    if (!m_started) return;
    // Catches an empty step list before it is indexed below.
    if (Done()) {
        Finish();
        return;
    }
    float dt = engine::Time::DeltaTime();
    if (m_delay > 0) {
        // Time left over when the delay ends is dropped. With a delay of 0.05 s and frames of 0.02
        // s, the text appears in the third frame, at time 0 of the first step.
        m_delay -= dt;
        if (m_delay > 0) return;
        m_delay = 0;
        if (engine::Text* label = m_text.Get()) label->SetEnabled(true);
        m_timer = 0;
    } else {
        m_timer += dt;
    }

    const FadingTextStep& step = m_steps[static_cast<size_t>(m_stepIndex)];
    // A step without a duration is over at once: it shows its end state.
    float t = step.duration > 0 ? m_timer / step.duration : 1.0f;
    // Offsets count from the first start, not from the previous step: offsets of 10 and then 30 on
    // one axis move the text by 10 and then by 20 more.
    engine::Vec3 target = m_startPosition + step.endPosition;
    engine::Vec3 position;
    float alpha;
    if (step.useCurves) {
        engine::Vec3 f(step.interpolationCurveX.Evaluate(t), step.interpolationCurveY.Evaluate(t),
                       step.interpolationCurveZ.Evaluate(t));
        position = m_currentStartPosition + (target - m_currentStartPosition) * f;
        alpha = step.m_alphaCurve.Evaluate(t);
    } else {
        position = engine::Lerp(m_currentStartPosition, target, t);
        alpha = engine::Lerp(m_currentStartAlpha, step.endAlpha, t);
    }
    if (engine::Transform* mover = Mover()) mover->SetPosition(position);
    SetAlpha(alpha);

    if (m_timer < step.duration) return;
    m_timer = 0;
    // The next step starts at the exact target, even if a late frame or a curve left the text
    // elsewhere, while the alpha goes on from the value just shown.
    m_currentStartPosition = target;
    m_currentStartAlpha = alpha;
    ++m_stepIndex;
    if (Done()) Finish();
}

void UIFadingText::Finish() {
    // Cleared first, so a text that stays alive does no more work until the next Create.
    m_started = false;
    if (!m_autoDestroy) return;
    if (m_objectHandle.IsValid()) {
        m_objectHandle.Free();
        return;
    }
    // The moved parent is the text's own root; the hierarchy's root may be a whole canvas.
    if (engine::GameObject* mover = m_rectTransform.Get()) engine::Destroy(*mover);
}

}  // namespace kit

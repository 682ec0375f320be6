/*
 * Plays the chosen animation step by step: each Step call advances one timer, blends position,
 * scale and tint towards the current step's targets, and moves on when the step is complete. The
 * animation index, step index and timer form a cursor that Reinitialize resets, both on enable and
 * from PlayAnimation. The first Reinitialize also captures the element's resting position, scale
 * and colours, which later runs start from. After the last step the cursor is cleared and the
 * final action runs.
 */
#include "kit/ui/UIWindowAnimator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Mask.h"

namespace kit {

ENGINE_REGISTER_RECORD(kit::UIWindowAnimationStep);
ENGINE_REGISTER_RECORD(kit::UIWindowAnimation);
ENGINE_REGISTER_RECORD(kit::UIWindowAnimationData);
ENGINE_REGISTER_COMPONENT(kit::UIWindowAnimator);
// The numbers repeat the enum's values in the header and must change together with them.
ENGINE_REGISTER_ENUM(kit::UIWindowAnimator::FinalAction,
                     {{"None", 0}, {"DisableSelf", 1}, {"DestroySelf", 2}, {"Loop", 3}});

const UIWindowAnimationData* UIWindowAnimator::AnimationData() const {
    if (m_codeData) return m_codeData.get();
    return m_animationData.Get().get();
}

void UIWindowAnimator::Reinitialize() {
    m_rectTransform.Reset(engine::RectTransform::Of(GetGameObject()));
    m_stepIndex = 0;
    m_timer = 0;
    m_finalAction = FinalAction::None;
    if (!m_initialized) {
        if (auto* rt = m_rectTransform.Get()) m_initialPosition = rt->AnchoredPosition();
        m_initialScale = GetTransform().LocalScale();
        if (m_autoSetGraphics) {
            m_graphics.clear();
            for (engine::Graphic* g : GetGameObject().GetComponentsInChildren<engine::Graphic>()) {
                // A mask's own graphic only shapes the clip; tinting it would show the stencil.
                if (g->GetGameObject().GetComponent<engine::Mask>()) continue;
                m_graphics.emplace_back(g);
            }
        }
        // Runs parallel to m_graphics: an empty reference still gets a white entry, so the indices
        // stay aligned.
        m_originalColors.clear();
        for (auto& g : m_graphics) m_originalColors.push_back(g ? g->GetColor() : engine::Color::White());
        m_initialized = true;
    }
    // Start from the captured values, not the present ones, so an animation cut short does not
    // shift the next one.
    m_currentStartPosition = m_initialPosition;
    m_currentStartScale = m_initialScale;
    m_animationIndex = m_autoStart ? m_autoStartAnimationIndex : -1;
}

void UIWindowAnimator::PlayAnimation(int animationIndex, FinalAction finalAction) {
    Reinitialize();
    // Both are set after Reinitialize, which overwrites the final action and the index.
    m_finalAction = finalAction;
    m_animationIndex = animationIndex;
}

const UIWindowAnimation* UIWindowAnimator::GetCurrentAnimation() const {
    const UIWindowAnimationData* data = AnimationData();
    if (!data || m_animationIndex < 0 || m_animationIndex >= static_cast<int>(data->m_animations.size()))
        return nullptr;
    return &data->m_animations[static_cast<size_t>(m_animationIndex)];
}

bool UIWindowAnimator::IsPlayingAnimation() const {
    const UIWindowAnimation* anim = GetCurrentAnimation();
    return anim && m_stepIndex < static_cast<int>(anim->m_steps.size());
}

void UIWindowAnimator::SetInitialPosition(engine::Vec2 screenPosition) {
    if (auto* rt = engine::RectTransform::Of(GetGameObject())) rt->SetAnchoredPosition(screenPosition);
    m_initialPosition = screenPosition;
}

void UIWindowAnimator::Step() {
    if (!IsPlayingAnimation()) return;
    const UIWindowAnimation& anim = *GetCurrentAnimation();
    const UIWindowAnimationStep& step = anim.m_steps[static_cast<size_t>(m_stepIndex)];
    m_timer += engine::Time::UnscaledDeltaTime();
    // A 0.5 s step with the timer at 0.2 gives 0.4; a duration of 0 or less gives 1 without
    // dividing.
    float t = step.duration > 0.0f ? std::clamp(m_timer / step.duration, 0.0f, 1.0f) : 1.0f;

    // Offsets add to the resting position, not to the previous step's end: from (100, 50), offsets
    // (0, 20) and then (0, 0) go to (100, 70) and back.
    engine::Vec2 endPosition = m_initialPosition + step.endPosition;
    engine::Vec3 endScale{step.endScale.x, step.endScale.y, 0.0f};
    engine::RectTransform* rt = m_rectTransform.Get();
    if (m_updatePosition && rt) rt->SetAnchoredPosition(engine::Lerp(m_currentStartPosition, endPosition, t));
    if (m_updateScale) GetTransform().SetLocalScale(engine::Lerp(m_currentStartScale, endScale, t));

    engine::Color c = step.colorGradient.Evaluate(t);
    for (size_t i = 0; i < m_graphics.size() && i < m_originalColors.size(); ++i) {
        engine::Graphic* g = m_graphics[i].Get();
        if (!g) continue;
        // Tinting the captured colour keeps the effect from compounding each frame: gradient alpha
        // 0.5 on an original 0.8 gives 0.4 however often it is applied.
        const engine::Color& original = m_originalColors[i];
        if (m_colorAlphaOnly)
            g->SetAlpha(c.a * original.a);
        else
            g->SetColor(original * c);
    }

    if (t < 1.0f) return;
    // Time beyond the step's end is dropped, so one call completes at most one step.
    m_timer = 0;
    m_currentStartPosition = endPosition;
    m_currentStartScale = endScale;
    ++m_stepIndex;
    if (m_stepIndex < static_cast<int>(anim.m_steps.size())) return;
    // Cleared before the final action, because Loop sets a new index through Reinitialize.
    m_animationIndex = -1;
    ApplyFinalAction(m_finalAction);
}

void UIWindowAnimator::ApplyFinalAction(FinalAction action) {
    switch (action) {
        case FinalAction::DisableSelf:
            GetGameObject().SetActive(false);
            break;
        case FinalAction::DestroySelf:
            engine::Destroy(GetGameObject());
            break;
        case FinalAction::Loop:
            Reinitialize();
            break;
        case FinalAction::None:
            break;
    }
}

}  // namespace kit

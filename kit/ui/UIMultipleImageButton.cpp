/*
 * Fades a set of images and texts to the tint of the button's current state. OnStart collects the
 * graphics and stores their original colours, DoStateTransition sets the end colour and restarts
 * the timer, and OnUpdate does the blending until the timer elapses. The image, mask and colour
 * vectors are parallel and must keep the same length, since OnUpdate uses one index for all of
 * them.
 */
#include "kit/ui/UIMultipleImageButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Mask.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIMultipleImageButtonSettings);
ENGINE_REGISTER_COMPONENT(kit::UIMultipleImageButton);

void UIMultipleImageButtonSettings::Reflect(engine::TypeBuilder<UIMultipleImageButtonSettings>& t) {
    t.Field("m_ignoreButtonSelfImage", &UIMultipleImageButtonSettings::m_ignoreButtonSelfImage)
        .Field("m_findChildren", &UIMultipleImageButtonSettings::m_findChildren)
        .Field("m_fadeTexts", &UIMultipleImageButtonSettings::m_fadeTexts);
}

namespace {
engine::Color StateColor(const engine::ColorBlock& block, engine::SelectionState state) {
    using S = engine::SelectionState;
    engine::Color c = block.normalColor;
    switch (state) {
        case S::Normal:
            c = block.normalColor;
            break;
        case S::Highlighted:
            c = block.highlightedColor;
            break;
        case S::Pressed:
            c = block.pressedColor;
            break;
        case S::Selected:
            c = block.selectedColor;
            break;
        case S::Disabled:
            c = block.disabledColor;
            break;
    }
    // The multiplier scales alpha as well: with a multiplier of 2, a channel of 0.5 becomes 1, and
    // so does an alpha of 0.5.
    float k = block.colorMultiplier;
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}
}  // namespace

void UIMultipleImageButton::OnStart() {
    m_settings.Reset(GetGameObject().GetComponent<UIMultipleImageButtonSettings>());
    const UIMultipleImageButtonSettings& settings = m_settings ? *m_settings : m_defaults;
    engine::GameObject* root = &GetGameObject();
    // Searching from the parent also takes in the button's siblings; a button with no parent falls
    // back to itself.
    if (!settings.m_findChildren)
        if (engine::Transform* parent = GetTransform().Parent()) root = &parent->GetGameObject();
    for (engine::UiImage* image : root->GetComponentsInChildren<engine::UiImage>(true)) {
        m_images.emplace_back(*image);
        m_imagesOriginalColors.push_back(image->GetColor());
        m_imagesHasMask.push_back(image->GetGameObject().GetComponent<engine::Mask>() != nullptr);
    }
    for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
        m_texts.emplace_back(*text);
        // The text's own alpha is replaced with 1, so after a fade its alpha is that of the state
        // colour alone.
        m_textsOriginalColors.push_back(text->GetColor().WithAlpha(1));
    }
    m_selfImage.Reset(GetGameObject().GetComponent<engine::UiImage>());
}

void UIMultipleImageButton::DoStateTransition(engine::SelectionState state, bool instant) {
    engine::Button::DoStateTransition(state, instant);
    m_endColor = StateColor(m_colors, state);
    // Even an instant change reaches the collected graphics only in the next OnUpdate, through a
    // zero-length timer.
    m_timer.Start(instant ? 0.0f : m_colors.fadeDuration);
}

void UIMultipleImageButton::OnUpdate() {
    if (m_timer.State() == TimerState::Disabled) return;
    m_timer.UpdateUnscaled();
    const UIMultipleImageButtonSettings& settings = m_settings ? *m_settings : m_defaults;
    float t = m_timer.Progress();
    for (size_t i = 0; i < m_images.size(); ++i) {
        engine::UiImage* image = m_images[i].Get();
        if (!image || m_imagesHasMask[i]) continue;
        if (settings.m_ignoreButtonSelfImage && image == m_selfImage.Get()) continue;
        // Blends from the colour shown now, not from the colour at the start of the fade, so the
        // steps compound: progress 0.25 and then 0.5 leaves 0.75 and then 0.375 of the way to go.
        // Progress 1 lands on the end colour whatever came before.
        image->SetColor(engine::Color::Lerp(image->GetColor(), m_imagesOriginalColors[i] * m_endColor, t));
    }
    if (settings.m_fadeTexts)
        for (size_t i = 0; i < m_texts.size(); ++i)
            if (engine::Text* text = m_texts[i].Get())
                text->SetColor(
                    engine::Color::Lerp(text->GetColor(), m_textsOriginalColors[i] * m_endColor, t));
    // Once the fade has arrived the colours hold: nothing to do until the next state change.
    if (m_timer.Elapsed()) m_timer.Stop();
}

}  // namespace kit

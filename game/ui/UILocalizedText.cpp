/*
 * Writes the localized string for m_key into the Text on the same object, and again whenever the
 * language differs from the one last written. OnUpdate makes that comparison each frame, so nobody
 * has to announce a language change. The press-scale handlers are separate from this and share no
 * state with it.
 */
#include "game/ui/UILocalizedText.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "kit/locale/LocalizationSystem.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UILocalizedText);
ENGINE_REGISTER_COMPONENT(game::UIButtonPressScale);

void UILocalizedText::Refresh() {
    auto* text = GetComponent<engine::Text>();
    // Returning before m_shown is set makes OnUpdate try again each frame until both the text and
    // the key are there.
    if (!text || m_key.empty()) return;
    std::string s = kit::LocalizationSystem::GetString(m_key);
    // ASCII only: the tables' other letters (ä, ö, ü) stay as they are rather than being broken apart.
    if (m_upperCase)
        for (char& c : s)
            if (static_cast<unsigned char>(c) < 0x80)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text->SetText(std::move(s));
    m_shownLanguage = kit::LocalizationSystem::Language();
    m_shown = true;
}

void UILocalizedText::OnUpdate() {
    if (!m_shown || m_shownLanguage != kit::LocalizationSystem::Language()) Refresh();
}

void UIButtonPressScale::OnPointerDown(engine::PointerEventData&) {
    auto* button = GetComponent<engine::Button>();
    if (button && !button->IsInteractable()) return;
    engine::Tweens::Kill(GetGameObject());
    engine::TweenScale(GetGameObject(), m_pressedScale, m_duration)
        .SetEase(engine::Ease::OutQuad)
        .SetUpdate(true);
}

// Does not ask whether the button is interactable, so one switched off in mid-press still returns
// to full size.
void UIButtonPressScale::OnPointerUp(engine::PointerEventData&) {
    engine::Tweens::Kill(GetGameObject());
    engine::TweenScale(GetGameObject(), 1.0f, m_duration * 2.5f)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true);
}

void UIButtonPressScale::OnDisable() {
    engine::Tweens::Kill(GetGameObject());
    GetTransform().SetLocalScale({1, 1, 1});
}

}  // namespace game

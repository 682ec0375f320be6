/*
 * Puts the translated text of a key on the object's Text. Refresh fetches the text and notes the
 * language shown. OnUpdate compares that with the current language and refreshes on a difference.
 */
#include "kit/locale/UILocalizedText.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "kit/locale/LocalizationSystem.h"

ENGINE_REGISTER_COMPONENT(kit::UILocalizedText);

namespace kit {

std::string UILocalizedText::ToUpper(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            s[i] = static_cast<char>(std::toupper(c));
        } else if (c == 0xC3 && i + 1 < s.size()) {
            // U+00E0..U+00FE are the capitals U+00C0..U+00DE plus 0x20; U+00F7 is the division sign.
            auto next = static_cast<unsigned char>(s[i + 1]);
            // For example, ä is C3 A4 and becomes C3 84, which is Ä; ß is C3 9F, below the range,
            // and stays.
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) s[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return s;
}

void UILocalizedText::Refresh() {
    auto* text = GetComponent<engine::Text>();
    // Returning here leaves m_shown false, so OnUpdate tries again until both the Text and a key
    // are there.
    if (!text || m_key.empty()) return;
    std::string s = LocalizationSystem::GetString(m_key);
    text->SetText(m_upperCase ? ToUpper(std::move(s)) : std::move(s));
    m_shownLanguage = LocalizationSystem::Language();
    m_shown = true;
}

void UILocalizedText::OnUpdate() {
    if (!m_shown || m_shownLanguage != LocalizationSystem::Language()) Refresh();
}

}  // namespace kit

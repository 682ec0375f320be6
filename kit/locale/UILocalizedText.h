#pragma once
// Shows a string-table text on the Text of its object, refreshed when the language changes. Optional
// upper-casing, because titles read louder in capitals and the tables keep sentence case. Only for texts
// no code sets: a language change would put the table's text back over the code's.
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/locale/LocalizationData.h"

namespace kit {

class UILocalizedText : public engine::Component {
  public:
    std::string m_key;
    bool m_upperCase = false;
    static void Reflect(engine::TypeBuilder<UILocalizedText>& t) {
        t.Field("m_key", &UILocalizedText::m_key).Field("m_upperCase", &UILocalizedText::m_upperCase);
    }
    void Refresh();

    /// Capitals of UTF-8 text: ASCII letters and the accented Latin-1 letters (ä → Ä); ß stays.
    static std::string ToUpper(std::string text);

  protected:
    void OnEnable() override { Refresh(); }
    void OnUpdate() override;

  private:
    LocalizationLanguage m_shownLanguage{};
    bool m_shown = false;
};

}  // namespace kit

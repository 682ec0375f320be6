#pragma once
// Shrinks the Text on its object until it fits its rectangle: a translation longer than the label was laid
// out for gets a smaller font instead of running out of its button or breaking a word in two. The font
// never grows past m_maxFontSize, so short texts keep the size the layout chose.
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace kit {

class UITextFit : public engine::Component {
  public:
    /// The size a text that fits is drawn at; 0: the Text's own size when this first runs.
    float m_maxFontSize = 0;
    float m_minFontSize = 12;

    static void Reflect(engine::TypeBuilder<UITextFit>& t) {
        t.Field("m_maxFontSize", &UITextFit::m_maxFontSize).Field("m_minFontSize", &UITextFit::m_minFontSize);
    }

    /// Measures again when the text or the rectangle changed since the last fit.
    void Apply();

  protected:
    void OnEnable() override { Apply(); }
    void OnLateUpdate() override { Apply(); }

  private:
    std::string m_fittedText;
    float m_fittedWidth = -1, m_fittedHeight = -1;
};

}  // namespace kit

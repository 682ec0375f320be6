#pragma once
// A button that tints all of its images and texts together instead of one target graphic: each state's
// colour block colour multiplies every image's own colour, faded over the block's fade duration on unscaled
// time. Images that carry a mask are left alone (their tint would show through the masked content).
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/time/Timer.h"

namespace kit {

/// Beside a UIMultipleImageButton; without one the defaults apply.
class UIMultipleImageButtonSettings : public engine::Component {
  public:
    /// Leave the button's own image to the ordinary target-graphic tint.
    bool m_ignoreButtonSelfImage = true;
    /// Collect the images below the button; false collects below its parent.
    bool m_findChildren = true;
    bool m_fadeTexts = true;

    static void Reflect(engine::TypeBuilder<UIMultipleImageButtonSettings>& t);
};

class UIMultipleImageButton : public engine::Button {
  public:
    static void Reflect(engine::TypeBuilder<UIMultipleImageButton>& t) { t.Base<engine::Button>(); }

    /// Colour the images head for: the state's block colour times the multiplier.
    engine::Color EndColor() const { return m_endColor; }
    int ImageCount() const { return static_cast<int>(m_images.size()); }

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void DoStateTransition(engine::SelectionState state, bool instant) override;

  private:
    Timer m_timer;
    engine::Color m_endColor = engine::Color::White();
    std::vector<engine::Ref<engine::UiImage>> m_images;
    std::vector<bool> m_imagesHasMask;
    std::vector<engine::Color> m_imagesOriginalColors;
    std::vector<engine::Ref<engine::Text>> m_texts;
    std::vector<engine::Color> m_textsOriginalColors;
    engine::Ref<engine::UiImage> m_selfImage;
    UIMultipleImageButtonSettings m_defaults;
    engine::Ref<UIMultipleImageButtonSettings> m_settings;
};

}  // namespace kit

#pragma once
// The developer panel, hidden in normal play: F1 or a four-finger tap shows and hides it. Sliders for the
// sword's tunables (the sword data the player's sword uses), the frame rate, a level switcher (funnel, level,
// premium) and the remote variables in force. Built on the canvas UI the first time it is shown. Showing it
// marks the run as a development run.
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

struct SwordData;

class DevPanel : public engine::Component {
  public:
    static void Reflect(engine::TypeBuilder<DevPanel>&) {}

    bool IsShown() const;
    void SetShown(bool shown);

  protected:
    void OnUpdate() override;

  private:
    struct Tunable {
        const char* label;
        float SwordData::*field;
        float min, max;
        engine::Ref<engine::Slider> slider;
        engine::Ref<engine::Text> text;
    };
    void Build();
    SwordData* CurrentSwordData() const;
    void ShowLevelChoice();
    void ShowRemoteVariables();

    engine::Ref<engine::GameObject> m_root;
    std::vector<Tunable> m_tunables;
    engine::Ref<engine::Text> m_fpsText, m_levelText, m_remoteText;
    int m_funnel = 0, m_level = 0;
    bool m_premium = false;
    float m_fpsSeconds = 0;
    int m_fpsFrames = 0;
    int m_lastFingers = 0;
};

}  // namespace game

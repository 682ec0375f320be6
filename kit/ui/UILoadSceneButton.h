#pragma once
// A button that opens another scene: content names the scene, so a screen can lead into a mode without
// the screen's code knowing that mode. The load happens at the end of the frame, as every scene switch.
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace kit {

class UILoadSceneButton : public engine::Component {
  public:
    /// Scene id as the build list names it ("scenes/practice").
    std::string m_scene;

    static void Reflect(engine::TypeBuilder<UILoadSceneButton>& t) {
        t.Field("m_scene", &UILoadSceneButton::m_scene);
    }

    /// What a tap does; false (logged) when the scene cannot be loaded.
    bool Open();

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    engine::Ref<engine::Button> m_button;
    uint64_t m_clickListener = 0;
};

}  // namespace kit

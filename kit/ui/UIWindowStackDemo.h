#pragma once
// A small scene driver for trying the window kit by hand: it initialises the UI manager on its object, opens
// a window on the default layer and a popup over it, then a message box over both. The box asks whether to
// spin m_slotMachine. A window's child button named "Ask" asks again and one named "Close" closes that
// window, which leaves the carousel and the slots below free to try. Main thread only.
#include "engine/content/Reflection.h"
#include "kit/ui/UIManager.h"
#include "kit/ui/UISlotMachine.h"

namespace kit {

class UIWindowStackDemo : public engine::Component {
  public:
    UIManager::TemplateRef m_backWindow;
    UIManager::TemplateRef m_popupWindow;
    engine::Ref<UISlotMachine> m_slotMachine;
    /// Open the message box as soon as the windows are up.
    bool m_askAtStart = true;

    static void Reflect(engine::TypeBuilder<UIWindowStackDemo>& t) {
        t.Field("m_backWindow", &UIWindowStackDemo::m_backWindow)
            .Field("m_popupWindow", &UIWindowStackDemo::m_popupWindow)
            .Field("m_slotMachine", &UIWindowStackDemo::m_slotMachine)
            .Field("m_askAtStart", &UIWindowStackDemo::m_askAtStart);
    }

    /// Opens the spin question over everything (no-op without a manager).
    void Ask();

  protected:
    void OnStart() override;

  private:
    void WireButtons(UIElement* window);
};

}  // namespace kit

#pragma once
// The slot machine with plain icons as items, for the demo scene and as the smallest concrete machine:
// items are picked from m_icons with the engine's seeded random source, and a pick writes the icon's name
// into m_resultText and is accepted. m_resultText starts with the localized prompt.
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "kit/ui/UISlotMachine.h"

namespace kit {

class UISlotMachineDemo : public UISlotMachine {
  public:
    std::vector<engine::SpritePtr> m_icons;
    engine::Ref<engine::Text> m_resultText;

    static void Reflect(engine::TypeBuilder<UISlotMachineDemo>& t) {
        t.Base<UISlotMachine>()
            .Field("m_icons", &UISlotMachineDemo::m_icons)
            .Field("m_resultText", &UISlotMachineDemo::m_resultText);
    }

    SlotItemPtr GetRandomSlotItem() override;
    bool ChooseSlotItem(const SlotItemPtr& item) override;

  protected:
    // On the first frame: every object of the scene, the localization included, exists by then.
    void OnStart() override;

  private:
    std::vector<SlotItemPtr> m_items;
};

}  // namespace kit

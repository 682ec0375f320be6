/*
 * Supplies sprites as reel items and reports the pick as text. The base class asks for an item at
 * each spin start and wrap; the item list is built on first demand and shared with the slots.
 */
#include "kit/ui/UISlotMachineDemo.h"

#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "kit/locale/LocalizationSystem.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UISlotMachineDemo);

namespace {
class IconItem final : public ISlotItem {
  public:
    explicit IconItem(engine::SpritePtr icon) : m_icon(std::move(icon)) {}
    engine::SpritePtr GetIcon() const override { return m_icon; }

  private:
    engine::SpritePtr m_icon;
};
}  // namespace

void UISlotMachineDemo::OnStart() {
    if (engine::Text* text = m_resultText.Get())
        text->SetText(LocalizationSystem::GetString("demo_slot_pick"));
}

SlotItemPtr UISlotMachineDemo::GetRandomSlotItem() {
    // A change in the number of icons triggers the rebuild. Slots still showing old items keep
    // them alive through their shared pointers.
    if (m_items.size() != m_icons.size()) {
        m_items.clear();
        for (const auto& icon : m_icons) m_items.push_back(std::make_shared<IconItem>(icon));
    }
    // Without icons the slots carry null, which ChooseSlotItem refuses.
    if (m_items.empty()) return nullptr;
    return engine::Random::Pick(m_items);
}

bool UISlotMachineDemo::ChooseSlotItem(const SlotItemPtr& item) {
    if (!item) return false;
    if (engine::Text* text = m_resultText.Get()) {
        const engine::SpritePtr icon = item->GetIcon();
        text->SetText(icon ? engine::Format(LocalizationSystem::GetString("demo_slot_picked"), icon->name)
                           : LocalizationSystem::GetString("demo_slot_picked_none"));
    }
    return true;
}

}  // namespace kit

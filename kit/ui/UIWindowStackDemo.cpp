/*
 * Brings up a stack of windows when the object starts, wires their buttons by child name, and asks
 * a yes/no question whose answer can start the slot machine. Button and message box callbacks run
 * after the call that made them has returned, so they hold Refs and look the manager up again
 * instead of keeping raw pointers.
 */
#include "kit/ui/UIWindowStackDemo.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIMessageBox.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIWindowStackDemo);

void UIWindowStackDemo::OnStart() {
    auto* manager = GetComponent<UIManager>();
    if (!manager) return;
    manager->Init(nullptr, nullptr, LayerValue(UILayer::MessageBox), LayerValue(UILayer::PopupWindow),
                  LayerValue(UILayer::BlackBackground));
    if (!m_backWindow.Empty())
        WireButtons(manager->AddUIElement(m_backWindow, UILifeTime::CurrentScene, false,
                                          LayerValue(UILayer::Default)));
    if (!m_popupWindow.Empty())
        WireButtons(manager->AddUIElement(m_popupWindow, UILifeTime::CurrentScene, true,
                                          LayerValue(UILayer::PopupWindow)));
    if (m_askAtStart) Ask();
}

// Accepts null, so the result of AddUIElement can be passed straight in. A window lacking a named
// child, or whose child has no Button, just goes without that action.
void UIWindowStackDemo::WireButtons(UIElement* window) {
    if (!window) return;
    // The raw window pointer is used only while this function runs; the listeners capture Refs
    // instead.
    auto wire = [window](const char* name, std::function<void()> action) {
        engine::Transform* child = window->GetTransform().Find(name);
        auto* button = child ? child->GetGameObject().GetComponent<engine::Button>() : nullptr;
        if (button) button->onClick.AddListener(std::move(action));
    };
    engine::Ref<UIWindowStackDemo> self(this);
    wire("Ask", [self] {
        if (auto* demo = self.Get()) demo->Ask();
    });
    engine::Ref<UIElement> target(window);
    wire("Close", [target] {
        UIManager* manager = UIManager::InstanceBase();
        if (manager && target) manager->RemoveUIElement(target.Get());
    });
}

void UIWindowStackDemo::Ask() {
    UIManager* manager = UIManager::InstanceBase();
    if (!manager) return;
    engine::Ref<UIWindowStackDemo> self(this);
    // The two answers are combined as bit flags into the one int that selects the buttons.
    constexpr int kYesNo =
        static_cast<int>(MessageBoxResponse::Yes) | static_cast<int>(MessageBoxResponse::No);
    UIMessageBox* box = manager->OpenMessageBox(
        LocalizationSystem::GetString("demo_spin_title"), LocalizationSystem::GetString("demo_spin_body"),
        kYesNo,
        [self](MessageBoxResponse response, UIMessageBox* question, const std::any&) {
            // Close the box before looking at the answer, so that No closes it too, even if the
            // demo or its machine is gone.
            if (UIManager* m = UIManager::InstanceBase()) m->CloseMessageBox(question);
            UIWindowStackDemo* demo = self.Get();
            UISlotMachine* machine = demo ? demo->m_slotMachine.Get() : nullptr;
            if (response != MessageBoxResponse::Yes || !machine) return;
            // An active machine would not get its enable hook from SetActive, so it has to be
            // started directly.
            if (machine->GetGameObject().ActiveSelf())
                machine->StartSpinning();
            else
                machine->GetGameObject().SetActive(true);  // spins on enable
        },
        {}, false);
    if (box) box->SetButtonText(MessageBoxResponse::Yes, LocalizationSystem::GetString("demo_spin_yes"));
    if (box) box->SetButtonText(MessageBoxResponse::No, LocalizationSystem::GetString("demo_spin_no"));
}

}  // namespace kit

#include "kit/ui/UIWindowStackDemo.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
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
        WireAskButton(manager->AddUIElement(m_backWindow, UILifeTime::CurrentScene, false,
                                            LayerValue(UILayer::Default)));
    if (!m_popupWindow.Empty())
        WireAskButton(manager->AddUIElement(m_popupWindow, UILifeTime::CurrentScene, true,
                                            LayerValue(UILayer::PopupWindow)));
    if (m_askAtStart) Ask();
}

void UIWindowStackDemo::WireAskButton(UIElement* window) {
    if (!window) return;
    auto* button = window->GetGameObject().GetComponentInChildren<engine::Button>(true);
    if (!button) return;
    engine::Ref<UIWindowStackDemo> self(this);
    button->onClick.AddListener([self] {
        if (auto* demo = self.Get()) demo->Ask();
    });
}

void UIWindowStackDemo::Ask() {
    UIManager* manager = UIManager::InstanceBase();
    if (!manager) return;
    engine::Ref<UIWindowStackDemo> self(this);
    constexpr int kYesNo =
        static_cast<int>(MessageBoxResponse::Yes) | static_cast<int>(MessageBoxResponse::No);
    UIMessageBox* box = manager->OpenMessageBox(
        "Spin the slots?", "Two windows wait below this box. Pick a reel when the slots stop.", kYesNo,
        [self](MessageBoxResponse response, UIMessageBox* question, const std::any&) {
            if (UIManager* m = UIManager::InstanceBase()) m->CloseMessageBox(question);
            UIWindowStackDemo* demo = self.Get();
            UISlotMachine* machine = demo ? demo->m_slotMachine.Get() : nullptr;
            if (response != MessageBoxResponse::Yes || !machine) return;
            if (machine->GetGameObject().ActiveSelf())
                machine->StartSpinning();
            else
                machine->GetGameObject().SetActive(true);  // spins on enable
        },
        {}, false);
    if (box) box->SetButtonText(MessageBoxResponse::Yes, "Spin");
    if (box) box->SetButtonText(MessageBoxResponse::No, "Later");
}

}  // namespace kit

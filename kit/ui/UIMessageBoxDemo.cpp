#include "kit/ui/UIMessageBoxDemo.h"

#include "engine/core/GameObject.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIManager.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIMessageBoxDemo);

void UIMessageBoxDemo::OnStart() {
    auto* manager = GetComponent<UIManager>();
    if (!manager) return;
    manager->Init(nullptr, nullptr, LayerValue(UILayer::MessageBox), LayerValue(UILayer::PopupWindow),
                  LayerValue(UILayer::BlackBackground));
    Ask();
}

void UIMessageBoxDemo::Ask() {
    UIManager* manager = UIManager::InstanceBase();
    if (!manager) return;
    engine::Ref<UIMessageBoxDemo> self(this);
    constexpr int kYesNo =
        static_cast<int>(MessageBoxResponse::Yes) | static_cast<int>(MessageBoxResponse::No);
    UIMessageBox* box = manager->OpenMessageBox(
        m_title, m_message, kYesNo,
        [self](MessageBoxResponse response, UIMessageBox* question, const std::any&) {
            UIManager* m = UIManager::InstanceBase();
            if (!m) return;
            m->CloseMessageBox(question);
            const char* text =
                response == MessageBoxResponse::Yes ? "You left the level." : "Back to the fight.";
            m->OpenMessageBox(
                "Done", text, static_cast<int>(MessageBoxResponse::OK),
                [self](MessageBoxResponse, UIMessageBox* info, const std::any&) {
                    if (UIManager* mm = UIManager::InstanceBase()) mm->CloseMessageBox(info);
                    if (auto* demo = self.Get()) demo->Ask();
                },
                {}, false);
        },
        {}, false);
    if (box) box->SetButtonText(MessageBoxResponse::No, "Stay");
    if (box) box->SetButtonText(MessageBoxResponse::Yes, "Leave");
}

}  // namespace kit

/*
 * Runs an endless dialogue on button callbacks alone: OnStart prepares the manager once, then Ask
 * opens each box from the click that answered the one before.
 */
#include "kit/ui/UIMessageBoxDemo.h"

#include "engine/core/GameObject.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIManager.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIMessageBoxDemo);

void UIMessageBoxDemo::OnStart() {
    auto* manager = GetComponent<UIManager>();
    if (!manager) return;
    // Must come before Ask, which finds the manager through InstanceBase and needs its layers set;
    // both consent arguments may be null.
    manager->Init(nullptr, nullptr, LayerValue(UILayer::MessageBox), LayerValue(UILayer::PopupWindow),
                  LayerValue(UILayer::BlackBackground));
    Ask();
}

void UIMessageBoxDemo::Ask() {
    UIManager* manager = UIManager::InstanceBase();
    if (!manager) return;
    // Captured instead of a bare this, so the click handler can check that the component still
    // exists before asking again.
    engine::Ref<UIMessageBoxDemo> self(this);
    // Yes is bit 2 and No is bit 3, so the mask is 4 | 8 = 12 and shows only m_buttons[2] and
    // m_buttons[3].
    constexpr int kYesNo =
        static_cast<int>(MessageBoxResponse::Yes) | static_cast<int>(MessageBoxResponse::No);
    auto text = [](std::string_view key) { return LocalizationSystem::GetString(key); };
    UIMessageBox* box = manager->OpenMessageBox(
        text(m_titleKey), text(m_messageKey), kYesNo,
        [self, text](MessageBoxResponse response, UIMessageBox* question, const std::any&) {
            UIManager* m = UIManager::InstanceBase();
            if (!m) return;
            // The box never closes itself, so without this the question would stay open beneath
            // the next box.
            m->CloseMessageBox(question);
            m->OpenMessageBox(
                text("demo_left_title"),
                text(response == MessageBoxResponse::Yes ? "demo_left_body" : "demo_stayed_body"),
                static_cast<int>(MessageBoxResponse::OK),
                [self](MessageBoxResponse, UIMessageBox* info, const std::any&) {
                    if (UIManager* mm = UIManager::InstanceBase()) mm->CloseMessageBox(info);
                    if (auto* demo = self.Get()) demo->Ask();
                },
                {}, false);
        },
        {}, false);
    // Renamed only after opening, because the box's OnCreate writes the default labels; box is
    // null when the template is missing.
    if (box) box->SetButtonText(MessageBoxResponse::No, text("demo_leave_no"));
    if (box) box->SetButtonText(MessageBoxResponse::Yes, text("demo_leave_yes"));
}

}  // namespace kit

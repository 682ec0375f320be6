#include "kit/ui/UIMessageBox.h"

#include <bit>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/events/EventManager.h"
#include "kit/locale/LocalizationSystem.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIMessageBox);
ENGINE_REGISTER_METHOD(kit::UIMessageBox, OnClickedOK);
ENGINE_REGISTER_METHOD(kit::UIMessageBox, OnClickedCancel);
ENGINE_REGISTER_METHOD(kit::UIMessageBox, OnClickedYes);
ENGINE_REGISTER_METHOD(kit::UIMessageBox, OnClickedNo);

namespace {
// Index of the button for one response flag: log2 of the flag, or -1 when it is not a single known flag.
int ButtonIndex(MessageBoxResponse response) {
    auto bits = static_cast<uint32_t>(response);
    if (bits == 0 || !std::has_single_bit(bits)) return -1;
    int index = std::countr_zero(bits);
    return index < UIMessageBox::kButtonCount ? index : -1;
}

// Default button labels, in the order of the buttons.
constexpr const char* kButtonKeys[UIMessageBox::kButtonCount] = {"button_ok", "button_cancel", "button_yes",
                                                                 "button_no"};
}  // namespace

void UIMessageBox::OnCreate() {
    UIWindow::OnCreate();
    SoundsEnabled = false;
    // A template that names no buttons starts with OK; the opener sets the real mask.
    SetResponseMask(m_buttonTypeMask != 0 ? m_buttonTypeMask : static_cast<int>(MessageBoxResponse::OK));
    SetIsError(IsError);
    // The template's labels are English, kept where nothing translates (a scene without a localization);
    // the opener renames a button after this if it wants another word.
    if (!LocalizationSystem::Instance()) return;
    for (int i = 0; i < kButtonCount; ++i)
        if (engine::Text* label = ButtonLabel(static_cast<size_t>(i)))
            label->SetText(LocalizationSystem::GetString(kButtonKeys[i]));
}

std::string UIMessageBox::Title() const {
    return m_textTitle ? m_textTitle->GetText() : std::string();
}
void UIMessageBox::SetTitle(const std::string& title) {
    if (auto* t = m_textTitle.Get()) t->SetText(title);
}
std::string UIMessageBox::Message() const {
    return m_textMessage ? m_textMessage->GetText() : std::string();
}
void UIMessageBox::SetMessage(const std::string& message) {
    if (auto* t = m_textMessage.Get()) t->SetText(message);
}

void UIMessageBox::SetResponseMask(int mask) {
    constexpr int kKnown = (1 << kButtonCount) - 1;
    // A box without a button, or with one it does not have, could never be answered: it gets OK.
    if ((mask & kKnown) == 0 || (mask & ~kKnown) != 0) {
        engine::LogWarning("message box response mask {0} names no button or an unknown one; showing OK",
                           mask);
        mask = static_cast<int>(MessageBoxResponse::OK);
    }
    m_buttonTypeMask = mask;
    for (size_t i = 0; i < m_buttons.size() && i < kButtonCount; ++i)
        if (auto* b = m_buttons[i].Get()) b->GetGameObject().SetActive((mask & (1 << i)) != 0);
}

void UIMessageBox::SetIsError(bool isError) {
    IsError = isError;
    if (auto* marker = m_errorMarker.Get()) marker->SetActive(isError);
}

engine::Button* UIMessageBox::GetButton(MessageBoxResponse response) const {
    int index = ButtonIndex(response);
    if (index < 0 || index >= static_cast<int>(m_buttons.size())) return nullptr;
    return m_buttons[static_cast<size_t>(index)].Get();
}

engine::Text* UIMessageBox::ButtonLabel(size_t index) const {
    engine::Button* button = index < m_buttons.size() ? m_buttons[index].Get() : nullptr;
    return button ? button->GetGameObject().GetComponentInChildren<engine::Text>(true) : nullptr;
}

void UIMessageBox::SetButtonText(MessageBoxResponse response, const std::string& text) {
    int index = ButtonIndex(response);
    engine::Text* label = index >= 0 ? ButtonLabel(static_cast<size_t>(index)) : nullptr;
    if (!label) {
        engine::LogWarning("message box has no button text for response {0}", static_cast<int>(response));
        return;
    }
    label->SetText(text);
}

void UIMessageBox::InvokeCallback(MessageBoxResponse response) {
    if (OnClickedCallback) OnClickedCallback(response, this, UserData);
    auto e = std::make_unique<UIMessageBoxClickedEvent>();
    e->response = response;
    EventManager::QueueEvent(std::move(e));
}

void UIMessageBox::SetInteractable(bool interactable) {
    Interactable = interactable;
    for (auto& b : m_buttons)
        if (auto* button = b.Get()) button->SetInteractable(interactable);
}

}  // namespace kit

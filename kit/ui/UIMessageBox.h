#pragma once
// The generic modal dialog: a title, a message and up to four buttons (OK, Cancel, Yes, No) picked by a
// mask of MessageBoxResponse flags. A click calls the opener's callback, then queues a
// UIMessageBoxClickedEvent; the box never closes itself (the callback normally calls
// UIManager::CloseMessageBox). Title and message are shown as given: callers pass localized text. Open and
// close it only through the UIManager, which stacks, counts and announces it. Makes no window sounds: the
// manager's message-box events carry its sounds.
#include <any>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "kit/events/Events.h"
#include "kit/ui/UIWindow.h"

namespace kit {

class UIMessageBox;

/// (response, box, the opener's user data).
using OnMessageBoxCallback = std::function<void(MessageBoxResponse, UIMessageBox*, const std::any&)>;

class UIMessageBox : public UIWindow {
  public:
    static constexpr int kButtonCount = 4;

    OnMessageBoxCallback OnClickedCallback;
    std::any UserData;
    bool IsError = false;

    engine::Ref<engine::Text> m_textTitle;
    engine::Ref<engine::Text> m_textMessage;
    /// In the order OK, Cancel, Yes, No.
    std::vector<engine::Ref<engine::Button>> m_buttons;
    /// Shown only for error boxes (an accent strip, an icon); optional.
    engine::Ref<engine::GameObject> m_errorMarker;

    static void Reflect(engine::TypeBuilder<UIMessageBox>& t) {
        t.Base<UIWindow>()
            .Field("m_textTitle", &UIMessageBox::m_textTitle)
            .Field("m_textMessage", &UIMessageBox::m_textMessage)
            .Field("m_buttons", &UIMessageBox::m_buttons)
            .Field("m_buttonTypeMask", &UIMessageBox::m_buttonTypeMask)
            .Field("m_errorMarker", &UIMessageBox::m_errorMarker);
    }

    std::string Title() const;
    void SetTitle(const std::string& title);
    std::string Message() const;
    void SetMessage(const std::string& message);
    int ResponseMask() const { return m_buttonTypeMask; }
    /// Shows button i exactly when bit i of the mask is set. A mask of 0, or one with a bit past the four
    /// buttons, is logged and replaced by OK alone.
    void SetResponseMask(int mask);
    /// Sets IsError and shows the error marker exactly for error boxes.
    void SetIsError(bool isError);

    /// Renames the button of a single response flag; anything else is logged and ignored. The buttons start
    /// with the localized "button_ok", "button_cancel", "button_yes" and "button_no"; a caller passes text
    /// that is already localized.
    void SetButtonText(MessageBoxResponse response, const std::string& text);
    engine::Button* GetButton(MessageBoxResponse response) const;

    void OnClickedOK() { InvokeCallback(MessageBoxResponse::OK); }
    void OnClickedCancel() { InvokeCallback(MessageBoxResponse::Cancel); }
    void OnClickedYes() { InvokeCallback(MessageBoxResponse::Yes); }
    void OnClickedNo() { InvokeCallback(MessageBoxResponse::No); }
    void InvokeCallback(MessageBoxResponse response);

    /// Only the four buttons: the texts and the panel have none of their own to change.
    void SetInteractable(bool interactable) override;

  protected:
    void OnCreate() override;

  private:
    engine::Text* ButtonLabel(size_t index) const;

    int m_buttonTypeMask = 0;
};

}  // namespace kit

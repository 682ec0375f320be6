/*
 * Ties a button's click to OpenLink for as long as the component lives: OnCreate subscribes and
 * keeps the listener id, OnDestroy uses that id to unsubscribe.
 */
#include "kit/ui/UIHyperLinkButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIHyperLinkButton);

void UIHyperLinkButton::Reflect(engine::TypeBuilder<UIHyperLinkButton>& t) {
    t.Field("m_URL", &UIHyperLinkButton::m_URL).Field("m_button", &UIHyperLinkButton::m_button);
}

void UIHyperLinkButton::OnCreate() {
    if (!m_button) m_button.Reset(GetGameObject().GetComponent<engine::Button>());
    // The listener holds a reference instead of a bare this, so a click that arrives after the
    // component is gone finds null and does nothing.
    engine::Ref<UIHyperLinkButton> self(*this);
    if (engine::Button* button = m_button.Get())
        m_listener = button->onClick.AddListener([self] {
            if (const UIHyperLinkButton* link = self.Get()) link->OpenLink();
        });
}

void UIHyperLinkButton::OnDestroy() {
    // An id of 0 means OnCreate never subscribed.
    if (engine::Button* button = m_button.Get(); button && m_listener)
        button->onClick.RemoveListener(m_listener);
}

bool UIHyperLinkButton::OpenLink() const {
    if (m_URL.empty()) {
        engine::LogWarning("Link button '{0}' has no address", GetGameObject().Name());
        return false;
    }
    return engine::UrlOpener::Open(m_URL);
}

}  // namespace kit

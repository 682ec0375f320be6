/*
 * Connects the button on its object to Open, which asks the current runtime to load m_scene.
 */
#include "kit/ui/UILoadSceneButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

ENGINE_REGISTER_COMPONENT(kit::UILoadSceneButton);

namespace kit {

void UILoadSceneButton::OnCreate() {
    m_button = GetGameObject().GetComponent<engine::Button>();
    if (!m_button) {
        engine::LogError("UILoadSceneButton on '{0}' has no Button: it opens nothing",
                         GetGameObject().Name());
        return;
    }
    // The listener captures a bare this, so OnDestroy has to remove it before the component goes
    // away.
    m_clickListener = m_button->onClick.AddListener([this] { Open(); });
}

void UILoadSceneButton::OnDestroy() {
    if (m_button && m_clickListener) m_button->onClick.RemoveListener(m_clickListener);
}

bool UILoadSceneButton::Open() {
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    // The tests run left to right: a load is attempted only with a scene name and a running
    // runtime, and all three failures share one log line.
    if (m_scene.empty() || !runtime || !runtime->Scenes().LoadScene(m_scene)) {
        engine::LogError("'{0}' cannot open scene '{1}'", GetGameObject().Name(), m_scene);
        return false;
    }
    return true;
}

}  // namespace kit

/*
 * Hooks the button of its own object at start and unhooks it on destruction. The tracking manager
 * is looked up on each tap, so taps made while there is none go unreported.
 */
#include "game/analytics/ButtonClickTracker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/analytics/TrackingManager.h"

ENGINE_REGISTER_COMPONENT(game::ButtonClickTracker);

namespace game {

void ButtonClickTracker::OnStart() {
    m_button.Reset(GetGameObject().GetComponent<engine::Button>());
    engine::Button* b = m_button.Get();
    if (!b) {
        engine::LogWarning("ButtonClickTracker \"{0}\" on \"{1}\" has no button", m_eventName,
                           GetGameObject().Name());
        return;
    }
    m_listener = b->onClick.AddListener([this] {
        if (TrackingManager* t = TrackingManager::Instance()) t->LogAppEvent(m_eventName);
    });
}

void ButtonClickTracker::OnDestroy() {
    // A zero id means OnStart hooked nothing.
    if (engine::Button* b = m_button.Get(); b && m_listener) b->onClick.RemoveListener(m_listener);
}

}  // namespace game

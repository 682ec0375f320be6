/*
 * Runs the base class's setup first, then deactivates its own object.
 */
#include "game/remote/RemoteVarsButton.h"

ENGINE_REGISTER_COMPONENT(game::RemoteVarsButton);

namespace game {

void RemoteVarsButton::OnCreate() {
    UIDebugToggleBase::OnCreate();
    GetGameObject().SetActive(false);
}

}  // namespace game

#include "game/sword/SwordInputEnabler.h"

#include "engine/core/GameObject.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/sword/Sword.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SwordInputEnabler);

void SwordInputEnabler::OnCreate() {
    m_sword.Reset(GetComponent<Sword>());
    // The handler may sit on a collider object that is switched off while idle.
    m_swordCollisionHandler.Reset(GetGameObject().GetComponentInChildren<SwordCollisionHandler>(true));
}

void SwordInputEnabler::OnUpdate() {
    m_timerEnableInput.UpdateUnscaled();
    if (!m_timerEnableInput.Elapsed()) return;
    m_timerEnableInput.Stop();
    if (Sword* sword = m_sword.Get()) sword->m_inputEnabled = true;
    if (SwordCollisionHandler* handler = m_swordCollisionHandler.Get()) handler->SetEnabled(true);
}

}  // namespace game

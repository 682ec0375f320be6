#include "game/dev/DevKeys.h"

#include "engine/input/Input.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::DevKeys);

void DevKeys::OnUpdate() {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    if (engine::Input::GetKeyDown("F5")) level->SkipLevel();
    if (engine::Input::GetKeyDown("F6")) level->Lose();
    // Until the weapon offer exists: sword, throwing knives, laser in turn.
    if (engine::Input::GetKeyDown("F8"))
        SetEquippedWeapon(static_cast<WeaponType>((static_cast<int>(EquippedWeapon()) + 1) % 3));
    bool continueKey = engine::Input::GetKeyDown("F7");

    if (level->m_state == LevelState::Lost && continueKey)
        kit::EventManager::Queue<kit::Event_LoseScreenRetry>();
    if (level->m_state != LevelState::Win || m_continuedLevel.Get() == level) return;

    // The level's state timer stops once the win has been reported. A continue before that would load the
    // next level before the game manager has booked the win (a boss level reports it seconds later).
    if (level->m_stateTimer.State() != kit::TimerState::Disabled) return;
    bool continueNow = continueKey;
    if (m_continueAfterWin) {
        if (m_timedLevel.Get() != level) {
            m_timedLevel.Reset(level);
            m_continueTimer.Start(GameManager::Data().m_winScreenDelay);
        }
        m_continueTimer.UpdateUnscaled();
        continueNow = continueNow || m_continueTimer.Elapsed();
    }
    if (!continueNow) return;
    m_continueTimer.Stop();
    m_continuedLevel.Reset(level);
    kit::EventManager::Queue<kit::Event_WinScreenContinue>();
}

}  // namespace game

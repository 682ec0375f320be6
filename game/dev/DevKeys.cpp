#include "game/dev/DevKeys.h"

#include "engine/input/Input.h"
#include "game/level/LevelManager.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::DevKeys);

void DevKeys::OnUpdate() {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    if (engine::Input::GetKeyDown("F5")) level->SkipLevel();
    if (engine::Input::GetKeyDown("F6")) level->Lose();
    if (engine::Input::GetKeyDown("F7")) {
        if (level->m_state == LevelState::Win) kit::EventManager::Queue<kit::Event_WinScreenContinue>();
        if (level->m_state == LevelState::Lost) kit::EventManager::Queue<kit::Event_LoseScreenRetry>();
    }
}

}  // namespace game

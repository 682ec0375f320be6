/*
 * Reads and writes one save, looked up again on each call; without one, the count is 0, the prompt
 * counts as unseen and recording it does nothing.
 */
#include "game/ads/GameAdTimeManager.h"

#include "game/GameManager.h"

ENGINE_REGISTER_COMPONENT(game::GameAdTimeManager);

namespace game {

SaveDataManager* GameAdTimeManager::Save() {
    // A save given through UseSaveData wins over the game manager's.
    if (m_save) return m_save;
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->SaveData() : nullptr;
}

int32_t GameAdTimeManager::GetLevelsCompletedCount() {
    SaveDataManager* save = Save();
    return save ? save->Data().m_numCompletedLevels : 0;
}

bool GameAdTimeManager::HasSeenReviewPrompt() {
    SaveDataManager* save = Save();
    return save && save->Data().m_hasSeenReviewPrompt;
}

void GameAdTimeManager::SaveHasSeenReviewPrompt() {
    SaveDataManager* save = Save();
    if (!save) return;
    save->Data().m_hasSeenReviewPrompt = true;
    save->Save();
}

}  // namespace game

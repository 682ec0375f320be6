#pragma once
// The game's pacing manager: answers the pacing's questions from the save data.
#include "kit/ads/AdTimeManager.h"

namespace game {

class SaveDataManager;

class GameAdTimeManager : public kit::AdTimeManager {
  public:
    static void Reflect(engine::TypeBuilder<GameAdTimeManager>& t) { t.Base<kit::AdTimeManager>(); }

    /// The save to read; the game manager's when none is given. Must outlive this component.
    void UseSaveData(SaveDataManager* save) { m_save = save; }

    int32_t GetLevelsCompletedCount() override;
    bool HasSeenReviewPrompt() override;
    void SaveHasSeenReviewPrompt() override;

  private:
    SaveDataManager* Save();
    SaveDataManager* m_save = nullptr;
};

}  // namespace game

#pragma once
// Wiring of the skin system into the game: the save manager learns the table's categories before it loads
// (so it can repair the equipped skins) and its skin rewards go through the skin system once there is one.
#include "engine/core/GameObject.h"
#include "game/save/SaveDataManager.h"
#include "kit/skins/SkinSystem.h"

namespace game {

/// Before SaveDataManager::Load: hands the table's categories over. False (logged) when the table does
/// not load; the save manager then keeps its default table.
bool PrepareSkinSave(SaveDataManager& save);
/// After the load: the skin system on `host` (added when missing), created over the save manager.
kit::SkinSystem& CreateSkinSystem(engine::GameObject& host, SaveDataManager& save);

}  // namespace game

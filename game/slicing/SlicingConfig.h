#pragma once
// Where the blade and the cut read their tunables and the equipped weapon.
#include "game/config/GameManagerData.h"

namespace game {

/// The game manager's record while one runs; otherwise the authored file config/game_manager_data (scenes
/// such as the training ground run without a game manager), else the built-in defaults.
const GameManagerData& SlicingData();
/// Pins a record (tests, tools); null returns to the lookup above. The record must outlive the pin.
void SetSlicingDataOverride(const GameManagerData* data);

/// The weapon in the player's hand: the save record's while a game manager runs, else the sword unless set.
WeaponType EquippedWeapon();
void SetEquippedWeapon(WeaponType type);
const WeaponData& EquippedWeaponData();

}  // namespace game

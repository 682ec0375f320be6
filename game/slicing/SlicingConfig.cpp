#include "game/slicing/SlicingConfig.h"

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"

namespace game {

namespace {
const GameManagerData* s_override = nullptr;
WeaponType s_weapon = WeaponType::Sword;
}  // namespace

const GameManagerData& SlicingData() {
    if (s_override) return *s_override;
    return GameManager::Data();
}

void SetSlicingDataOverride(const GameManagerData* data) {
    s_override = data;
}

WeaponType EquippedWeapon() {
    // The game keeps the equipped weapon in the save record; scenes without a game manager keep their own.
    if (GameManager* gm = GameManager::Instance()) return gm->SaveData().Data().m_equippedWeaponType;
    return s_weapon;
}

void SetEquippedWeapon(WeaponType type) {
    if (GameManager* gm = GameManager::Instance()) gm->SaveData().Data().m_equippedWeaponType = type;
    s_weapon = type;
}

const WeaponData& EquippedWeaponData() {
    const GameManagerData& data = SlicingData();
    WeaponType weapon = EquippedWeapon();
    if (static_cast<size_t>(weapon) < data.m_weaponDataArray.size()) return data.GetWeaponData(weapon);
    // Read every frame by the blade: a missing record is reported once, not per frame.
    static bool reported = false;
    static const WeaponData fallback{"", "", true, 0, 1.0f, false};
    if (!reported) {
        reported = true;
        engine::LogError("No weapon data for weapon type {0}", static_cast<int>(weapon));
    }
    return fallback;
}

}  // namespace game

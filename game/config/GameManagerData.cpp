#include "game/config/GameManagerData.h"

#include "engine/core/Log.h"

namespace game {

// Only the outer record is registered here; SwordData, WeaponData and the other nested structs are
// reached through its fields.
ENGINE_REGISTER_RECORD(game::GameManagerData);
// The number beside each name must equal the WeaponType value, because GetWeaponData uses that
// value as a position in m_weaponDataArray. Reordering or renumbering the weapons therefore means
// reordering the authored table as well: Laser is 2, so its record has to be the third entry.
ENGINE_REGISTER_ENUM(game::WeaponType, {{"Sword", 0}, {"ThrowingKnife", 1}, {"Laser", 2}});

// Describes one entry of m_swordDataArray. A member added to the struct also needs a line here, or
// the authored file cannot set it and it stays at its default in every sword.
void SwordData::Reflect(engine::TypeBuilder<SwordData>& t) {
    // The quoted names are the keys used in the authored file, so renaming one here without
    // changing the file leaves that value at its default. For example, an entry that sets
    // m_posZNear to 3 and leaves out m_posZFar ends up with 3 and 4.
    t.Field("m_posZNear", &SwordData::m_posZNear)
        .Field("m_posZFar", &SwordData::m_posZFar)
        .Field("m_factorNear", &SwordData::m_factorNear)
        .Field("m_factorFar", &SwordData::m_factorFar)
        .Field("m_maxDistance2D", &SwordData::m_maxDistance2D)
        .Field("m_maxDistance2DFraction", &SwordData::m_maxDistance2DFraction)
        .Field("m_lerpSpeedNear", &SwordData::m_lerpSpeedNear)
        .Field("m_lerpSpeedFar", &SwordData::m_lerpSpeedFar)
        .Field("m_angleLerpSpeed", &SwordData::m_angleLerpSpeed)
        .Field("m_smoothTime", &SwordData::m_smoothTime)
        .Field("m_angleSmoothTime", &SwordData::m_angleSmoothTime)
        .Field("m_sensitivity", &SwordData::m_sensitivity)
        .Field("m_backToOriginLerpSpeed", &SwordData::m_backToOriginLerpSpeed)
        .Field("m_colliderPosLerpSpeed", &SwordData::m_colliderPosLerpSpeed)
        .Field("m_colliderRotationLerpSpeed", &SwordData::m_colliderRotationLerpSpeed)
        .Field("m_colliderEnabledOnStart", &SwordData::m_colliderEnabledOnStart)
        .Field("m_swordOffsetNear", &SwordData::m_swordOffsetNear)
        .Field("m_swordOffsetFar", &SwordData::m_swordOffsetFar)
        .Field("m_backToOriginDelay", &SwordData::m_backToOriginDelay)
        .Field("m_disableDelay", &SwordData::m_disableDelay)
        .Field("m_disableTrailDelay", &SwordData::m_disableTrailDelay)
        .Field("m_enableDelay", &SwordData::m_enableDelay)
        .Field("m_useLerp", &SwordData::m_useLerp)
        .Field("m_interpolateCollider", &SwordData::m_interpolateCollider)
        .Field("m_repositionOnInputDown", &SwordData::m_repositionOnInputDown)
        .Field("m_backToOriginEnabled", &SwordData::m_backToOriginEnabled)
        .Field("m_disableCollidersOnIdle", &SwordData::m_disableCollidersOnIdle)
        .Field("m_disableTrailRenderersOnIdle", &SwordData::m_disableTrailRenderersOnIdle)
        .Field("m_hideSwordAtStart", &SwordData::m_hideSwordAtStart)
        .Field("m_hideSwordOnIdle", &SwordData::m_hideSwordOnIdle);
}

// Lists the members of the whole record, including those kept only so that older authored files
// stay valid; dropping such a line would leave its key in those files without a matching field.
// The members initialised in the struct keep those values when the file omits them, so the
// defaults have a single home in the header and are not repeated here.
void GameManagerData::Reflect(engine::TypeBuilder<GameManagerData>& t) {
    // Each entry pairs a key with a member pointer, and the member's type decides what the file
    // has to supply: a number, a string, an asset reference, a list or a nested record. The haptic
    // settings are plain 32-bit integers here, not enum names, so the file holds their numeric
    // values. Changing a member's type therefore changes what authored files must contain, even
    // when its name stays the same.
    t.Field("m_autoStartGameplay", &GameManagerData::m_autoStartGameplay)
        .Field("m_oldMousePressDetection", &GameManagerData::m_oldMousePressDetection)
        .Field("m_disableUISkinProgress", &GameManagerData::m_disableUISkinProgress)
        .Field("m_disableUIChestRoom", &GameManagerData::m_disableUIChestRoom)
        .Field("m_oldSwordSkin", &GameManagerData::m_oldSwordSkin)
        .Field("m_remoteVars", &GameManagerData::m_remoteVars)
        .Field("m_androidAdIdInterstitial", &GameManagerData::m_androidAdIdInterstitial)
        .Field("m_androidAdIdRV", &GameManagerData::m_androidAdIdRV)
        .Field("m_androidAdIdBanner", &GameManagerData::m_androidAdIdBanner)
        .Field("m_iosAdIdInterstitial", &GameManagerData::m_iosAdIdInterstitial)
        .Field("m_iosAdIdRV", &GameManagerData::m_iosAdIdRV)
        .Field("m_iosAdIdBanner", &GameManagerData::m_iosAdIdBanner)
        .Field("m_adSdkKey", &GameManagerData::m_adSdkKey)
        .Field("m_startGateDeadline", &GameManagerData::m_startGateDeadline)
        .Field("m_winScreenDelay", &GameManagerData::m_winScreenDelay)
        .Field("m_loseScreenDelay", &GameManagerData::m_loseScreenDelay)
        .Field("m_winDelayInBossLevels", &GameManagerData::m_winDelayInBossLevels)
        .Field("m_minMouseDeltaToStartGameplay", &GameManagerData::m_minMouseDeltaToStartGameplay)
        .Field("m_coinsOnWin", &GameManagerData::m_coinsOnWin)
        .Field("m_premiumLvlCoinMultiplier", &GameManagerData::m_premiumLvlCoinMultiplier)
        .Field("m_reviveMaxRangeToKillEnemies", &GameManagerData::m_reviveMaxRangeToKillEnemies)
        .Field("m_killY", &GameManagerData::m_killY)
        .Field("m_enemyRangeStartMove", &GameManagerData::m_enemyRangeStartMove)
        .Field("m_enemyRangeStartShoot", &GameManagerData::m_enemyRangeStartShoot)
        .Field("m_enemySpawnParticle", &GameManagerData::m_enemySpawnParticle)
        .Field("m_enemyDeathObjsToSpawn", &GameManagerData::m_enemyDeathObjsToSpawn)
        .Field("m_swordRagdollForce", &GameManagerData::m_swordRagdollForce)
        .Field("m_projectileSpawnDelay", &GameManagerData::m_projectileSpawnDelay)
        .Field("m_projectileDestroyDelay", &GameManagerData::m_projectileDestroyDelay)
        .Field("m_projectileReflectForce", &GameManagerData::m_projectileReflectForce)
        .Field("m_playerProjectile", &GameManagerData::m_playerProjectile)
        .Field("m_layersThrowingKnifeRaycast", &GameManagerData::m_layersThrowingKnifeRaycast)
        .Field("m_sliceCrossSectionMaterial", &GameManagerData::m_sliceCrossSectionMaterial)
        .Field("m_ph_sliced", &GameManagerData::m_ph_sliced)
        .Field("m_sliceDelay", &GameManagerData::m_sliceDelay)
        .Field("m_sliceSoundDelay", &GameManagerData::m_sliceSoundDelay)
        .Field("m_sliceForce", &GameManagerData::m_sliceForce)
        .Field("m_sliceForceForward", &GameManagerData::m_sliceForceForward)
        .Field("m_sliceForceUp", &GameManagerData::m_sliceForceUp)
        .Field("m_sliceForceDirectional", &GameManagerData::m_sliceForceDirectional)
        .Field("m_sliceTorque", &GameManagerData::m_sliceTorque)
        .Field("m_slicableDestroyDelay", &GameManagerData::m_slicableDestroyDelay)
        .Field("m_swordDataArray", &GameManagerData::m_swordDataArray)
        .Field("m_weaponDataArray", &GameManagerData::m_weaponDataArray)
        .Field("m_swordInputSpeedOnBlockedHit", &GameManagerData::m_swordInputSpeedOnBlockedHit)
        .Field("m_timeReenableSwordInput", &GameManagerData::m_timeReenableSwordInput)
        .Field("m_slowMotionNearObjsEnabled", &GameManagerData::m_slowMotionNearObjsEnabled)
        .Field("m_slowMotionMaxDistanceToObj", &GameManagerData::m_slowMotionMaxDistanceToObj)
        .Field("m_slowMotionMaxAngleToObject", &GameManagerData::m_slowMotionMaxAngleToObject)
        .Field("m_droppedObjectsToSpawnOnEnemyDeath", &GameManagerData::m_droppedObjectsToSpawnOnEnemyDeath)
        .Field("m_dropRadius", &GameManagerData::m_dropRadius)
        .Field("m_droppedObjectsMin", &GameManagerData::m_droppedObjectsMin)
        .Field("m_droppedObjectsMax", &GameManagerData::m_droppedObjectsMax)
        .Field("m_droppedObjectMoveDelay", &GameManagerData::m_droppedObjectMoveDelay)
        .Field("m_droppedObjectCollectParticle", &GameManagerData::m_droppedObjectCollectParticle)
        .Field("m_dropUIParticleDelay", &GameManagerData::m_dropUIParticleDelay)
        .Field("m_numKeysForChestRoom", &GameManagerData::m_numKeysForChestRoom)
        .Field("m_chestRewardCoinValues", &GameManagerData::m_chestRewardCoinValues)
        .Field("m_floatingRewardCoinValues", &GameManagerData::m_floatingRewardCoinValues)
        .Field("m_levelIcons", &GameManagerData::m_levelIcons)
        .Field("m_levelSkinIcons", &GameManagerData::m_levelSkinIcons)
        .Field("m_levelSkinStep", &GameManagerData::m_levelSkinStep)
        .Field("m_currencyIcons", &GameManagerData::m_currencyIcons)
        .Field("m_vibrationSlice", &GameManagerData::m_vibrationSlice)
        .Field("m_vibrationHitBlocked", &GameManagerData::m_vibrationHitBlocked)
        .Field("m_vibrationSkinUnlocked", &GameManagerData::m_vibrationSkinUnlocked)
        .Field("m_vibrationDropCollected", &GameManagerData::m_vibrationDropCollected)
        .Field("m_vibrationScrollSwordSkins", &GameManagerData::m_vibrationScrollSwordSkins)
        .Field("m_tutorialObjDatas", &GameManagerData::m_tutorialObjDatas)
        .Field("m_playerMoveBackSpeed", &GameManagerData::m_playerMoveBackSpeed)
        .Field("m_playerMoveBackDuration", &GameManagerData::m_playerMoveBackDuration)
        .Field("m_playerMaxHealth", &GameManagerData::m_playerMaxHealth)
        .Field("m_playerGetHitParticle", &GameManagerData::m_playerGetHitParticle)
        .Field("m_disableThrowingKnife", &GameManagerData::m_disableThrowingKnife)
        .Field("m_randomLevelIndexMin", &GameManagerData::m_randomLevelIndexMin)
        .Field("m_displayCorrectOrderAfterFailDelay", &GameManagerData::m_displayCorrectOrderAfterFailDelay)
        .Field("m_failureBlinking", &GameManagerData::m_failureBlinking)
        .Field("m_swordThreshold", &GameManagerData::m_swordThreshold)
        .Field("m_coinFlyerDelayOnWin", &GameManagerData::m_coinFlyerDelayOnWin)
        .Field("m_slicableDestroyScaleDuration", &GameManagerData::m_slicableDestroyScaleDuration);
}

// Returns a reference, not a copy. A record from the table stays valid only while
// m_weaponDataArray is neither resized nor replaced, so a caller should not hold it across a
// reload of the configuration; the fallback lives until the program ends.
const WeaponData& GameManagerData::GetWeaponData(WeaponType type) const {
    // The unsigned conversion turns a negative value into a huge one, so the single comparison
    // below rejects values off either end. With two records in the table, ThrowingKnife (1) is
    // found, while Laser (2) fails 2 < 2 and gets the fallback.
    size_t i = static_cast<size_t>(type);
    if (i < m_weaponDataArray.size()) return m_weaponDataArray[i];
    // The values follow the declaration order of WeaponData, so a member inserted in the middle of
    // the struct shifts them. This is not the same as a default-constructed record: the sword is
    // enabled here, with skin index 0, normal collider size and no instant kill, whereas the
    // struct's own default has it disabled.
    static const WeaponData fallback{"", "", true, 0, 1.0f, false};
    // Logged on every failing call, not just the first, so a caller that asks each frame repeats
    // the line each frame.
    engine::LogError("No weapon data for weapon type {0}", static_cast<int>(type));
    return fallback;
}

// Linear search with an exact, case-sensitive match. The result is a position in
// m_tutorialObjDatas, so it changes when authored entries are reordered and should not be stored
// in place of the id.
int GameManagerData::GetTutorialIndex(const std::string& id) const {
    for (size_t i = 0; i < m_tutorialObjDatas.size(); ++i)
        if (m_tutorialObjDatas[i].id == id) return static_cast<int>(i);
    // Also the answer for an empty table; check for it before indexing, since -1 converted to an
    // unsigned index lies far outside the table.
    return -1;
}

}  // namespace game

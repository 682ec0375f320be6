#pragma once
// The game's configuration record: every tunable, the per-sword and per-weapon records and the tutorial
// table. Authored in content/config/game_manager_data.json; a field the file leaves out keeps the default
// set here. Everything reads it through GameManager::Data().
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Layers.h"
#include "engine/math/Math.h"
#include "engine/platform/Haptics.h"

namespace game {

enum class WeaponType : int32_t { Sword = 0, ThrowingKnife = 1, Laser = 2 };

/// Haptic kinds travel as 32-bit values (the configuration stores them so).
constexpr int32_t Haptic(engine::HapticKind kind) {
    return static_cast<int32_t>(kind);
}

struct GameConstants {
    static constexpr int skin_category_trail = 0;
    static constexpr int skin_category_sword = 1;
    static constexpr int start_throwing_knife_ammo = 5;
    static constexpr int adIdInterstitial = 0;
    static constexpr int adIdRewarded = 1;
};

struct GameRemoteVars {
    int32_t level_funnel = 0;
    static void Reflect(engine::TypeBuilder<GameRemoteVars>& t) {
        t.Field("level_funnel", &GameRemoteVars::level_funnel);
    }
};

struct WeaponData {
    std::string name;
    std::string icon;  // sprite id
    bool swordEnabled = false;
    int32_t swordSkinIndex = 0;
    float colliderScale = 1;
    bool killInstant = false;
    static void Reflect(engine::TypeBuilder<WeaponData>& t) {
        t.Field("name", &WeaponData::name)
            .Field("icon", &WeaponData::icon)
            .Field("swordEnabled", &WeaponData::swordEnabled)
            .Field("swordSkinIndex", &WeaponData::swordSkinIndex)
            .Field("colliderScale", &WeaponData::colliderScale)
            .Field("killInstant", &WeaponData::killInstant);
    }
};

struct WeaponOption {
    WeaponType type = WeaponType::Sword;
    static void Reflect(engine::TypeBuilder<WeaponOption>& t) { t.Field("type", &WeaponOption::type); }
};

struct TutorialObjData {
    std::string id;
    int32_t minCompletedLevels = 0;
    bool m_disabled = false;
    static void Reflect(engine::TypeBuilder<TutorialObjData>& t) {
        t.Field("id", &TutorialObjData::id)
            .Field("minCompletedLevels", &TutorialObjData::minCompletedLevels)
            .Field("m_disabled", &TutorialObjData::m_disabled);
    }
};

struct SwordData {
    float m_posZNear = 2, m_posZFar = 4;
    float m_factorNear = 1, m_factorFar = 2;
    float m_maxDistance2D = 500;
    /// When > 0, replaces the m_maxDistance2D circle: each point stays inside the ellipse whose half-axes are
    /// this fraction, times the point's factor, of half the screen's width and height. At most
    /// 1 / m_factorFar keeps both points on the screen at any window size.
    float m_maxDistance2DFraction = 0;
    float m_lerpSpeedNear = 10, m_lerpSpeedFar = 10;
    float m_angleLerpSpeed = 10;
    float m_smoothTime = 0.1f, m_angleSmoothTime = 0.1f;
    float m_sensitivity = 1;
    float m_backToOriginLerpSpeed = 10;
    float m_colliderPosLerpSpeed = 10, m_colliderRotationLerpSpeed = 10;
    bool m_colliderEnabledOnStart = true;
    engine::Vec3 m_swordOffsetNear{0}, m_swordOffsetFar{0};
    float m_backToOriginDelay = 0, m_disableDelay = 0, m_disableTrailDelay = 0, m_enableDelay = 0;
    bool m_useLerp = false, m_interpolateCollider = false, m_repositionOnInputDown = false;
    bool m_backToOriginEnabled = false, m_disableCollidersOnIdle = false,
         m_disableTrailRenderersOnIdle = false;
    bool m_hideSwordAtStart = false, m_hideSwordOnIdle = false;
    static void Reflect(engine::TypeBuilder<SwordData>& t);
};

struct GameManagerData {
    bool m_autoStartGameplay = true;
    bool m_oldMousePressDetection = true;
    bool m_disableUISkinProgress = true;
    bool m_disableUIChestRoom = true;
    bool m_oldSwordSkin = true;
    GameRemoteVars m_remoteVars;
    std::string m_androidAdIdInterstitial, m_androidAdIdRV, m_androidAdIdBanner;
    std::string m_iosAdIdInterstitial, m_iosAdIdRV, m_iosAdIdBanner;
    /// The advertising SDK key; configuration, never logged in full.
    std::string m_adSdkKey;
    /// Real seconds the first level waits for the remote variables and the advertising SDK; past it the
    /// level is built with cached or default values and without advertisements (they join when ready).
    float m_startGateDeadline = 5;
    float m_winScreenDelay = 0;
    float m_loseScreenDelay = 1;
    float m_winDelayInBossLevels = 2;
    float m_minMouseDeltaToStartGameplay = 5;
    int32_t m_coinsOnWin = 10;
    int32_t m_premiumLvlCoinMultiplier = 2;
    float m_reviveMaxRangeToKillEnemies = 3;
    float m_killY = -10;
    float m_enemyRangeStartMove = 7;
    float m_enemyRangeStartShoot = 7;
    engine::AssetRef<engine::Template> m_enemySpawnParticle;
    std::vector<engine::AssetRef<engine::Template>> m_enemyDeathObjsToSpawn;
    engine::Vec3 m_swordRagdollForce{0, 500, 1000};
    float m_projectileSpawnDelay = 0.333f;
    float m_projectileDestroyDelay = 1;
    float m_projectileReflectForce = 10;
    engine::AssetRef<engine::Template> m_playerProjectile;
    engine::LayerMask m_layersThrowingKnifeRaycast;
    std::string m_sliceCrossSectionMaterial;  // material id
    std::string m_ph_sliced;                  // physics material id
    float m_sliceDelay = 0.2f;
    float m_sliceSoundDelay = 0.1f;
    float m_sliceForce = 10;
    float m_sliceForceForward = 5;
    float m_sliceForceUp = 0;
    float m_sliceForceDirectional = 10;
    float m_sliceTorque = 0;
    float m_slicableDestroyDelay = 1;
    std::vector<SwordData> m_swordDataArray;
    std::vector<WeaponData> m_weaponDataArray;
    float m_swordInputSpeedOnBlockedHit = 500;
    float m_timeReenableSwordInput = 0.25f;
    bool m_slowMotionNearObjsEnabled = true;
    float m_slowMotionMaxDistanceToObj = 4.25f;
    float m_slowMotionMaxAngleToObject = 30;
    std::vector<engine::AssetRef<engine::Template>> m_droppedObjectsToSpawnOnEnemyDeath;
    float m_dropRadius = 2;
    int32_t m_droppedObjectsMin = 3, m_droppedObjectsMax = 6;
    float m_droppedObjectMoveDelay = 0.2f;
    engine::AssetRef<engine::Template> m_droppedObjectCollectParticle;
    float m_dropUIParticleDelay = 0.2f;
    int32_t m_numKeysForChestRoom = 3;
    std::vector<int32_t> m_chestRewardCoinValues;
    std::vector<int32_t> m_floatingRewardCoinValues{25, 50, 100, 150, 200};
    std::vector<std::string> m_levelIcons, m_levelSkinIcons;
    int32_t m_levelSkinStep = 10;
    std::vector<std::string> m_currencyIcons;
    int32_t m_vibrationSlice = Haptic(engine::HapticKind::MediumImpact);
    int32_t m_vibrationHitBlocked = Haptic(engine::HapticKind::HeavyImpact);
    int32_t m_vibrationSkinUnlocked = Haptic(engine::HapticKind::MediumImpact);
    int32_t m_vibrationDropCollected = Haptic(engine::HapticKind::MediumImpact);
    int32_t m_vibrationScrollSwordSkins = Haptic(engine::HapticKind::SoftImpact);
    std::vector<TutorialObjData> m_tutorialObjDatas;
    float m_playerMoveBackSpeed = 7;
    float m_playerMoveBackDuration = 0.75f;
    int32_t m_playerMaxHealth = 3;
    engine::AssetRef<engine::Template> m_playerGetHitParticle;
    // Read by nothing, kept so authored files stay valid.
    bool m_disableThrowingKnife = true;
    int32_t m_randomLevelIndexMin = 2;
    float m_displayCorrectOrderAfterFailDelay = 1;
    bool m_failureBlinking = false;
    float m_swordThreshold = 1;
    float m_coinFlyerDelayOnWin = 0;
    float m_slicableDestroyScaleDuration = 0.3f;

    int GetCoinRewardPremiumLvl() const { return m_coinsOnWin * m_premiumLvlCoinMultiplier; }
    /// The record for a weapon; a default record (with a log line) when the table lacks it.
    const WeaponData& GetWeaponData(WeaponType type) const;
    int GetTutorialIndex(const std::string& id) const;

    static void Reflect(engine::TypeBuilder<GameManagerData>& t);
};

}  // namespace game

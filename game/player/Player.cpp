/*
 * Drives the rider: health, speed along the path, the weapon on show and knife throwing. Contacts
 * with enemies lead to damage, then to a push-back or to death, and death moves the level to its
 * lost state. Step runs every frame and settles what the events left behind: it ends push-backs,
 * starts play on a swipe and shows the equipped weapon. Speed lives in the spline movement, where
 * negative means being pushed back and zero standing still; the public setters refuse to change it
 * while the player is dead. The speed zones at the end use those same setters.
 */
#include "game/player/Player.h"

#include "game/ui/GameUIManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/Projectile.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/sword/Sword.h"
#include "kit/events/Events.h"
#include "kit/spline/Spline3DMovement.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::Player);

namespace {
// Weapon looks a level gets when it names none of its own.
constexpr const char* kLaserSkin = "templates/player/laser_skin";
constexpr const char* kKunaiSkin = "templates/player/kunai_skin";

bool TutorialActive(const std::string& id) {
    int index = -1;
    GameManager* gm = GameManager::Instance();
    return gm && gm->IsTutorialActive(id, index);
}
}  // namespace

ENGINE_REGISTER_COMPONENT(game::PlayerSpeedTrigger);
ENGINE_REGISTER_COMPONENT(game::PlayerDeathCollider);

void Player::Reflect(engine::TypeBuilder<Player>& t) {
    t.Field("m_projectileTargetTrans", &Player::m_projectileTargetTrans)
        .Field("m_projectileThrowTargetTrans", &Player::m_projectileThrowTargetTrans)
        .Field("m_playerProjectileSpawnTrans", &Player::m_playerProjectileSpawnTrans)
        .Field("m_swordAnimator", &Player::m_swordAnimator)
        .Field("m_winSwordAnimation", &Player::m_winSwordAnimation)
        .Field("m_kunaiAnimator", &Player::m_kunaiAnimator)
        .Field("m_kunaiSkin", &Player::m_kunaiSkin)
        .Field("m_laserSkin", &Player::m_laserSkin)
        .Field("m_swordSkins", &Player::m_swordSkins);
}

engine::Signal<>& Player::OnPlayerGetHit() {
    static engine::Signal<> s;
    return s;
}

engine::Signal<>& Player::OnRideStart() {
    static engine::Signal<> s;
    return s;
}

// Raises the signal once in this player's life, at the first positive speed. Step and OnSliced
// both call it; the flag keeps the second call silent, and a revive does not reset it.
void Player::NoteRideStart() {
    if (m_rideStarted || GetSpeed() <= 0) return;
    m_rideStarted = true;
    OnRideStart().Emit();
}

void Player::OnCreate() {
    engine::GameObject& self = GetGameObject();
    m_sword.Reset(self.GetComponentInChildren<Sword>(true));
    m_splineMovement.Reset(self.GetComponent<kit::Spline3DMovement>());
    m_animator.Reset(self.GetComponent<engine::Animator>());
    // Needs m_sword from above and may fill m_laserSkin, so it sits between those two lookups.
    AddDefaultWeaponSkins();
    if (engine::GameObject* laser = m_laserSkin.Get())
        m_laserAniamtor.Reset(laser->GetComponentInChildren<engine::Animator>(true));
}

// Fills in the looks the level did not set; authored ones are kept. Nothing is built without a
// sword, since the sword or its parent is what they hang on.
void Player::AddDefaultWeaponSkins() {
    Sword* sword = m_sword.Get();
    if (!sword) return;
    engine::Transform& swordTransform = sword->GetTransform();
    // Without authored sword skins the blade's own renderers are the sword's look (its mesh object also
    // carries the colliders, so it stays on). The laser beam rides the sword, which points from hilt to
    // tip; the knife sits in the hand where the sword would.
    m_bladeIsSwordSkin = !m_swordSkins;
    auto build = [](const char* id, engine::Transform& parent) -> engine::GameObject* {
        if (!engine::Assets::Exists(id)) return nullptr;
        engine::GameObject* o = engine::Instantiate(engine::AssetRef<engine::Template>(id), &parent);
        if (o) o->SetActive(false);
        return o;
    };
    if (!m_laserSkin)
        if (engine::GameObject* o = build(kLaserSkin, swordTransform)) m_laserSkin.Reset(o);
    if (!m_kunaiSkin) {
        engine::Transform* hand = swordTransform.Parent();
        if (engine::GameObject* o = hand ? build(kKunaiSkin, *hand) : nullptr) {
            o->GetTransform().SetLocalPositionAndRotation(swordTransform.LocalPosition(),
                                                          swordTransform.LocalRotation());
            m_kunaiSkin.Reset(o);
            if (!m_kunaiAnimator) m_kunaiAnimator.Reset(o->GetComponentInChildren<engine::Animator>(true));
            if (!m_playerProjectileSpawnTrans)
                if (engine::Transform* tip = o->GetTransform().Find("Spawn"))
                    m_playerProjectileSpawnTrans.Reset(&tip->GetGameObject());
        }
    }
}

void Player::OnStart() {
    m_health = SlicingData().m_playerMaxHealth;
    if (Sword* sword = m_sword.Get()) sword->SetEnabled(true);
    // The sword component and its animator take turns: the sword works during play, and
    // OnLevelCompleted swaps them for the win animation.
    if (engine::Animator* a = m_swordAnimator.Get()) a->SetEnabled(false);
    if (auto* move = m_splineMovement.Get()) move->m_speed = 0;
    m_slicedConnection = Slicable::OnAnyObjectSliced().Connect([this](Slicable&) { OnSliced(); });
    kit::EventManager::AddListener(this, kit::EventId<kit::Event_LevelCompleted>());
    m_listening = true;
    // The first step runs now so that the right weapon is already on show before the first update.
    Step();
}

void Player::OnDestroy() {
    m_slicedConnection.Disconnect();
    if (m_listening) kit::EventManager::RemoveListener(this, kit::EventId<kit::Event_LevelCompleted>());
    m_listening = false;
}

void Player::OnUpdate() {
    Step();
}

void Player::Step() {
    const GameManagerData& data = SlicingData();
    m_moveBackTimer.UpdateUnscaled();
    if (m_moveBackTimer.State() == kit::TimerState::Running) {
        // Written again each frame, so a speed zone entered meanwhile cannot cut the push short.
        if (auto* move = m_splineMovement.Get()) move->m_speed = -data.m_playerMoveBackSpeed;
    } else if (GetSpeed() < 0) {
        // The push is over but the speed is still negative. With a push speed of 4 and a default
        // of 6, the maximum of -4 and 6 puts the ride back at 6.
        SetToDefaultSpeedOrGreater();
    }

    // Also catches rides begun by other paths (a speed zone, a push-back ending) than the first cut.
    NoteRideStart();

    LevelManager* level = LevelManager::Instance();
    if (level && level->m_state == LevelState::WaitingToStart) {
        Sword* sword = m_sword.Get();
        float minDelta = data.m_minMouseDeltaToStartGameplay;
        // While the weapon strip is offered the ride waits, also when play would start by itself: starting
        // would take the strip away before the player could use it.
        const GameUIManager* ui = GameUIManager::Instance();
        bool stripShown = ui && ui->IsInWeaponSelection();
        // Squared lengths are compared: with a threshold of 5 a swipe of (3, 4) gives 25 > 25 and
        // does not start play; it has to be longer.
        if (sword && glm::dot(sword->m_mouseDelta, sword->m_mouseDelta) > minDelta * minDelta &&
            !stripShown && !TutorialActive("weapon_selection"))
            level->ChangeState(LevelState::UserInput);
        if (data.m_autoStartGameplay && !stripShown && level->m_state == LevelState::WaitingToStart)
            level->ChangeState(LevelState::UserInput);
    }

    WeaponType weapon = EquippedWeapon();
    const WeaponData& weaponData = EquippedWeaponData();
    // The default beam is a child of the sword, so the sword object has to stay on for the laser
    // even when the weapon data switches the sword off.
    if (Sword* sword = m_sword.Get())
        sword->GetGameObject().SetActive(weaponData.swordEnabled || weapon == WeaponType::Laser);
    if (auto* o = m_kunaiSkin.Get()) o->SetActive(weapon == WeaponType::ThrowingKnife);
    if (auto* o = m_laserSkin.Get()) o->SetActive(weapon == WeaponType::Laser);
    if (auto* o = m_swordSkins.Get()) o->SetActive(weapon == WeaponType::Sword);
    // Done only when the weapon changes. Every frame it would undo OnLevelCompleted, which shows
    // the blade whatever weapon is equipped.
    if (Sword* sword = m_sword.Get(); sword && m_bladeIsSwordSkin && weapon != m_shownWeapon)
        sword->SetMeshVisible(weapon == WeaponType::Sword);
    m_shownWeapon = weapon;
    // Without a HUD the primary pointer stands in for it: the beam flares while it is held, and each tap
    // throws a knife (a HUD takes the taps over, leaving its buttons alone).
    const bool hud = static_cast<bool>(Sword::s_isPressingMouse);
    if (engine::Animator* laser = m_laserAniamtor.Get())
        laser->SetBool("active", hud ? Sword::s_isPressingMouse() : engine::Input::GetPointer());
    if (!hud && weapon == WeaponType::ThrowingKnife && level && level->IsGameplay() &&
        engine::Input::GetPointerDown())
        ThrowKnife();
}

void Player::OnSliced() {
    LevelManager* level = LevelManager::Instance();
    if (level && level->m_tapToStart) return;
    m_countObjectsSliced += 1;
    // Later cuts leave the speed alone, so they do not lift a rider out of a slow zone.
    if (m_countObjectsSliced == 1) SetToDefaultSpeedOrGreater();
    NoteRideStart();
}

void Player::OnEvent(const kit::BaseEvent& event) {
    if (event.As<kit::Event_LevelCompleted>()) OnLevelCompleted();
}

void Player::OnLevelCompleted() {
    engine::Animator* animator = m_swordAnimator.Get();
    Sword* sword = m_sword.Get();
    if (!animator || !sword) return;
    sword->SetMeshVisible(true);
    sword->SetTrailRenderersEnabled(true);
    sword->SetCollidersEnabled(false);
    if (m_winSwordAnimation) {
        sword->SetEnabled(false);
        animator->SetEnabled(true);
        animator->SetTrigger("level_completed");
    }
}

void Player::PlaySound(const char* name) const {
    if (auto* audio = AudioManager::Instance()) audio->PlaySound(name);
}

// Example with 2 health: the first hit leaves 1 and starts the push-back, the second leaves 0 and
// calls Die. Hits after that return at the top. Being pushed back does not shield the player from
// further hits.
void Player::TakeDamage() {
    if (m_health <= 0) return;
    m_health -= 1;
    // Raised before Die, so the level counts the fatal hit before it turns to Lost.
    OnPlayerGetHit().Emit();
    PlaySound("player_get_hit");
    if (m_health <= 0) {
        Die();
        return;
    }
    m_moveBackTimer.Start(SlicingData().m_playerMoveBackDuration);
    if (auto* move = m_splineMovement.Get()) move->m_speed = -SlicingData().m_playerMoveBackSpeed;
}

// IsAlive guards against dying twice, and once false it makes SetSpeed and
// SetToDefaultSpeedOrGreater do nothing, so a speed zone cannot move the dead player. The speed is
// saved before it is zeroed, for Revive to restore.
void Player::Die() {
    if (!IsAlive) return;
    IsAlive = false;
    // A push-back still running would carry the body back along the path after death.
    m_moveBackTimer.Stop();
    // Pushed back at death, it would have resumed at its default speed: revive it at that, not backwards.
    m_speedOnDeath = GetSpeed() < 0 ? GetDefaultSpeed() : GetSpeed();
    if (auto* move = m_splineMovement.Get()) move->m_speed = 0;
    if (engine::Animator* a = m_animator.Get()) a->SetBool("alive", false);
    PlaySound("player_death");
    LevelManager* level = LevelManager::Instance();
    if (level && level->m_state != LevelState::Win) level->ChangeState(LevelState::Lost);
}

// Gives back full health and the speed kept by Die; a death during a push-back with a default
// speed of 6 resumes at 6. LevelManager::RevivePlayer calls it last, once enemies in range and
// obstacles are gone.
void Player::Revive() {
    IsAlive = true;
    m_health = SlicingData().m_playerMaxHealth;
    if (auto* move = m_splineMovement.Get()) move->m_speed = m_speedOnDeath;
    if (engine::Animator* a = m_animator.Get()) a->SetBool("alive", true);
    PlaySound("player_revive");
}

// Raises the speed and does not lower it: with a default of 8, a standing 0 or a push of -4
// becomes 8, while 12 from a fast zone stays.
void Player::SetToDefaultSpeedOrGreater() {
    if (!IsAlive) return;
    if (auto* move = m_splineMovement.Get()) move->m_speed = std::max(move->m_speed, move->m_defaultSpeed);
}

void Player::SetSpeed(float speed) {
    if (!IsAlive) return;
    if (auto* move = m_splineMovement.Get()) move->m_speed = speed;
}

float Player::GetSpeed() const {
    const auto* move = m_splineMovement.Get();
    return move ? move->m_speed : 0.0f;
}

float Player::GetDefaultSpeed() const {
    const auto* move = m_splineMovement.Get();
    return move ? move->m_defaultSpeed : 0.0f;
}

// Switches just the movement along the path. The sword is left alone while the level waits, since
// Step needs its swipe to start play.
void Player::SetGameplayEnabled(bool on) {
    if (auto* move = m_splineMovement.Get()) move->SetEnabled(on);
}

bool Player::HasReachedEnd() const {
    const auto* move = m_splineMovement.Get();
    return move && move->m_hasReachedEnd;
}

engine::Vec3 Player::GetProjectileTargetPos() const {
    const engine::GameObject* o = m_projectileTargetTrans.Get();
    return (o ? o : &GetGameObject())->GetTransform().Position();
}

engine::Vec3 Player::GetThrowTargetPos() const {
    const engine::GameObject* o = m_projectileThrowTargetTrans.Get();
    return (o ? o : &GetGameObject())->GetTransform().Position();
}

// Aims from the hand to the point under the pointer. The camera and the hand are apart, so the
// ray's own direction is used only when it hits nothing within 1000 units; without a camera the
// knife flies straight ahead. A knife from (0, 1, 0) to a hit at (0, 1, 10) gets the direction (0,
// 0, 1).
void Player::ThrowKnife() {
    if (EquippedWeapon() != WeaponType::ThrowingKnife) return;
    const GameManagerData& data = SlicingData();
    if (data.m_playerProjectile.Id().empty()) {
        if (!m_loggedNoProjectile)
            engine::LogWarning("No player projectile configured: the knife is not thrown");
        m_loggedNoProjectile = true;
        return;
    }
    const engine::Transform& spawn =
        m_playerProjectileSpawnTrans ? m_playerProjectileSpawnTrans.Get()->GetTransform() : GetTransform();
    engine::Vec3 from = spawn.Position();
    engine::Vec3 direction = GetTransform().Forward();
    if (engine::Camera* camera = engine::Camera::Main()) {
        engine::Ray ray = camera->ScreenPointToRay(engine::Input::PointerPosition());
        direction = ray.direction;
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(ray, hit, 1000.0f, data.m_layersThrowingKnifeRaycast))
            direction = engine::SafeNormalize(hit.point - from);
    }
    // Made a child of the level, so the knife goes away with it.
    LevelManager* level = LevelManager::Instance();
    engine::Transform* parent = level ? &level->GetTransform() : nullptr;
    engine::GameObject* knife = engine::Instantiate(data.m_playerProjectile, from, spawn.Rotation(), parent);
    if (!knife) return;
    if (auto* projectile = knife->GetComponent<Projectile>()) {
        ProjectileParam param;
        param.direction = direction;
        param.isPlayer = true;
        param.owner.Reset(&GetGameObject());
        projectile->Create(param);
    } else {
        knife->GetTransform().SetRotation(engine::LookRotation(direction, engine::kUp));
    }
    if (engine::Animator* a = m_kunaiAnimator.Get()) a->SetTrigger("shoot");
}

// The layer of the touched object decides. An enemy body hurts on contact; an enemy weapon hurts
// if it carries PlayerDeathCollider or sits under a Slicable; a projectile hurts unless it is
// already spent, and the hit uses it up. Other layers are ignored.
void Player::OnContactEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject.Get();
    if (!other) return;
    int layer = other->Layer();
    if (layer == engine::Layers::NameToLayer("Enemy")) {
        TakeDamage();
    } else if (layer == engine::Layers::NameToLayer("EnemySword")) {
        // Enemy weapons that are only dangerous while their enemy stands arrive with the enemies.
        if (other->GetComponent<PlayerDeathCollider>() || other->GetComponentInParent<Slicable>())
            TakeDamage();
    } else if (layer == engine::Layers::NameToLayer("Projectile_Enemy")) {
        // A spent projectile lingers for its effects: it has already hit someone.
        auto* projectile = other->GetComponentInParent<Projectile>();
        if (!projectile) {
            engine::Destroy(*other);
        } else {
            if (projectile->IsSpent()) return;
            projectile->DestroySuccess();
        }
        TakeDamage();
    }
}

void PlayerSpeedTrigger::OnTriggerEnter(engine::Collider& other) {
    if (other.GetGameObject().Layer() != engine::Layers::NameToLayer("Player")) return;
    Player* player = other.GetGameObject().GetComponentInParent<Player>();
    if (!player || !player->IsAlive) return;
    player->SetSpeed(m_speed);
    m_player.Reset(player);
}

void PlayerSpeedTrigger::OnTriggerExit(engine::Collider& other) {
    if (m_keepSpeedOnExit || !m_player) return;
    if (other.GetGameObject().Layer() != engine::Layers::NameToLayer("Player")) return;
    Player* player = m_player.Get();
    // SetSpeed and not the maximum: leaving a fast zone has to slow the rider down to the default
    // as well.
    if (player->IsAlive) player->SetSpeed(player->GetDefaultSpeed());
}

// The maximum is used here, so a zone faster than the default leaves its speed in place, while a
// slowed rider is lifted to the default.
void PlayerSpeedTrigger::OnDestroy() {
    // Only the player this zone held: gone with its level, the zone would otherwise set off the next
    // level's player, still standing at its start.
    if (Player* player = m_player.Get()) player->SetToDefaultSpeedOrGreater();
}

}  // namespace game

#include "game/projectiles/Projectile.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/AudioManager.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/HealthComponent.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/projectiles/Protector.h"
#include "game/slicing/SlicingConfig.h"
#include "game/time/SlowMotionEnabler.h"
#include "kit/behaviours/BasicRotator.h"

ENGINE_REGISTER_ENUM(game::ProjectileType,
                     {{"Slicable", 0}, {"Reflectable", 1}, {"ReflectBackToAttacker", 2}});

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::Projectile);

namespace {
// Closer than this (squared) to its aim point a projectile stops steering.
constexpr float kArrivedSq = 0.01f;

void Play(const char* sound) {
    if (auto* audio = AudioManager::Instance()) audio->PlaySound(sound);
}

Transform* LevelRoot() {
    LevelManager* level = LevelManager::Instance();
    return level ? &level->GetTransform() : nullptr;
}

Vec3 Horizontal(Vec3 v) {
    return Vec3(v.x, 0, v.z);
}
}  // namespace

void Projectile::Reflect(TypeBuilder<Projectile>& t) {
    t.Field("m_type", &Projectile::m_type)
        .Field("m_speed", &Projectile::m_speed)
        .Field("m_guidedMissile", &Projectile::m_guidedMissile)
        .Field("m_guidedMissileCurve", &Projectile::m_guidedMissileCurve)
        .Field("m_onSuccessHitObjToSpawn", &Projectile::m_onSuccessHitObjToSpawn)
        .Field("m_spawnOnReflect", &Projectile::m_spawnOnReflect)
        .Field("m_startTorque", &Projectile::m_startTorque)
        .Field("m_updateRotation", &Projectile::m_updateRotation);
}

void Projectile::OnCreate() {
    m_body.Reset(GetComponent<Rigidbody>());
}

Vec3 Projectile::BodyPosition() const {
    // The body writes its pose to the transform after every step, and a moved transform is where the body
    // goes at the next: the transform says where the body is without asking the simulation for a pose.
    return GetTransform().Position();
}

void Projectile::Create(const ProjectileParam& param) {
    Vec3 dir = SafeNormalize(param.direction);
    m_direction = dir == Vec3(0) ? GetTransform().Forward() : dir;
    m_isPlayer = param.isPlayer;
    m_owner = param.owner;
    if (GameObject* owner = m_owner.Get()) m_lastOwnerPos = owner->GetTransform().Position();
    SetLayer();
    Rigidbody* body = m_body.Get();
    if (body && !body->IsKinematic() && !m_guidedMissile)
        body->AddForce(m_direction * m_speed, ForceMode::VelocityChange);
    GetTransform().SetRotation(LookRotation(m_direction, kUp));
    if (body) body->AddRelativeTorque(m_startTorque, ForceMode::Force);
}

void Projectile::SetLayer() {
    const char* name =
        IsReflected ? "Projectile_Reflected" : (m_isPlayer ? "Projectile_Player" : "Projectile_Enemy");
    int layer = Layers::NameToLayer(name);
    if (layer >= 0) GetGameObject().SetLayerRecursively(layer);
}

Vec3 Projectile::GetTargetPos() const {
    return AimOf(m_targetObj.Get(), false);
}

Vec3 Projectile::GetThrowtargetPos() const {
    return AimOf(m_targetObj.Get(), true);
}

Vec3 Projectile::AimOf(const GameObject* target, bool thrown) const {
    if (!target) return BodyPosition();
    if (const auto* player = target->GetComponent<Player>())
        return thrown ? player->GetThrowTargetPos() : player->GetProjectileTargetPos();
    if (const auto* enemy = target->GetComponent<Enemy>()) return enemy->GetProjectileTargetPos();
    return target->GetTransform().Position();
}

float Projectile::GuidedProgress(Vec3 toAim, Vec3 ownerToAim) {
    float total = glm::length(Horizontal(ownerToAim));
    if (total <= kFloatEpsilon) return 1.0f;
    return 1.0f - Clamp01(glm::length(Horizontal(toAim)) / total);
}

void Projectile::OnPhysicsStep() {
    Rigidbody* body = m_body.Get();
    const float dt = Time::FixedDeltaTime();
    Vec3 pos = BodyPosition();
    if (m_guidedMissile && !m_isPlayer && !m_targetObj) {
        LevelManager* level = LevelManager::Instance();
        if (Player* player = level ? level->m_player.Get() : nullptr) {
            m_targetObj.Reset(&player->GetGameObject());
            m_startHeight = pos.y;
        }
    }

    // Resolved once per step: the homing path asks for the target and the body several times.
    if (const GameObject* target = m_targetObj.Get()) {
        if (GameObject* owner = m_owner.Get()) m_lastOwnerPos = owner->GetTransform().Position();
        Vec3 aim = AimOf(target, m_guidedMissile);
        Vec3 v = aim - pos;
        if (glm::dot(v, v) > kArrivedSq) {
            Vec3 n = SafeNormalize(v);
            Vec3 faceDir = n;
            if (m_guidedMissile) {
                float t = GuidedProgress(v, aim - m_lastOwnerPos);
                if (t >= m_oldX) {
                    float h = m_guidedMissileCurve.Evaluate(t);
                    Vec3 next(pos.x + n.x * m_speed * dt, m_startHeight + h, pos.z + n.z * m_speed * dt);
                    if (body && !body->IsKinematic())
                        body->SetVelocity((next - pos) / dt);
                    else if (body)
                        body->MovePosition(next);
                    else
                        GetTransform().SetPosition(next);
                    m_oldX = t;
                } else if (body) {
                    // Past its target: it drops.
                    body->SetKinematic(false);
                    body->SetUseGravity(true);
                }
            } else {
                Vec3 velocity = n * m_speed;
                // A step never carries it past its aim point: at the speed of a sent-back projectile one
                // step is longer than the target's trigger is wide, and it would fly through unnoticed.
                Vec3 next = pos + n * std::min(m_speed * dt, std::sqrt(glm::dot(v, v)));
                if (body && !body->IsKinematic())
                    body->SetVelocity(velocity);
                else if (body)
                    body->MovePosition(next);
                else
                    GetTransform().SetPosition(next);
                faceDir = n;
            }
            if (m_updateRotation) Face(body, LookRotation(faceDir, kUp));
            return;
        }
    }

    if (!body || body->IsKinematic()) {
        Vec3 next = pos + m_direction * m_speed * dt;
        if (body)
            body->MovePosition(next);
        else
            GetTransform().SetPosition(next);
        if (m_updateRotation) Face(body, LookRotation(m_direction, kUp));
    } else if (m_updateRotation && !m_destroyed) {
        // A dynamic flight keeps its nose along its path, so a turned-around arrow flies point first.
        Vec3 v = body->Velocity();
        // Free flight keeps its velocity to the bit, and with it the rotation along it.
        if (v != m_pathVelocity) {
            m_pathVelocity = v;
            m_pathRotation = LookRotation(SafeNormalize(v), kUp);
        }
        if (glm::dot(v, v) > 1.0f) Face(body, m_pathRotation);
    }
}

void Projectile::Face(Rigidbody* body, Quat rotation) {
    // Most steps the nose already points there: a turn of a body is a placement the next physics sync
    // pays for, so only a real turn is passed on.
    Transform& t = GetTransform();
    if (std::fabs(glm::dot(t.Rotation(), rotation)) > 1.0f - 1e-6f) return;
    if (body)
        body->MoveRotation(rotation);
    else
        t.SetRotation(rotation);
}

void Projectile::DestroySuccess() {
    if (m_destroyed) return;
    m_destroyed = true;
    Destroy(GetGameObject(), SlicingData().m_projectileDestroyDelay);
    Play("projectile_hit_success");
}

void Projectile::ReflectShared() {
    IsReflected = true;
    m_isPlayer = !m_isPlayer;
    SetLayer();
    Play("projectile_reflect");
    if (auto* slow = GetComponent<SlowMotionEnabler>()) slow->SetEnabled(false);
    SpawnAtBody(m_spawnOnReflect);
}

void Projectile::Reflect(float forceScale) {
    if (Rigidbody* body = m_body.Get()) body->AddForce(-m_direction * forceScale, ForceMode::VelocityChange);
    ReflectShared();
}

void Projectile::ReflectBackToOwner(float forceScale) {
    // An arcing enemy missile carries the player as its target from its first step; only a projectile
    // already on its way home counts as having one here.
    if (m_sentBack) return;
    GameObject* owner = m_owner.Get();
    if (!owner || owner->IsDestroyRequested()) {
        DestroySuccess();
        return;
    }
    m_sentBack = true;
    m_targetObj.Reset(owner);
    m_owner.Reset(nullptr);
    // Home straight at the thrower: the arc belongs to the throw, not the return.
    m_guidedMissile = false;
    m_speed += m_speed * forceScale;
    ReflectShared();
}

void Projectile::SpawnHitEffectOnce() {
    if (m_hitEffectShown) return;
    m_hitEffectShown = true;
    SpawnAtBody(m_onSuccessHitObjToSpawn);
}

void Projectile::SpawnAtBody(const AssetRef<Template>& tmpl) const {
    if (tmpl.Empty()) return;
    Instantiate(tmpl, BodyPosition(), Quat(1, 0, 0, 0), LevelRoot());
}

void Projectile::OnContactEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.Get();
    if (!other) return;
    const int layer = other->Layer();
    Vec3 point = collision.contacts.empty() ? BodyPosition() : collision.contacts.front().point;
    Vec3 normal = collision.contacts.empty() ? -m_direction : collision.contacts.front().normal;
    // The player's and the enemy's own hooks may spend the projectile before this one runs: the hit effect
    // is shown once per projectile rather than only while it is unspent.
    if (layer == Layers::NameToLayer("Player")) {
        SpawnHitEffectOnce();
        GetTransform().SetLocalScale(Vec3(0.01f));
    } else if (layer == Layers::NameToLayer("Enemy")) {
        SpawnHitEffectOnce();
    } else if (layer == Layers::NameToLayer("Projectile_Enemy") ||
               layer == Layers::NameToLayer("Projectile_Player")) {
        DestroySuccess();
    } else if (layer == Layers::NameToLayer("Protector")) {
        if (!m_destroyed) {
            if (auto* protector = other->GetComponent<Protector>())
                protector->HandleCollision(GetGameObject(), point);
            auto* health = other->GetComponent<HealthComponent>();
            if (health && health->m_health > 1)
                health->TakeDamage(1);
            else if (auto* enemy = other->GetComponentInParent<Enemy>())
                enemy->TakeDamageAndSliceOnDeath(GetTransform().Up(), point, normal);
        }
        DestroySuccess();
    }
    if (m_isPlayer) {
        // A thrown knife drops from whatever it touched; a sent-back one stops steering there.
        m_targetObj.Reset(nullptr);
        m_guidedMissile = false;
        if (Rigidbody* body = m_body.Get()) {
            body->SetKinematic(false);
            body->SetUseGravity(true);
        }
        if (auto* spin = GetGameObject().GetComponentInChildren<kit::BasicRotator>(true)) Destroy(*spin);
    }
}

}  // namespace game

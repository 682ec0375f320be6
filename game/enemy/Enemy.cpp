/*
 * Ends an enemy along one of two paths that share DeathStep. A cut comes in through the Slicable's
 * signal to OnSliced and OnDeath; everything else comes in through Remove, which queues a paused
 * tween sequence that destroys the object when it completes. OnDeath and Remove both return if
 * State is already Removed and set it otherwise, so the first one wins. OnUpdate plays the queued
 * sequences one at a time, so it has to keep running after State has changed. Spawned objects go
 * under the level's transform, since the enemy may be gone before them.
 */
#include "game/enemy/Enemy.h"

#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "game/audio/AudioManager.h"
#include "game/collectables/DroppedObject.h"
#include "game/enemy/EnemyMovement.h"
#include "game/enemy/EnemySockets.h"
#include "game/enemy/HealthComponent.h"
#include "game/level/CameraTarget.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/EnemyShoot.h"
#include "game/projectiles/ProjectileSpawner.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/stats/RunStats.h"
#include "game/time/SlowMotionEnabler.h"
#include "kit/pool/DestroyTimer.h"
#include "kit/ragdoll/RagdollPuppet.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::Enemy);
ENGINE_REGISTER_ENUM(game::EnemyType, {{"Normal", 0}, {"Boss", 1}});
ENGINE_REGISTER_ENUM(game::EnemyState, {{"Idle", 0}, {"Removed", 1}});

namespace {
Transform* LevelRoot() {
    LevelManager* level = LevelManager::Instance();
    return level ? &level->GetTransform() : nullptr;
}
void PlaySound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlaySound(name);
}
// One line per level for an enemy that should drop pickups but has no templates to drop.
InstanceId s_loggedNoDropsFor;
}  // namespace

Signal<Enemy&>& Enemy::OnEnemyDied() {
    static Signal<Enemy&> s;
    return s;
}

bool Enemy::RemovalRunsDeathStep(RemoveCause cause) {
    switch (cause) {
        case RemoveCause::Projectile:
        case RemoveCause::KillTrigger:
            return true;
        case RemoveCause::FellOut:
        case RemoveCause::Revive:
            return false;
    }
    return false;
}

void Enemy::Reflect(TypeBuilder<Enemy>& t) {
    t.Field("m_type", &Enemy::m_type)
        .Field("m_slowMotionDurationAfterDeath", &Enemy::m_slowMotionDurationAfterDeath)
        .Field("m_slowMotionTypeAfterDeath", &Enemy::m_slowMotionTypeAfterDeath)
        .Field("m_cameraFovZoomAfterDeath", &Enemy::m_cameraFovZoomAfterDeath)
        .Field("m_cameraTargetDurationAfterDeath", &Enemy::m_cameraTargetDurationAfterDeath)
        .Field("m_onRemoveDuration", &Enemy::m_onRemoveDuration)
        .Field("m_onRemoveScale", &Enemy::m_onRemoveScale)
        .Field("m_onRemoveTemplateToSpawn", &Enemy::m_onRemoveTemplateToSpawn)
        .Field("m_renderer", &Enemy::m_renderer)
        .Field("m_projectileTargetTrans", &Enemy::m_projectileTargetTrans)
        .Field("m_puppet", &Enemy::m_puppet)
        .Field("m_selectConfirmObj", &Enemy::m_selectConfirmObj)
        .Field("m_disableOnDeath", &Enemy::m_disableOnDeath)
        .Field("m_enableOnDeath", &Enemy::m_enableOnDeath)
        .Field("m_droppedObjSpawnTrans", &Enemy::m_droppedObjSpawnTrans);
}

void Enemy::OnCreate() {
    GameObject& go = GetGameObject();
    m_body.Reset(GetComponent<Rigidbody>());
    m_movement.Reset(GetComponent<EnemyMovement>());
    m_animator.Reset(go.GetComponentInChildren<Animator>(true));
    m_collider.Reset(GetComponent<Collider>());
    m_health.Reset(GetComponent<HealthComponent>());
    m_slicable.Reset(GetComponent<Slicable>());
    // The puppet and the aim point sit in the model, which a character template may lay out its own way.
    if (!m_puppet) m_puppet.Reset(go.GetComponentInChildren<kit::RagdollPuppet>(true));
    // Nothing touches a living enemy's limbs: only its own collider and trigger meet blades and arrows.
    if (kit::RagdollPuppet* puppet = m_puppet.Get()) puppet->KeepLimbsOutUntilKill();
    AimAtChestUnlessSet();
    // The lambda holds a bare this, which is why OnDestroy has to disconnect it.
    if (auto* s = m_slicable.Get()) m_slicedConnection = s->OnSlicedEvent.Connect([this] { OnSliced(); });
}

void Enemy::OnStart() {
    SetSelected(false);
    // A character template builds its bones when it is created, after this enemy above it: its chest is
    // there only now.
    AimAtChestUnlessSet();
}

void Enemy::AimAtChestUnlessSet() {
    // A target set in content, or found by the earlier call from OnCreate, is kept.
    if (m_projectileTargetTrans) return;
    if (Transform* chest = FindSocket(GetTransform(), "Chest"))
        m_projectileTargetTrans.Reset(&chest->GetGameObject());
}

void Enemy::OnDestroy() {
    m_slicedConnection.Disconnect();
    // Only sequences still waiting are here; the one playing was popped by OnUpdate, and its
    // callbacks check their Refs before they touch anything.
    for (auto& s : m_tweenQueue) s.Kill();
    m_tweenQueue.clear();
}

void Enemy::OnUpdate() {
    if (Animator* animator = m_animator.Get()) {
        const EnemyMovement* movement = m_movement.Get();
        animator->SetBool("moving", movement && movement->IsMoving);
    }
    // Clearing the flag first lets the next sequence start in the same frame in which the last one
    // is seen to have ended.
    if (m_tweenActive && !m_tween.IsActive()) m_tweenActive = false;
    if (!m_tweenActive && !m_tweenQueue.empty()) {
        m_tween = m_tweenQueue.front();
        m_tweenQueue.pop_front();
        m_tween.Play();
        m_tweenActive = true;
    }
    if (State != EnemyState::Removed && GetTransform().Position().y < SlicingData().m_killY)
        Remove(RemoveCause::FellOut);
}

void Enemy::OnSliced() {
    const GameManagerData& data = SlicingData();
    if (!data.m_enemyDeathObjsToSpawn.empty()) {
        const AssetRef<Template>& choice = Random::Pick(data.m_enemyDeathObjsToSpawn);
        if (auto tmpl = choice.Get())
            Instantiate(*tmpl, GetTransform().Position(), tmpl->Root().rotation, LevelRoot());
    }
    OnDeath();
}

void Enemy::OnDeath() {
    if (State == EnemyState::Removed) return;
    // Set before DeathStep, whose signal may lead a listener back to OnDeath or Remove: that call
    // then returns at once.
    State = EnemyState::Removed;
    DeathStep();
}

void Enemy::DeathStep() {
    if (m_deathStepDone) return;
    m_deathStepDone = true;
    if (Collider* c = m_collider.Get()) c->SetEnabled(false);
    if (Rigidbody* body = m_body.Get()) {
        body->SetKinematic(true);
        body->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
    }
    if (EnemyMovement* movement = m_movement.Get()) {
        movement->SetEnabled(false);
        // The switched-off movement no longer updates this flag, and OnUpdate still hands it to
        // the animator: left true, the enemy would go on walking in place.
        movement->IsMoving = false;
    }
    if (auto* spawner = GetComponent<ProjectileSpawner>()) spawner->SetEnabled(false);
    if (auto* shooter = GetComponent<EnemyShoot>()) {
        shooter->SetEnabled(false);
        shooter->IsShooting = false;
    }
    for (SlowMotionEnabler* e : GetGameObject().GetComponentsInChildren<SlowMotionEnabler>(true))
        e->SetEnabled(false);
    std::vector<CameraTarget*> targets = GetGameObject().GetComponentsInChildren<CameraTarget>(true);
    for (CameraTarget* target : targets) target->SetEnabled(false);

    PlaySound("enemy_death");
    RunStats::Get().kills += 1;
    // Raised after the enemy is switched off and counted, but before its drops exist, so a
    // listener reads a kill total that includes this one.
    OnEnemyDied().Emit(*this);

    const GameManagerData& data = SlicingData();
    // Stands in for the enemy's own targets, switched off above: it takes the place and range of
    // the first one, and its timer ends it after m_cameraTargetDurationAfterDeath.
    if (!targets.empty() && m_cameraTargetDurationAfterDeath > 0) {
        CameraTarget& from = *targets.front();
        GameObject& temp = GameObject::Create("TempCameraTarget", GetGameObject().GetScene());
        if (Transform* root = LevelRoot()) temp.GetTransform().SetParent(root, false);
        temp.GetTransform().SetPosition(from.GetTransform().Position());
        temp.AddComponent<CameraTarget>().m_maxRange = from.m_maxRange;
        temp.AddComponent<kit::DestroyTimer>().m_duration = m_cameraTargetDurationAfterDeath;
    }
    SpawnDrops(data);
}

int Enemy::DropCount(const GameManagerData& data) {
    // With 2 and 5 the count is 2, 3 or 4; 3 and 3 give 3, and so do 3 and 1.
    if (data.m_droppedObjectsMin >= data.m_droppedObjectsMax) return data.m_droppedObjectsMin;
    return Random::Range(data.m_droppedObjectsMin, data.m_droppedObjectsMax);
}

void Enemy::SpawnDrops(const GameManagerData& data) {
    int n = DropCount(data);
    if (n <= 0) return;
    if (data.m_droppedObjectsToSpawnOnEnemyDeath.empty()) {
        LevelManager* level = LevelManager::Instance();
        InstanceId levelId = level ? level->GetInstanceId() : InstanceId{};
        // An empty id, when there is no level, cannot mark a level as logged, so the warning then
        // comes for each death.
        if (!(s_loggedNoDropsFor == levelId) || !levelId) {
            s_loggedNoDropsFor = levelId;
            LogWarning("Enemy '{0}' drops nothing: no drop templates are configured", GetGameObject().Name());
        }
        return;
    }
    Vec3 origin = m_droppedObjSpawnTrans ? m_droppedObjSpawnTrans->GetTransform().Position()
                                         : GetTransform().Position();
    float r = data.m_dropRadius;
    Transform* root = LevelRoot();
    for (int i = 0; i < n; ++i) {
        const AssetRef<Template>& choice = Random::Pick(data.m_droppedObjectsToSpawnOnEnemyDeath);
        Vec3 u = Random::InsideUnitSphere();
        auto tmpl = choice.Get();
        if (!tmpl) continue;
        // Drops start within m_dropRadius of the origin and never below it: with r = 2, u = (0.5,
        // -0.3, 0.1) gives the offset (1, 0, 0.2).
        Vec3 at = origin + Vec3(u.x * r, std::max(u.y * r, 0.0f), u.z * r);
        GameObject& drop = Instantiate(*tmpl, at, tmpl->Root().rotation, root);
        // The delay grows with i, so the pickups set off one after another: at 0.1 the third waits
        // 0.2. A template that did not resolve still uses up its turn.
        if (auto* d = drop.GetComponent<DroppedObject>())
            d->Create(data.m_droppedObjectMoveDelay * static_cast<float>(i));
    }
}

void Enemy::Remove(RemoveCause cause) {
    if (State == EnemyState::Removed) return;
    State = EnemyState::Removed;
    if (RemovalRunsDeathStep(cause)) DeathStep();

    // The sequence may run after this object is gone, so its callbacks hold Refs and not this.
    Ref<GameObject> self(GetGameObject());
    Ref<Enemy> me(this);
    Sequence s = Tweens::NewSequence();
    s.AppendCallback([me] {
        if (Enemy* e = me.Get()) e->FirstRemovalStep();
    });
    // With a ragdoll the sequence is just the callback, so the enemy object goes as soon as that
    // has run; otherwise it first scales to m_onRemoveScale.
    if (!HasRagdoll()) s.Append(TweenScale(GetGameObject(), m_onRemoveScale, m_onRemoveDuration));
    s.SetTarget(GetGameObject()).OnComplete([self] {
        if (GameObject* o = self.Get()) Destroy(*o);
    });
    // Nothing is destroyed yet: the sequence waits in m_tweenQueue until an OnUpdate plays it, so
    // a push given through PushRagdollOnFall in the meantime still counts.
    s.Pause();
    m_tweenQueue.push_back(s);
    if (GameObject* marker = m_selectConfirmObj.Get()) Destroy(*marker);
}

void Enemy::FirstRemovalStep() {
    // EnemyHeldItem polls this through IsBeingRemoved and lets go of the item once it is true.
    m_beingRemoved = true;
    if (!m_onRemoveTemplateToSpawn.Empty())
        if (auto tmpl = m_onRemoveTemplateToSpawn.Get())
            Instantiate(*tmpl, GetTransform().Position(), tmpl->Root().rotation, LevelRoot());
    if (HasRagdoll()) {
        kit::RagdollPuppet* puppet = m_puppet.Get();
        // The enemy object goes right after this step: the limp body stays in the level instead.
        puppet->GetTransform().SetParent(LevelRoot(), true);
        puppet->Kill();
        if (Rigidbody* limb = m_pushLimb.Get()) limb->AddForce(m_pushImpulse, ForceMode::Impulse);
    }
    if (GameObject* o = m_disableOnDeath.Get()) o->SetActive(false);
    if (GameObject* o = m_enableOnDeath.Get()) o->SetActive(true);
}

void Enemy::PushRagdollOnFall(Rigidbody& limb, Vec3 worldImpulse) {
    // Only stored, and a later call replaces it; FirstRemovalStep reads it once, so it has to come
    // before that step.
    m_pushLimb.Reset(&limb);
    m_pushImpulse = worldImpulse;
}

void Enemy::TakeDamageAndSliceOnDeath(Vec3 sliceUpDir, Vec3 contactPos, Vec3 contactNormal) {
    // With 3 health the first two hits take a point each and the third goes on to the cut; an
    // enemy without a HealthComponent is cut by the first hit.
    if (HealthComponent* health = m_health.Get(); health && health->m_health >= 2) {
        health->TakeDamage(1);
        return;
    }
    if (!m_slicable) {
        Remove(RemoveCause::Projectile);
        return;
    }
    SwordCollisionHandler::SliceObject(GetGameObject(), SlicingData().m_sliceForce, sliceUpDir, contactPos,
                                       contactNormal, Vec3(0));
}

bool Enemy::HasRagdoll() const {
    // A puppet without bodies counts as none: Remove then adds the shrinking, and FirstRemovalStep
    // leaves the puppet in place. The two must agree, or the enemy would vanish with neither.
    const kit::RagdollPuppet* puppet = m_puppet.Get();
    return puppet && !puppet->Rigidbodies().empty();
}

Rigidbody* Enemy::GetClosestRigidbody(Vec3 position) const {
    const kit::RagdollPuppet* puppet = m_puppet.Get();
    if (!puppet) return nullptr;
    Rigidbody* best = nullptr;
    float bestD2 = std::numeric_limits<float>::max();
    for (Rigidbody* body : puppet->Rigidbodies()) {
        Vec3 d = body->Position() - position;
        float d2 = glm::dot(d, d);
        // Squared distances order the same as distances, and the strict comparison keeps the
        // earlier of two equally near bodies.
        if (d2 < bestD2) {
            best = body;
            bestD2 = d2;
        }
    }
    if (best) LogDebug("Closest Rigidbody: {0}", best->GetGameObject().Name());
    return best;
}

Vec3 Enemy::GetProjectileTargetPos() const {
    const GameObject* target = m_projectileTargetTrans.Get();
    return target ? target->GetTransform().Position() : GetTransform().Position();
}

void Enemy::SetSelected(bool selected) {
    if (GameObject* marker = m_selectConfirmObj.Get()) marker->SetActive(selected);
}

}  // namespace game

#include "game/slicing/SwordCollisionHandler.h"

#include <array>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/enemy/HealthComponent.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/Projectile.h"
#include "game/projectiles/Protector.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicedHull.h"
#include "game/slicing/SlicingConfig.h"
#include "game/stats/RunStats.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::SwordCollisionHandler);

namespace {
// Used when the configuration leaves the cut-face or the halves' physics material unnamed.
constexpr const char* kDefaultCrossSection = "materials/slice_cross_section";
constexpr const char* kDefaultSlicedPhysics = "physics/sliced";

// Loaded materials are shared read-only assets; the halves only hold them.
MaterialPtr LoadMaterial(const std::string& id) {
    return std::const_pointer_cast<Material>(Assets::Load<Material>(id));
}

bool OnLayer(const GameObject& o, const char* name) {
    return o.Layer() == Layers::NameToLayer(name);
}

bool TakesDamage(const GameObject& other, const WeaponData& weapon) {
    auto* health = other.GetComponent<HealthComponent>();
    return health && health->m_health > 1 && !weapon.killInstant;
}
}  // namespace

void SwordCollisionHandler::OnCreate() {
    m_lastPos = GetTransform().Position();
    m_lastMoveDir = Vec3(0);
}

void SwordCollisionHandler::OnPhysicsStep() {
    Vec3 p = GetTransform().Position();
    m_lastMoveDir = p - m_lastPos;
    m_lastPos = p;
}

void SwordCollisionHandler::OnContactEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.Get();
    if (!other) return;
    Vec3 point = GetTransform().Position(), normal(0, 1, 0);
    if (!collision.contacts.empty()) {
        point = collision.contacts.front().point;
        normal = collision.contacts.front().normal;
    }
    HandleContact(*other, point, normal);
}

void SwordCollisionHandler::OnTriggerEnter(Collider& other) {
    // A trigger blade cuts without batting things about first. It has no contact points: the point is the
    // blade pulled into the other's bounds, and the normal faces back along the blade, towards the player
    // the blade reaches out from, so the halves part sideways to the swing rather than towards the camera.
    Vec3 blade = GetTransform().Position();
    Bounds b = other.GetBounds();
    Vec3 point = glm::clamp(blade, b.Min(), b.Max());
    Vec3 normal = SafeNormalize(-GetTransform().Forward());
    if (normal == Vec3(0)) normal = Vec3(0, 0, -1);
    HandleContact(other.GetGameObject(), point, normal);
}

ContactAction SwordCollisionHandler::DecideContact(const GameObject& other, const WeaponData& weapon) {
    // An enemy behind its own shield is out of the blade's reach; the shield answers its own contact.
    if (OnLayer(other, "Enemy") && other.GetComponentInChildren<Protector>(true))
        return ContactAction::Ignore;
    if (OnLayer(other, "Projectile_Enemy")) {
        if (TakesDamage(other, weapon)) return ContactAction::Damage;
        const auto* projectile = other.GetComponentInParent<Projectile>();
        // Something cuttable on the layer that is no projectile is simply cut.
        if (!projectile) return other.GetComponent<Slicable>() ? ContactAction::Cut : ContactAction::Ignore;
        // A spent projectile is only waiting to go: it neither turns nor cuts.
        if (projectile->IsSpent()) return ContactAction::Ignore;
        switch (projectile->m_type) {
            case ProjectileType::ReflectBackToAttacker:
                return ContactAction::SendBackProjectile;
            case ProjectileType::Reflectable:
                return ContactAction::ReflectProjectile;
            case ProjectileType::Slicable:
                return other.GetComponent<Slicable>() ? ContactAction::CutProjectile : ContactAction::Ignore;
        }
        return ContactAction::Ignore;
    }
    if (!other.GetComponent<Slicable>()) return ContactAction::Ignore;
    if (TakesDamage(other, weapon)) return ContactAction::Damage;
    return ContactAction::Cut;
}

void SwordCollisionHandler::HandleContact(GameObject& other, Vec3 contactPos, Vec3 contactNormal) {
    if (!IsActiveAndEnabled()) return;
    const WeaponData& weapon = EquippedWeaponData();
    if (auto* protector = other.GetComponent<Protector>()) {
        protector->HandleCollision(GetGameObject(), contactPos);
        // A blocked blade lost its handler: nothing behind the shield is touched by this swing.
        if (!IsActiveAndEnabled()) return;
    }
    const float reflectForce = SlicingData().m_projectileReflectForce;
    switch (DecideContact(other, weapon)) {
        case ContactAction::Ignore:
            return;
        case ContactAction::Damage:
            // A target that a cut already took this frame takes no more damage either.
            if (auto* s = other.GetComponent<Slicable>(); s && s->m_consumed) return;
            other.GetComponent<HealthComponent>()->TakeDamage(1);
            return;
        case ContactAction::ReflectProjectile:
            other.GetComponentInParent<Projectile>()->Reflect(reflectForce);
            return;
        case ContactAction::SendBackProjectile:
            other.GetComponentInParent<Projectile>()->ReflectBackToOwner(reflectForce);
            return;
        case ContactAction::CutProjectile:
            other.GetComponentInParent<Projectile>()->DestroySuccess();
            [[fallthrough]];
        case ContactAction::Cut: {
            auto* slicable = other.GetComponent<Slicable>();
            float force = slicable->m_sliceForceOverride > kFloatEpsilon ? slicable->m_sliceForceOverride
                                                                         : SlicingData().m_sliceForce;
            SliceObject(other, force, GetTransform().Up(), contactPos, contactNormal, m_lastMoveDir);
            return;
        }
    }
}

bool SwordCollisionHandler::SliceObject(GameObject& objToSlice, float sliceForceScale, Vec3 sliceUpDir,
                                        Vec3 contactPos, Vec3 contactNormal, Vec3 swingDir) {
    // An object is cut once: it stays alive until the end of the frame, so a second contact would otherwise
    // make a second pair of halves.
    if (objToSlice.IsDestroyRequested()) return false;
    auto* slicable = objToSlice.GetComponent<Slicable>();
    if (!slicable) {
        LogError("Cannot slice '{0}': it is not slicable", objToSlice.Name());
        return false;
    }
    if (slicable->m_consumed) return false;
    const GameManagerData& data = SlicingData();
    float now = Time::UnscaledTime();
    if (slicable->timeLastSlice != 0 && now - slicable->timeLastSlice < data.m_sliceDelay) return false;

    // Looked up before the destruction request: components of a dying object no longer show in lookups.
    MeshRenderer* renderer = FindSliceRenderer(objToSlice);
    slicable->m_consumed = true;
    slicable->Slice();
    Destroy(objToSlice);
    if (!renderer) {
        LogError("Cannot slice. Failed to get Renderer of '{0}'", objToSlice.Name());
        return false;
    }

    if (now - s_timeLastSliceSound > data.m_sliceSoundDelay) {
        s_timeLastSliceSound = now;
        GameManager::Vibrate(data.m_vibrationSlice);
        if (auto* audio = AudioManager::Instance()) audio->PlaySound("slice_object_0");
    }

    MaterialPtr capMaterial = LoadMaterial(
        data.m_sliceCrossSectionMaterial.empty() ? kDefaultCrossSection : data.m_sliceCrossSectionMaterial);
    const std::array<Vec3, 5> normals{sliceUpDir, Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0),
                                      Vec3(-1, 0, 0)};
    std::optional<SlicedHull> hull;
    for (const Vec3& n : normals) {
        hull = SlicedHull::Slice(*renderer, contactPos, n, capMaterial);
        if (hull) break;
    }
    if (!hull) {
        LogWarning("Failed to slice '{0}'", objToSlice.Name());
        return false;
    }

    Vec3 push = glm::cross(contactNormal, Vec3(0, 1, 0)) * sliceForceScale;
    Vec3 swing = glm::dot(swingDir, swingDir) > 0.01f ? SafeNormalize(swingDir) * data.m_sliceForceDirectional
                                                      : Vec3(0);
    MaterialPtr faces = slicable->m_crossSectionMaterial
                            ? slicable->m_crossSectionMaterial
                            : (renderer->m_materials.empty() ? nullptr : renderer->m_materials.front());
    int layer = Layers::NameToLayer("SlicedPart");
    if (GameObject* lower = hull->CreateLowerHull(objToSlice, faces))
        SetupSlicedPart(*lower, layer, push, now, swing, *slicable);
    if (GameObject* upper = hull->CreateUpperHull(objToSlice, faces))
        SetupSlicedPart(*upper, layer, -push, now, swing, *slicable);

    if (!slicable->m_particle.Empty()) {
        LevelManager* level = LevelManager::Instance();
        Instantiate(slicable->m_particle, contactPos, Quat(1, 0, 0, 0),
                    level ? &level->GetTransform() : nullptr);
    }
    RunStats::Get().cuts += 1;
    return true;
}

void SwordCollisionHandler::SetupSlicedPart(GameObject& partObj, int layer, Vec3 force, float currentTime,
                                            Vec3 swingForce, const Slicable& originalSlicable) {
    const GameManagerData& data = SlicingData();
    partObj.SetLayerRecursively(layer < 0 ? 0 : layer);
    if (LevelManager* level = LevelManager::Instance())
        partObj.GetTransform().SetParent(&level->GetTransform(), true);

    auto& collider = partObj.AddComponent<MeshCollider>();
    collider.m_convex = true;
    if (auto* renderer = partObj.GetComponent<MeshRenderer>()) collider.SetMesh(renderer->GetMesh());
    collider.m_material.Set(data.m_ph_sliced.empty() ? kDefaultSlicedPhysics : data.m_ph_sliced);
    auto& body = partObj.AddComponent<Rigidbody>();

    Vec3 impulse =
        force + Vec3(0, 0, 1) * data.m_sliceForceForward + Vec3(0, data.m_sliceForceUp, 0) + swingForce;
    body.AddForce(impulse, ForceMode::Impulse);
    body.AddTorque(Random::InsideUnitSphere() * data.m_sliceTorque, ForceMode::Impulse);

    auto& slicable = partObj.AddComponent<Slicable>();
    // 0 means "never cut", so a cut at the very start of a run still counts as one.
    slicable.timeLastSlice = currentTime > 0 ? currentTime : kFloatEpsilon;
    slicable.m_particle = originalSlicable.m_particle;
    slicable.m_crossSectionMaterial = originalSlicable.m_crossSectionMaterial;
    slicable.m_sliceForceOverride = originalSlicable.m_sliceForceOverride;
    slicable.StartDestroy(data.m_slicableDestroyDelay);
}

}  // namespace game

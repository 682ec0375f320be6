/*
 * Splits a practice object in two when a blade enters its trigger, and passes the role of target
 * on to the larger part. OnTriggerEnter filters the contact and picks the plane, and Cut builds
 * both hulls, puts a new PracticeTarget on the kept one and launches the other. State travels from
 * target to target through Inherit, so slot, stage and original volume outlive each object. The
 * stage hears of a cut last, once the new target is complete.
 */
#include "game/practice/PracticeTarget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/practice/PracticeScore.h"
#include "game/practice/PracticeStage.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicedHull.h"
#include "game/slicing/SwordCollisionHandler.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::PracticeTarget);

namespace {
// Measured at the renderer's world scale, so a scaled object counts at its visible size. Without a
// renderer or mesh the result is 0, which CutOffPercent then reports as 0 percent.
double VolumeOf(const GameObject& object) {
    MeshRenderer* renderer = FindSliceRenderer(object);
    if (!renderer || !renderer->GetMesh()) return 0;
    return MeshVolume(*renderer->GetMesh(), renderer->GetTransform().LossyScale());
}
}  // namespace

void PracticeTarget::Reflect(TypeBuilder<PracticeTarget>& t) {
    t.Field("m_crossSectionMaterial", &PracticeTarget::m_crossSectionMaterial)
        .Field("m_particle", &PracticeTarget::m_particle)
        .Field("m_sliceSpeed", &PracticeTarget::m_sliceSpeed)
        .Field("m_sliceLifetime", &PracticeTarget::m_sliceLifetime)
        .Field("m_recutDelay", &PracticeTarget::m_recutDelay);
}

void PracticeTarget::OnCreate() {
    // The mesh has to be in place by now, because the volume is not measured again. On a part left
    // by a cut, Inherit afterwards replaces the original volume and leaves m_volume as measured
    // here.
    m_originalVolume = m_volume = VolumeOf(GetGameObject());
    m_timeCreated = Time::UnscaledTime();
}

float PracticeTarget::CutOffPercent() const {
    return game::CutOffPercent(m_originalVolume, m_volume);
}

void PracticeTarget::SetStage(PracticeStage* stage, int slot) {
    m_stage.Reset(stage);
    m_slot = slot;
}

void PracticeTarget::Inherit(const PracticeTarget& from) {
    m_crossSectionMaterial = from.m_crossSectionMaterial;
    m_particle = from.m_particle;
    m_sliceSpeed = from.m_sliceSpeed;
    m_sliceLifetime = from.m_sliceLifetime;
    m_recutDelay = from.m_recutDelay;
    // Keeps the share cumulative: an original of 8 cut to 6 gives 25 percent, and cutting that
    // part to 4 gives 50, not 33.
    m_originalVolume = from.m_originalVolume;
    m_slot = from.m_slot;
    m_stage = from.m_stage;
}

void PracticeTarget::OnTriggerEnter(Collider& other) {
    GameObject& blade = other.GetGameObject();
    if (!blade.GetComponent<SwordCollisionHandler>()) return;
    // Measured on unscaled time, so slow motion does not stretch the delay.
    if (Time::UnscaledTime() - m_timeCreated < m_recutDelay) return;
    // The same plane the game cuts with: the blade's up axis through the blade pulled into our bounds.
    Vec3 point = GetTransform().Position();
    if (auto* own = GetGameObject().GetComponent<Collider>()) {
        Bounds mine = own->GetBounds();
        // Clamping to the bounds brings the plane's point to the object even when the blade's
        // origin lies outside them. Without a collider the object's own position serves.
        point = glm::clamp(blade.GetTransform().Position(), mine.Min(), mine.Max());
    }
    Cut(point, blade.GetTransform().Up());
}

PracticeTarget* PracticeTarget::Cut(Vec3 point, Vec3 normal) {
    GameObject& self = GetGameObject();
    // Destroy takes effect only at the end of the frame, so a second contact before then could
    // still reach this object. The flag keeps it from being cut twice.
    if (m_cut || self.IsDestroyRequested()) return nullptr;
    MeshRenderer* renderer = FindSliceRenderer(self);
    if (!renderer) {
        LogError("Practice target '{0}' has no mesh to cut", self.Name());
        return nullptr;
    }
    std::optional<SlicedHull> hull = SlicedHull::Slice(*renderer, point, normal, m_crossSectionMaterial);
    if (!hull) return nullptr;
    Vec3 scale = renderer->GetTransform().LossyScale();
    double upper = MeshVolume(*hull->UpperMesh(), scale), lower = MeshVolume(*hull->LowerMesh(), scale);
    // On equal volumes the upper part stays.
    bool keepUpper = upper >= lower;
    GameObject* kept = keepUpper ? hull->CreateUpperHull(self, m_crossSectionMaterial)
                                 : hull->CreateLowerHull(self, m_crossSectionMaterial);
    // Returning before m_cut is set leaves this target whole and able to be cut again. A missing
    // slice, in contrast, does not stop the cut.
    if (!kept) return nullptr;
    GameObject* slice = keepUpper ? hull->CreateLowerHull(self, m_crossSectionMaterial)
                                  : hull->CreateUpperHull(self, m_crossSectionMaterial);
    m_cut = true;

    kept->GetTransform().SetParent(GetTransform().Parent(), true);
    kept->SetLayer(self.Layer());
    auto& collider = kept->AddComponent<MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(kept->GetComponent<MeshRenderer>()->GetMesh());
    auto& next = kept->AddComponent<PracticeTarget>();
    next.Inherit(*this);

    // With the upper part kept, the slice is the lower one and leaves against the normal;
    // otherwise it leaves along it.
    if (slice) LaunchSlice(*slice, keepUpper ? -normal : normal);
    if (!m_particle.Empty()) Instantiate(m_particle, point, Quat(1, 0, 0, 0), GetTransform().Parent());
    if (auto* audio = AudioManager::Instance()) audio->PlaySound("slice_object_0");
    Destroy(self);
    // Comes after Inherit because the stage reads the slot and the cut-off share from the new
    // target.
    if (PracticeStage* stage = m_stage.Get()) stage->OnTargetCut(next);
    return &next;
}

void PracticeTarget::LaunchSlice(GameObject& slice, Vec3 away) const {
    int layer = Layers::NameToLayer("SlicedPart");
    // Falls back to layer 0 when the project has no such layer.
    slice.SetLayerRecursively(layer < 0 ? 0 : layer);
    slice.GetTransform().SetParent(GetTransform().Parent(), true);
    auto& collider = slice.AddComponent<MeshCollider>();
    collider.m_convex = true;
    if (auto* r = slice.GetComponent<MeshRenderer>()) collider.SetMesh(r->GetMesh());
    auto& body = slice.AddComponent<Rigidbody>();
    // The fixed upward 1.5 is added after scaling, so a slice hops even when m_sliceSpeed is 0.
    body.SetVelocity(SafeNormalize(away) * m_sliceSpeed + Vec3(0, 1.5f, 0));
    body.SetAngularVelocity(Random::InsideUnitSphere() * 6.0f);
    // Cut slices shrink away the way the game's halves do.
    slice.AddComponent<Slicable>().StartDestroy(m_sliceLifetime);
}

}  // namespace game

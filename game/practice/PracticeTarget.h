#pragma once
// One object to cut on a practice turntable. The sword's blade cuts it along its swing plane, as in the
// game; the larger part stays standing as the next target and the smaller flies off as a slice that
// shrinks away. Every target remembers the volume of the object it came from, so the share cut off adds up
// over several slices.
#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace game {

class PracticeStage;

class PracticeTarget : public engine::Component {
  public:
    /// Material of the cut faces.
    engine::MaterialPtr m_crossSectionMaterial;
    /// Spawned where the blade cuts (optional).
    engine::AssetRef<engine::Template> m_particle;
    /// Speed, m/s, at which a slice leaves the cut.
    float m_sliceSpeed = 2.5f;
    /// Seconds a slice lives before it shrinks away.
    float m_sliceLifetime = 1.0f;
    /// Unscaled seconds after it appears during which the blade does not cut it: the blade that made a
    /// target touches it at once, and only a new swing should cut again.
    float m_recutDelay = 0.25f;

    static void Reflect(engine::TypeBuilder<PracticeTarget>& t);

    /// Volume of the object this target was cut from (its own when never cut), world units.
    double OriginalVolume() const { return m_originalVolume; }
    double Volume() const { return m_volume; }
    /// Share of the original cut off so far, 0..100.
    float CutOffPercent() const;
    /// Which object of its stage this is (kept through its cuts).
    int Slot() const { return m_slot; }
    void SetStage(PracticeStage* stage, int slot);

    /// Cuts by the world-space plane through `point` with `normal`. Returns the target left standing, or
    /// null when the plane misses the object. This object is destroyed at the end of the frame on a cut.
    PracticeTarget* Cut(engine::Vec3 point, engine::Vec3 normal);

  protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void Inherit(const PracticeTarget& from);
    void LaunchSlice(engine::GameObject& slice, engine::Vec3 away) const;

    double m_originalVolume = 0;
    double m_volume = 0;
    int m_slot = -1;
    bool m_cut = false;
    float m_timeCreated = 0;
    engine::Ref<PracticeStage> m_stage;
};

}  // namespace game

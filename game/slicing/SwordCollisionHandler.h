#pragma once
// Sits on the blade's collider object and decides what a contact means: a cut, a point of damage, a blocked
// hit (a shield), a turned or sent-back projectile, or nothing. SliceObject does the cut and is also called
// by others (a dying enemy is cut with it).
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/config/GameManagerData.h"

namespace game {

class Slicable;

enum class ContactAction {
    Ignore,
    Damage,
    Cut,
    ReflectProjectile,   ///< turned around
    SendBackProjectile,  ///< sent home to its thrower
    CutProjectile,       ///< spent, then cut
};

class SwordCollisionHandler : public engine::Component {
  public:
    engine::Vec3 m_lastPos{0};
    /// The blade's displacement between the two latest physics steps: the swing.
    engine::Vec3 m_lastMoveDir{0};
    /// Unscaled time of the last cut sound and haptic, shared by every handler. Starts far in the past so a
    /// cut in the first moments of a run is heard.
    static inline float s_timeLastSliceSound = -1e9f;

    /// What touching `other` with `weapon` does, after a protector on `other` had its say. Pure.
    static ContactAction DecideContact(const engine::GameObject& other, const WeaponData& weapon);
    /// Reacts to the blade touching `other` at `contactPos` (the contact's normal points towards the blade).
    void HandleContact(engine::GameObject& other, engine::Vec3 contactPos, engine::Vec3 contactNormal);

    /// Cuts `objToSlice` (which must carry a Slicable) by the plane through `contactPos` with normal
    /// `sliceUpDir`. The object is destroyed at the end of the frame whenever the cut gets past the re-cut
    /// delay, even if no halves could be made. Returns whether two halves were made.
    static bool SliceObject(engine::GameObject& objToSlice, float sliceForceScale, engine::Vec3 sliceUpDir,
                            engine::Vec3 contactPos, engine::Vec3 contactNormal, engine::Vec3 swingDir);
    /// Turns one new half into a body on `layer` under the level's root, pushes it and makes it cuttable
    /// (after the re-cut delay) and short-lived.
    static void SetupSlicedPart(engine::GameObject& partObj, int layer, engine::Vec3 force, float currentTime,
                                engine::Vec3 swingForce, const Slicable& originalSlicable);

    static void Reflect(engine::TypeBuilder<SwordCollisionHandler>& t) {}

  protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnContactEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

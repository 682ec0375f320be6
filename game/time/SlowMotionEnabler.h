#pragma once
// Marks a level object (an enemy, a projectile, a pickup) that asks for slow motion of its kind while the
// player is near it and the camera faces it. Owners switch the component off when the object stops counting
// (a dead enemy, a reflected projectile, a collected pickup). The level manager asks every frame. Main
// thread.
#include <cstdint>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/time/SlowMotionType.h"

namespace game {

struct GameManagerData;

class SlowMotionEnabler : public engine::Component {
  public:
    /// Metres; below the float epsilon the configuration's m_slowMotionMaxDistanceToObj applies.
    float m_range = 0;
    SlowMotionType m_type = SlowMotionType::Slow;

    /// m_range, or the configured default when m_range is below the float epsilon.
    float GetRange() const;
    float GetRange(float defaultRange) const;

    /// Near: the squared distance to `playerPosition` is below the range squared. Faced: the horizontal
    /// direction from the camera to this object and the camera's horizontal forward are less than
    /// `maxAngleDegrees` apart (a direction with no horizontal part counts as faced).
    bool IsNearAndFaced(engine::Vec3 playerPosition, engine::Vec3 cameraPosition, engine::Vec3 cameraForward,
                        float defaultRange, float maxAngleDegrees) const;

    /// The first enabled enabler on an active object at or below `root`, in tree order, that is near the
    /// player and faced by the camera: true and its kind in `index`. False (index unchanged) when the
    /// configuration switches near-object slow motion off or there is no camera.
    static bool FirstInPlayerRange(const engine::GameObject& root, engine::Vec3 playerPosition,
                                   const engine::Transform* camera, const GameManagerData& data,
                                   int32_t& index);

    static void Reflect(engine::TypeBuilder<SlowMotionEnabler>& t) {
        t.Field("m_range", &SlowMotionEnabler::m_range).Field("m_type", &SlowMotionEnabler::m_type);
    }

  protected:
    // Enabled enablers keep themselves in a list: the question is asked every frame, and walking a level
    // full of bones and projectiles for the few enablers in it cost more than the rest of the frame's logic.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace game

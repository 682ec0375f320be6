#pragma once
// The player's sword: the pointer's movement on the screen drives a near point (hilt) and a far point (tip)
// in the world, each following its own target with smoothing; the blade reaches from the near point to the
// far one and rolls to face the swing, so the cut plane follows the swipe. All motion is on unscaled time,
// so slow motion and pause do not slow the blade.
#include <functional>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/config/GameManagerData.h"
#include "kit/time/Timer.h"

namespace engine {
class Collider;
class MeshRenderer;
class TrailRenderer;
}  // namespace engine

namespace game {

class Sword : public engine::Component {
  public:
    int32_t m_swordDataIndex = 0;
    /// Optional markers placed at the two points.
    engine::Ref<engine::GameObject> m_near, m_far;
    /// The blade's visual, rolled to the swing.
    engine::Ref<engine::GameObject> m_mesh;
    /// Optional object carrying the blade's colliders; it follows the tip.
    engine::Ref<engine::GameObject> m_colliderTransform;
    std::vector<engine::Ref<engine::Collider>> m_colliders;

    /// Pointer input is read. Cleared by a blocked hit, restored by SwordInputEnabler.
    bool m_inputEnabled = true;
    /// This frame's pointer movement times the sensitivity, pixels. With input off, whatever was set (the
    /// knock-back of a blocked hit).
    engine::Vec2 m_mouseDelta{0};
    engine::Vec2 m_lastMouseDeltaGreaterZero{0};
    /// The screen centre, pixels: taken on the first frame and again each frame, so a resized window keeps
    /// the points around its centre.
    engine::Vec2 m_startMouseOffset{0};
    engine::Vec3 m_startPosLocal{0};
    engine::Quat m_startRotationLocal{1, 0, 0, 0};
    engine::Vec2 m_lastMousePos{0};
    bool m_lastMousePosValid = false;
    // Pixels relative to the screen centre.
    engine::Vec2 m_pos2D_near{0}, m_pos2D_near_target{0}, m_pos2D_far{0}, m_pos2D_far_target{0};
    engine::Vec2 m_smoothVelocity_near{0}, m_smoothVelocity_far{0};
    // Roll of the blade, degrees.
    float m_targetAngle = 0, m_currentAngle = 0, m_angleVelocity = 0;
    bool m_wasControlling = false;
    bool m_waitForFirstInput = true;
    kit::Timer m_timerBackToOriginDelay, m_disableTimer, m_disableTrailTimer, m_enableTimer;
    std::vector<engine::Ref<engine::TrailRenderer>> m_trailRenderers;

    /// The HUD's pressed state once a HUD exists; without one, the primary pointer button.
    static inline std::function<bool()> s_isPressingMouse;

    void SetCollidersEnabled(bool on);
    void SetTrailRenderersEnabled(bool on);
    void SetMeshVisible(bool visible);

    /// This frame's pointer movement: zero on the first frame of a touch and whenever the pointer is off
    /// the screen or not held (which also breaks the tracking, so re-entering does not jump).
    engine::Vec2 GetMouseDelta();

    static void Reflect(engine::TypeBuilder<Sword>& t);

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    bool m_reportedMissingData = false;
    std::vector<engine::MeshRenderer*> m_meshRenderers;  // scratch for SetMeshVisible
    const SwordData* Data() const;
    /// Bounds a point (pixels from the screen centre) to its circle, or to its share of the screen.
    engine::Vec2 ClampPoint(engine::Vec2 point, float factor, const SwordData& data) const;
    engine::Vec3 UpdatePos(engine::Vec2& target, engine::Vec2& current, float posZ, float factor,
                           float lerpSpeed, engine::Vec2& smoothVelocity, engine::Vec3 offset,
                           const SwordData& data, bool firstInputFrame, float dt);
};

}  // namespace game

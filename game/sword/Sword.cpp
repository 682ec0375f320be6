/*
 * Moves the blade once per frame in a fixed order: read the pointer delta, decide whether the
 * blade is steered, drifting after a release or idle, move the two screen points, pose the object,
 * its mesh and its collider object, then let the delay timers switch colliders, trails and mesh.
 * OnStart records the rest pose and sets the starting visibility that OnUpdate builds on. Tuning
 * comes from the SwordData entry picked by m_swordDataIndex, and without a valid entry nothing
 * moves. Until the blade is first controlled during gameplay it keeps its starting pose.
 */
#include "game/sword/Sword.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::Sword);

namespace {
constexpr const char* kIndexError = "Sword Data Index out of Range! See GameManagerData: Sword Data Array";
constexpr float kMaxPointSpeed = 10000.0f;  // px per second
constexpr float kMaxAngleSpeed = 10000.0f;  // degrees per second

// The hook decides only whether the blade counts as controlled; GetMouseDelta still asks the
// pointer itself. An empty std::function must not be called, hence the test.
bool IsPressing() {
    return Sword::s_isPressingMouse ? Sword::s_isPressingMouse() : Input::GetPointer();
}

// Without a level manager this is false, so the sword goes on waiting for its first input.
bool LevelInUserInput() {
    LevelManager* level = LevelManager::Instance();
    return level && level->IsGameplay();
}

Vec2 ScreenCentre() {
    IVec2 screen = Input::ScreenSize();
    return Vec2(static_cast<float>(screen.x) * 0.5f, static_cast<float>(screen.y) * 0.5f);
}

/// Scales `v` back onto the ellipse with half-axes `halfAxes` when it lies outside.
Vec2 ClampToEllipse(Vec2 v, Vec2 halfAxes) {
    // A screen side or factor of zero would divide by zero below; the point collapses to the
    // centre instead.
    if (halfAxes.x <= 0 || halfAxes.y <= 0) return Vec2(0);
    Vec2 unit = v / halfAxes;
    float lengthSq = glm::dot(unit, unit);
    // Dividing by the length keeps the direction: with half-axes (400, 200), the point (400, 200)
    // has lengthSq 2 and comes back as about (283, 141).
    return lengthSq > 1.0f ? v / std::sqrt(lengthSq) : v;
}
}  // namespace

void Sword::Reflect(TypeBuilder<Sword>& t) {
    t.Field("m_swordDataIndex", &Sword::m_swordDataIndex)
        .Field("m_near", &Sword::m_near)
        .Field("m_far", &Sword::m_far)
        .Field("m_mesh", &Sword::m_mesh)
        .Field("m_colliderTransform", &Sword::m_colliderTransform)
        .Field("m_colliders", &Sword::m_colliders);
}

// Null when the index is outside the array. It is looked up on each use, so a changed index takes
// effect on the next frame.
const SwordData* Sword::Data() const {
    const auto& array = SlicingData().m_swordDataArray;
    if (m_swordDataIndex < 0 || static_cast<size_t>(m_swordDataIndex) >= array.size()) return nullptr;
    return &array[static_cast<size_t>(m_swordDataIndex)];
}

// Switches the whole object carrying the collider, so a SwordCollisionHandler on it goes on and
// off too.
void Sword::SetCollidersEnabled(bool on) {
    for (auto& c : m_colliders)
        if (Collider* collider = c.Get()) collider->GetGameObject().SetActive(on);
}

void Sword::SetTrailRenderersEnabled(bool on) {
    for (auto& t : m_trailRenderers)
        if (TrailRenderer* trail = t.Get()) trail->SetEnabled(on);
}

void Sword::SetMeshVisible(bool visible) {
    GameObject* mesh = m_mesh.Get();
    if (!mesh) return;
    // Looked up each time (skins swap the renderers below the mesh) into a reused list: no allocation.
    m_meshRenderers.clear();
    mesh->GetComponentsInChildren(m_meshRenderers, true);
    for (MeshRenderer* r : m_meshRenderers) r->SetEnabled(visible);
}

Vec2 Sword::GetMouseDelta() {
    Vec2 pos = Input::PointerPosition();
    IVec2 screen = Input::ScreenSize();
    // The far edges are exclusive: on a screen 1080 wide, x = 1079 is inside and x = 1080 is not.
    bool onScreen = pos.x >= 0 && pos.y >= 0 && pos.x < static_cast<float>(screen.x) &&
                    pos.y < static_cast<float>(screen.y);
    Vec2 delta(0);
    if (onScreen && Input::GetPointer()) {
        if (m_lastMousePosValid) delta = pos - m_lastMousePos;
        m_lastMousePosValid = true;
        m_lastMousePos = pos;
    } else {
        m_lastMousePosValid = false;
    }
    return delta;
}

// A positive fraction takes precedence over the fixed radius. On a 1920x1080 screen, a fraction of
// 0.5 with factor 1 gives half-axes of 480 and 270 pixels.
Vec2 Sword::ClampPoint(Vec2 point, float factor, const SwordData& data) const {
    if (data.m_maxDistance2DFraction > 0)
        return ClampToEllipse(point, m_startMouseOffset * (data.m_maxDistance2DFraction * factor));
    return ClampMagnitude(point, data.m_maxDistance2D * factor);
}

void Sword::OnStart() {
    m_startMouseOffset = ScreenCentre();
    m_startPosLocal = GetTransform().LocalPosition();
    m_startRotationLocal = GetTransform().LocalRotation();
    m_wasControlling = false;
    m_trailRenderers.clear();
    for (TrailRenderer* t : GetGameObject().GetComponentsInChildren<TrailRenderer>(true))
        m_trailRenderers.emplace_back(t);

    const SwordData* data = Data();
    if (!data) {
        LogError(kIndexError);
        return;
    }
    SetCollidersEnabled(data->m_colliderEnabledOnStart);
    if (data->m_disableTrailRenderersOnIdle) SetTrailRenderersEnabled(false);
    if (data->m_hideSwordAtStart && m_mesh) SetMeshVisible(false);
    // OnUpdate starts this timer only for delays above zero, so a zero delay is started here for
    // the Elapsed test that shows the mesh.
    if (data->m_enableDelay == 0) m_enableTimer.Start(0);
}

// Advances one of the two points by a frame and returns its world position. target, current and
// smoothVelocity are the caller's state for that point and carry over to the next frame.
Vec3 Sword::UpdatePos(Vec2& target, Vec2& current, float posZ, float factor, float lerpSpeed,
                      Vec2& smoothVelocity, Vec3 offset, const SwordData& data, bool firstInputFrame,
                      float dt) {
    Vec2 movement = m_mouseDelta;
    // firstInputFrame covers a pointer already held when gameplay began, whose down event came on
    // an earlier frame. The smoothing velocity is cleared so that old motion does not drag the
    // point off its new place.
    if (data.m_repositionOnInputDown && (Input::GetPointerDown() || firstInputFrame)) {
        target = current = Input::PointerPosition() - m_startMouseOffset;
        smoothVelocity = Vec2(0);
        movement = Vec2(0);
    }
    target += movement * factor;
    // Both points are bounded before smoothing, since the screen may have shrunk since the last
    // frame, and current once more after it, so the pixel given to the camera is within bounds.
    target = ClampPoint(target, factor, data);
    current = ClampPoint(current, factor, data);
    if (data.m_useLerp)
        current += (target - current) * Clamp01(dt * lerpSpeed);
    else
        current = SmoothDamp(current, target, smoothVelocity, data.m_smoothTime, kMaxPointSpeed, dt);
    current = ClampPoint(current, factor, data);

    Camera* camera = Camera::Main();
    Vec2 pixel = current + m_startMouseOffset;
    Vec3 world = camera ? camera->ScreenToWorldPoint(Vec3(pixel.x, pixel.y, posZ)) : Vec3(pixel, posZ);
    return world + offset;
}

void Sword::OnUpdate() {
    const SwordData* dataPtr = Data();
    if (!dataPtr) {
        // Once per sword: the fault does not change from frame to frame, a log line each frame hides others.
        if (!m_reportedMissingData) LogError(kIndexError);
        m_reportedMissingData = true;
        return;
    }
    m_reportedMissingData = false;
    const SwordData& data = *dataPtr;
    float dt = Time::UnscaledDeltaTime();
    // The window may change size (rotation, fullscreen): the points are kept relative to the current centre
    // and bounded by the current screen.
    m_startMouseOffset = ScreenCentre();

    // With input off m_mouseDelta is left alone, so a knock-back written there is applied again
    // each frame.
    if (m_inputEnabled) {
        m_mouseDelta = GetMouseDelta() * data.m_sensitivity;
        // Compares squared length, so movements up to 0.1 pixel do not replace the direction used
        // for drifting.
        if (glm::dot(m_mouseDelta, m_mouseDelta) > 0.01f) m_lastMouseDeltaGreaterZero = m_mouseDelta;
    }
    // Input switched off counts as control, which keeps the blade moving with the knock-back even
    // when nothing is pressed.
    bool controlling = IsPressing() || !m_inputEnabled;
    if (!controlling && m_wasControlling) m_timerBackToOriginDelay.Start(data.m_backToOriginDelay);
    m_timerBackToOriginDelay.UpdateUnscaled();
    bool drifting = m_timerBackToOriginDelay.State() == kit::TimerState::Running;
    // After a release the blade carries on with its last real movement until the delay runs out.
    if (drifting) m_mouseDelta = m_lastMouseDeltaGreaterZero;

    bool firstInputFrame = false;
    if (controlling && m_waitForFirstInput && LevelInUserInput()) {
        m_waitForFirstInput = false;
        SetCollidersEnabled(true);
        // With m_hideSwordOnIdle set, the visibility step at the end of the update shows the mesh
        // instead.
        if (data.m_hideSwordAtStart && !data.m_hideSwordOnIdle) SetMeshVisible(true);
        firstInputFrame = true;
    }
    bool moving = controlling || drifting;
    bool idle = !moving;

    Transform& t = GetTransform();
    if ((idle && data.m_backToOriginEnabled) || m_waitForFirstInput) {
        // While waiting for the first input the pose is left untouched. The 2D points are not
        // moved back either, so without m_repositionOnInputDown the next touch resumes from where
        // they were.
        if (data.m_backToOriginEnabled && !m_waitForFirstInput) {
            float f = Clamp01(data.m_backToOriginLerpSpeed * dt);
            t.SetLocalPosition(Lerp(t.LocalPosition(), m_startPosLocal, f));
            t.SetLocalRotation(Slerp(t.LocalRotation(), m_startRotationLocal, f));
        }
    } else {
        // Also reached when idle with the return to origin switched off; the points then finish
        // easing towards their targets.
        Vec3 n = UpdatePos(m_pos2D_near_target, m_pos2D_near, data.m_posZNear, data.m_factorNear,
                           data.m_lerpSpeedNear, m_smoothVelocity_near, data.m_swordOffsetNear, data,
                           firstInputFrame, dt);
        Vec3 f =
            UpdatePos(m_pos2D_far_target, m_pos2D_far, data.m_posZFar, data.m_factorFar, data.m_lerpSpeedFar,
                      m_smoothVelocity_far, data.m_swordOffsetFar, data, firstInputFrame, dt);
        // The object sits at the near point with its forward axis towards the far one.
        t.SetPositionAndRotation(n, LookRotation(f - n, kUp));

        Vec2 lead = m_pos2D_near_target - m_pos2D_near;
        // The gap between target and smoothed point gives the swing's direction, (10, 10) being 45
        // degrees. A tiny gap has no reliable direction, so the last angle is kept.
        if (glm::dot(lead, lead) > 0.1f) m_targetAngle = std::atan2(lead.y, lead.x) * 57.29578f;

        if (GameObject* mesh = m_mesh.Get()) {
            if (data.m_useLerp)
                m_currentAngle = LerpAngle(m_currentAngle, m_targetAngle, data.m_angleLerpSpeed * dt);
            else
                m_currentAngle = SmoothDampAngle(m_currentAngle, m_targetAngle, m_angleVelocity,
                                                 data.m_angleSmoothTime, kMaxAngleSpeed, dt);
            Transform& mt = mesh->GetTransform();
            Vec3 e = mt.EulerAngles();
            mt.SetEulerAngles(Vec3(e.x, e.y, m_currentAngle));

            if (GameObject* col = m_colliderTransform.Get()) {
                Transform& ct = col->GetTransform();
                if (data.m_interpolateCollider) {
                    // Uses the target angle, not the smoothed one, so the collider turns to the
                    // swing without waiting for the mesh.
                    Quat goal = Euler(0, mt.EulerAngles().y, m_targetAngle);
                    // Eases only if the previous frame was controlled. At the start of a touch it
                    // jumps straight to the tip, rather than sweeping across from where it was
                    // left.
                    if (m_wasControlling) {
                        ct.SetRotation(Slerp(ct.Rotation(), goal, data.m_colliderRotationLerpSpeed * dt));
                        ct.SetPosition(Lerp(ct.Position(), f, Clamp01(data.m_colliderPosLerpSpeed * dt)));
                    } else {
                        ct.SetPositionAndRotation(f, goal);
                    }
                } else {
                    ct.SetPositionAndRotation(f, Euler(0, ct.EulerAngles().y, m_targetAngle));
                }
            }
        }
        if (GameObject* m = m_near.Get()) m->GetTransform().SetPosition(n);
        if (GameObject* m = m_far.Get()) m->GetTransform().SetPosition(f);
    }

    if (moving || m_waitForFirstInput) {
        m_disableTimer.Stop();
        m_disableTrailTimer.Stop();
    } else {
        // Started only from Disabled, so the delay is counted once per idle spell and not
        // restarted every frame.
        if (m_disableTimer.State() == kit::TimerState::Disabled) m_disableTimer.Start(data.m_disableDelay);
        if (m_disableTrailTimer.State() == kit::TimerState::Disabled)
            m_disableTrailTimer.Start(data.m_disableTrailDelay);
        m_disableTimer.UpdateUnscaled();
        m_disableTrailTimer.UpdateUnscaled();
    }

    if (data.m_enableDelay > 0) {
        if (moving) {
            if (m_enableTimer.State() == kit::TimerState::Disabled) m_enableTimer.Start(data.m_enableDelay);
        } else {
            // An interrupted movement loses its count; the next one waits the full delay again.
            m_enableTimer.Stop();
        }
    }
    m_enableTimer.UpdateUnscaled();

    bool disableRunning = m_disableTimer.State() == kit::TimerState::Running;
    // The disable timer is stopped during movement, so moving has to be tested beside it. Together
    // they keep the colliders on for m_disableDelay after the blade goes idle.
    if (data.m_disableCollidersOnIdle) SetCollidersEnabled(moving || disableRunning);
    if (data.m_disableTrailRenderersOnIdle)
        SetTrailRenderersEnabled(moving || m_disableTrailTimer.State() == kit::TimerState::Running);
    if (data.m_hideSwordOnIdle)
        SetMeshVisible((moving || disableRunning) && !m_waitForFirstInput && m_enableTimer.Elapsed());

    // Stays last: the release check and the collider easing above need the previous frame's value.
    m_wasControlling = controlling;
}

}  // namespace game

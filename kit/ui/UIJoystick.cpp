/*
 * Turns the primary pointer into stick axes, once per frame, for a plain and an animated on-screen
 * stick. Each OnUpdate places base, centre and knob on a press, clamps the knob while held and
 * damps it back after release; the axis getters then read the resulting positions and m_radius.
 * Both sticks share the helpers for radius, clamping and axes, so their geometry agrees. The
 * radius is measured on the first update that gets that far, and until then it is 0 and the axes
 * read 0.
 */
#include "kit/ui/UIJoystick.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "kit/ui/UIManager.h"

namespace kit {

using engine::Vec2;
using engine::Vec3;

ENGINE_REGISTER_COMPONENT(kit::UIJoystick);
ENGINE_REGISTER_COMPONENT(kit::UIJoystickAnimated);

namespace {

// Infinity leaves SmoothDamp without a speed limit, so m_smoothTime alone shapes the glide.
constexpr float kNoMaxSpeed = std::numeric_limits<float>::infinity();
// Below this knob distance over the radius a released stick starts its back animation.
constexpr float kBackAnimStart = 0.05f;

// A missing rectangle counts as the origin, so callers need no null check of their own.
Vec2 Position2D(const engine::RectTransform* rt) {
    return rt ? Vec2(rt->GetTransform().Position()) : Vec2(0);
}
void SetPosition2D(engine::RectTransform* rt, Vec2 p) {
    if (!rt) return;
    // Only x and y change; the depth is kept so that moving the stick does not alter its place
    // along z.
    Vec3 now = rt->GetTransform().Position();
    rt->GetTransform().SetPosition(Vec3(p, now.z));
}

// Base height in pixels times the scale: the manager's canvas decides the pixels, else the stick's own.
float RadiusOf(const engine::RectTransform& base, float radiusScale) {
    const engine::Canvas* canvas = nullptr;
    if (UIManager* manager = UIManager::InstanceBase()) canvas = manager->Canvas();
    if (!canvas) canvas = base.GetCanvas();
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // A base 200 high with a radius scale of 0.5 on a canvas scaled by 2 gives 200 pixels.
    return base.Size().y * radiusScale * scale;
}

// The base glides home by a factor of the frame, or jumps when the speed is 0.
void MoveHome(engine::RectTransform& base, Vec2 home, float lerpSpeed) {
    if (lerpSpeed == 0) {
        base.SetAnchoredPosition(home);
        return;
    }
    // Speed 10 over a 0.02 s frame covers 0.2 of the remaining way. The clamp stops a long frame
    // from overshooting home.
    float t = engine::Clamp01(lerpSpeed * engine::Time::UnscaledDeltaTime());
    base.SetAnchoredPosition(engine::Lerp(base.AnchoredPosition(), home, t));
}

}  // namespace

Vec2 ClampKnob(Vec2 centre, Vec2 pointer, float radius) {
    // Written as a negated test so that a NaN radius also ends on the centre.
    if (!(radius > 0)) return centre;
    Vec2 d = pointer - centre;
    float length = glm::length(d);
    // Centre (0,0), pointer (30,40) and radius 25: the length is 50, so the knob lands on (15,20).
    // The division is reached only when length exceeds a positive radius, so it cannot divide by
    // zero.
    return length <= radius ? pointer : centre + d / length * radius;
}

Vec2 StickAxes(Vec2 knob, Vec2 centre, float radius) {
    if (!(radius > 0)) return Vec2(0);
    // Knob (15,20) around (0,0) with radius 25 gives (0.6,0.8).
    return (knob - centre) / radius;
}

// --- UIJoystick
// ---------------------------------------------------------------------------------------------

void UIJoystick::Reflect(engine::TypeBuilder<UIJoystick>& t) {
    t.Field("m_radiusScale", &UIJoystick::m_radiusScale)
        .Field("m_smoothTime", &UIJoystick::m_smoothTime)
        .Field("m_minDistanceToReset", &UIJoystick::m_minDistanceToReset)
        .Field("m_resetLerpSpeed", &UIJoystick::m_resetLerpSpeed)
        .Field("StickRect", &UIJoystick::StickRect)
        .Field("CenterReference", &UIJoystick::CenterReference);
}

void UIJoystick::OnCreate() {
    // Home is recorded before any press can move the base.
    if (auto* base = engine::RectTransform::Of(GetGameObject())) m_defaultPosition = base->AnchoredPosition();
    // The graphics are gathered once here; one added below this object later is not switched by
    // SetVisible.
    std::vector<engine::Graphic*> graphics = GetGameObject().GetComponentsInChildren<engine::Graphic>(true);
    for (engine::Graphic* g : graphics) m_graphics.emplace_back(*g);
}

bool UIJoystick::Visible() const {
    for (const auto& g : m_graphics)
        if (const engine::Graphic* graphic = g.Get()) return graphic->Enabled();
    return false;
}

void UIJoystick::SetVisible(bool visible) {
    for (auto& g : m_graphics)
        if (engine::Graphic* graphic = g.Get()) graphic->SetEnabled(visible);
}

void UIJoystick::OnUpdate() {
    auto* base = engine::RectTransform::Of(GetGameObject());
    if (!base) return;
    // Measured once, so a later change of canvas scale or base height leaves the radius as it was.
    if (!m_created) {
        m_radius = RadiusOf(*base, m_radiusScale);
        m_created = true;
    }
    engine::RectTransform* knob = StickRect.Get();
    engine::RectTransform* centre = CenterReference.Get();
    // A stopped time scale cancels the drag outright: base and knob jump back without a glide, and
    // the velocity is cleared so that none carries over into play.
    if (engine::Time::TimeScale() == 0) {
        JoystickDown = false;
        base->SetAnchoredPosition(m_defaultPosition);
        SetPosition2D(knob, Position2D(centre));
        m_velocity = Vec2(0);
        return;
    }
    bool pressed = engine::Input::GetPointerDown();
    JoystickDown = engine::Input::GetPointer();
    m_touchPosition = engine::Input::PointerPosition();
    if (pressed) {
        // The base goes first: if centre and knob are its children, moving it drags them along,
        // and the next two lines then put them exactly on the touch.
        SetPosition2D(base, m_touchPosition);
        SetPosition2D(centre, m_touchPosition);
        SetPosition2D(knob, m_touchPosition);
    }
    Vec2 c = Position2D(centre);
    if (JoystickDown) {
        SetPosition2D(knob, ClampKnob(c, m_touchPosition, m_radius));
        // Clearing the velocity makes the glide after release start from rest.
        m_velocity = Vec2(0);
        return;
    }
    // SmoothDamp keeps its state in m_velocity between frames, so that member must persist for the
    // whole glide.
    Vec2 k = engine::SmoothDamp(Position2D(knob), c, m_velocity, m_smoothTime, kNoMaxSpeed,
                                engine::Time::UnscaledDeltaTime());
    SetPosition2D(knob, k);
    if (glm::length(k - c) < m_minDistanceToReset) MoveHome(*base, m_defaultPosition, m_resetLerpSpeed);
}

Vec2 UIJoystick::Axes(bool fromPointer) const {
    if (!m_created || !JoystickDown) return Vec2(0);
    Vec2 c = Position2D(CenterReference.Get());
    return StickAxes(fromPointer ? m_touchPosition : Position2D(StickRect.Get()), c, m_radius);
}

float UIJoystick::Horizontal() const {
    return Axes(false).x;
}
float UIJoystick::Vertical() const {
    return Axes(false).y;
}
float UIJoystick::HorizontalUnclamped() const {
    return Axes(true).x;
}
float UIJoystick::VerticalUnclamped() const {
    return Axes(true).y;
}

// --- UIJoystickAnimated
// -------------------------------------------------------------------------------------

void UIJoystickAnimated::Reflect(engine::TypeBuilder<UIJoystickAnimated>& t) {
    t.Field("m_radiusScale", &UIJoystickAnimated::m_radiusScale)
        .Field("m_smoothTime", &UIJoystickAnimated::m_smoothTime)
        .Field("m_minDistanceToReset", &UIJoystickAnimated::m_minDistanceToReset)
        .Field("m_resetLerpSpeed", &UIJoystickAnimated::m_resetLerpSpeed)
        .Field("m_mainTransform", &UIJoystickAnimated::m_mainTransform)
        .Field("m_stickRect", &UIJoystickAnimated::m_stickRect)
        .Field("m_centerReference", &UIJoystickAnimated::m_centerReference)
        .Field("m_touchArea", &UIJoystickAnimated::m_touchArea)
        .Field("m_image", &UIJoystickAnimated::m_image)
        .Field("m_extraImages", &UIJoystickAnimated::m_extraImages)
        .Field("m_stayVisibleAndResetPosition", &UIJoystickAnimated::m_stayVisibleAndResetPosition)
        .Field("m_backAnimDuration", &UIJoystickAnimated::m_backAnimDuration)
        .Field("m_sprites", &UIJoystickAnimated::m_sprites)
        .Field("m_spritesBackAnim", &UIJoystickAnimated::m_spritesBackAnim);
}

engine::RectTransform* UIJoystickAnimated::Base() const {
    if (auto* main = m_mainTransform.Get()) return main;
    return engine::RectTransform::Of(GetGameObject());
}

// When the stick stays visible, Hide never disables its graphics, so only the flag needs setting.
void UIJoystickAnimated::Show() {
    m_visible = true;
    if (m_stayVisibleAndResetPosition) return;
    if (auto* image = m_image.Get()) image->SetEnabled(true);
    if (auto* knob = m_stickRect.Get())
        if (auto* g = knob->GetGameObject().GetComponent<engine::Graphic>()) g->SetEnabled(true);
    for (auto& e : m_extraImages)
        if (auto* g = e.Get()) g->SetEnabled(true);
}

void UIJoystickAnimated::Hide() {
    m_visible = false;
    if (m_stayVisibleAndResetPosition) {
        engine::RectTransform* base = Base();
        if (!base) return;
        base->SetAnchoredPosition(m_initialPosition);
        // Home is stored as an anchored position but centre and knob are placed in world space, so
        // the base moves first and its resulting position is read back.
        Vec2 home = Position2D(base);
        SetPosition2D(m_centerReference.Get(), home);
        SetPosition2D(m_stickRect.Get(), home);
        m_velocity = Vec2(0);
        return;
    }
    if (auto* image = m_image.Get()) image->SetEnabled(false);
    if (auto* knob = m_stickRect.Get())
        if (auto* g = knob->GetGameObject().GetComponent<engine::Graphic>()) g->SetEnabled(false);
    for (auto& e : m_extraImages)
        if (auto* g = e.Get()) g->SetEnabled(false);
}

void UIJoystickAnimated::OnUpdate() {
    engine::RectTransform* base = Base();
    // Unlike UIJoystick, a stopped time scale freezes this stick where it is, with its timer and
    // JoystickDown unchanged.
    if (!base || engine::Time::TimeScale() == 0) return;
    if (!m_created) {
        m_radius = RadiusOf(*base, m_radiusScale);
        // Taken before the press handling below can move the base.
        m_initialPosition = base->AnchoredPosition();
        m_created = true;
    }
    m_backAnimTimer.UpdateUnscaled();
    engine::RectTransform* knob = m_stickRect.Get();
    engine::RectTransform* centre = m_centerReference.Get();

    m_touchPosition = engine::Input::PointerPosition();
    const engine::RectTransform* area = m_touchArea.Get();
    // Outside the touch area the pointer counts as up, so leaving it lets the stick go.
    bool inside = !area || area->ContainsScreenPoint(m_touchPosition);
    JoystickDown = engine::Input::GetPointer() && inside;
    if (engine::Input::GetPointerDown() && inside) {
        SetPosition2D(base, m_touchPosition);
        SetPosition2D(centre, m_touchPosition);
        SetPosition2D(knob, m_touchPosition);
        Show();
        // A new press cancels the wait left over from the previous release.
        m_backAnimTimer.Stop();
    }

    Vec2 c = Position2D(centre);
    Vec2 k;
    if (JoystickDown) {
        k = ClampKnob(c, m_touchPosition, m_radius);
        m_velocity = Vec2(0);
    } else {
        k = engine::SmoothDamp(Position2D(knob), c, m_velocity, m_smoothTime, kNoMaxSpeed,
                               engine::Time::UnscaledDeltaTime());
    }
    SetPosition2D(knob, k);

    // Distance as a share of the radius, measured after the knob has moved this frame.
    float m = m_radius > 0 ? glm::length(k - c) / m_radius : 0.0f;
    if (!JoystickDown) {
        // Starts the timer once, on the frame the knob crosses the threshold inwards: with radius
        // 100, going from 6 to 4 pixels is 0.06 to 0.04. Later frames begin below 0.05 and do not
        // restart it.
        if (m < kBackAnimStart && m < m_lastNormalizedDistance && m_lastNormalizedDistance >= kBackAnimStart)
            m_backAnimTimer.Start(m_backAnimDuration);
        bool home = glm::length(k - c) < m_minDistanceToReset;
        // Hiding waits for both the knob to arrive and the timer to stop running; m_visible keeps
        // it from repeating each frame. As m_visible starts true, a stick at rest is hidden on its
        // first update.
        if (home && m_visible && m_backAnimTimer.State() != TimerState::Running) Hide();
    }
    m_lastNormalizedDistance = m;
    SetFrame(m);

    // The image's right-hand axis points from the centre to the knob.
    if (auto* image = m_image.Get(); image && glm::length(k - c) > 0) {
        // A knob straight above the centre gives 90 degrees. With no offset there is no direction,
        // so the last angle stays.
        float degrees = glm::degrees(std::atan2(k.y - c.y, k.x - c.x));
        image->GetTransform().SetLocalEulerAngles(Vec3(0, 0, degrees));
    }
}

float UIJoystickAnimated::Horizontal() const {
    return StickAxes(Position2D(m_stickRect.Get()), Position2D(m_centerReference.Get()), m_radius).x;
}
float UIJoystickAnimated::Vertical() const {
    return StickAxes(Position2D(m_stickRect.Get()), Position2D(m_centerReference.Get()), m_radius).y;
}
float UIJoystickAnimated::HorizontalUnclamped() const {
    // m_touchPosition keeps following the pointer while it is up, so the flag has to be tested
    // here.
    if (!JoystickDown) return 0;
    return StickAxes(m_touchPosition, Position2D(m_centerReference.Get()), m_radius).x;
}
float UIJoystickAnimated::VerticalUnclamped() const {
    if (!JoystickDown) return 0;
    return StickAxes(m_touchPosition, Position2D(m_centerReference.Get()), m_radius).y;
}

}  // namespace kit

#pragma once
// Floating on-screen thumbsticks. A press moves the base (this object's rectangle, or m_mainTransform) under
// the finger; while held the knob follows the pointer within the radius, and once released it glides back to
// the centre, after which the base returns home. Both read the primary pointer straight from engine::Input
// each frame and ignore it while the time scale is 0. Positions are screen pixels (the overlay canvas's world
// space), so the radius is the base's height in pixels. Main thread only.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIElement.h"

namespace kit {

/// The knob's rule shared by both sticks: on the pointer within `radius` of `centre`, else on the radius
/// towards it. A radius of 0 or less keeps the knob on the centre.
engine::Vec2 ClampKnob(engine::Vec2 centre, engine::Vec2 pointer, float radius);
/// (knob - centre) / radius per axis; 0 for a radius of 0 or less.
engine::Vec2 StickAxes(engine::Vec2 knob, engine::Vec2 centre, float radius);

class UIJoystick : public UIElement {
  public:
    /// Radius as a fraction of the base's height.
    float m_radiusScale = 0.5f;
    /// Seconds the knob takes to glide back after a release.
    float m_smoothTime = 0.25f;
    /// Knob-to-centre distance in pixels below which the base goes home.
    float m_minDistanceToReset = 2.0f;
    /// How fast the base goes home (fraction per second); 0 jumps.
    float m_resetLerpSpeed = 0.0f;
    engine::Ref<engine::RectTransform> StickRect;
    engine::Ref<engine::RectTransform> CenterReference;

    static void Reflect(engine::TypeBuilder<UIJoystick>& t);

    /// Knob offset over the radius, -1..1; 0 before the first frame or while the pointer is up.
    float Horizontal() const;
    float Vertical() const;
    /// The same from the pointer instead of the knob, so beyond 1 outside the radius.
    float HorizontalUnclamped() const;
    float VerticalUnclamped() const;
    bool JoystickDown = false;

    /// Whether the first graphic below is enabled; setting enables or disables them all.
    bool Visible() const;
    void SetVisible(bool visible);
    /// Radius in pixels (taken on the first frame).
    float Radius() const { return m_radius; }

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Vec2 Axes(bool fromPointer) const;

    float m_radius = 0;
    engine::Vec2 m_defaultPosition{0};  // anchored position of the base, its home
    engine::Vec2 m_touchPosition{0};
    engine::Vec2 m_velocity{0};
    std::vector<engine::Ref<engine::Graphic>> m_graphics;
    bool m_created = false;
};

class UIJoystickAnimated : public UIElement {
  public:
    float m_radiusScale = 0.5f;
    float m_smoothTime = 0.25f;
    float m_minDistanceToReset = 2.0f;
    float m_resetLerpSpeed = 0.0f;
    /// The base; this object's rectangle when empty.
    engine::Ref<engine::RectTransform> m_mainTransform;
    engine::Ref<engine::RectTransform> m_stickRect;
    engine::Ref<engine::RectTransform> m_centerReference;
    /// Presses outside it are ignored; the whole screen when empty.
    engine::Ref<engine::RectTransform> m_touchArea;
    /// The stick image, turned to point along the stick.
    engine::Ref<engine::UiImage> m_image;
    std::vector<engine::Ref<engine::Graphic>> m_extraImages;
    /// Hiding moves the stick back to where it started instead of hiding its images.
    bool m_stayVisibleAndResetPosition = false;
    /// Seconds the stick stays visible once the knob is nearly home.
    float m_backAnimDuration = 0.5f;
    /// Frame lists for an animated stick; no frame is drawn from them yet.
    std::vector<engine::SpritePtr> m_sprites;
    std::vector<engine::SpritePtr> m_spritesBackAnim;

    static void Reflect(engine::TypeBuilder<UIJoystickAnimated>& t);

    /// Knob offset over the radius, also while the knob glides back.
    float Horizontal() const;
    float Vertical() const;
    /// From the pointer; 0 while the pointer is up.
    float HorizontalUnclamped() const;
    float VerticalUnclamped() const;
    bool JoystickDown = false;
    bool StickVisible() const { return m_visible; }
    const Timer& BackAnimTimer() const { return m_backAnimTimer; }

  protected:
    void OnUpdate() override;

  private:
    engine::RectTransform* Base() const;
    void Show();
    void Hide();
    void SetFrame(float normalizedDistance) {}

    float m_radius = 0;
    Timer m_backAnimTimer;
    float m_lastNormalizedDistance = 0;
    engine::Vec2 m_initialPosition{0};  // anchored position of the base on the first frame
    engine::Vec2 m_touchPosition{0};
    engine::Vec2 m_velocity{0};
    bool m_created = false;
    bool m_visible = true;
};

}  // namespace kit

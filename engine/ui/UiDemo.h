#pragma once
// Components of the ui-demo screen (`--scene ui-demo`): the intro that animates the panels in with tweens,
// and a punch on click. They show the toolkit working; nothing else uses them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;
class ScrollRect;
class Text;
class UiImage;
template <class T>
class TypeBuilder;

class UiDemoIntro final : public Component {
  public:
    /// Slide up and grow in, one after another.
    std::vector<Ref<RectTransform>> m_panels;
    Ref<UiImage> m_radial;
    Ref<Text> m_radialLabel;
    Ref<UiImage> m_bar;
    Ref<ScrollRect> m_scroll;
    Ref<Text> m_status;
    float m_fillTarget = 0.72f;
    static void Reflect(TypeBuilder<UiDemoIntro>& t);

    // Bound to the demo's controls in content.
    void SetSound(bool on);
    void SetMusic(bool on);
    /// Fills the meter to the next value of a fixed list.
    void Refill();
    /// Plays the intro again.
    void Replay();

  protected:
    void OnStart() override;

  private:
    void ShowStatus();
    void FillTo(float amount, float delay);
    std::vector<Vec2> m_targets;
    bool m_sound = true, m_music = false;
    int m_refills = 0;
};

/// Punches its object's scale when clicked.
class UiPunchOnClick final : public Component, public IPointerClickHandler {
  public:
    float m_strength = 0.12f;
    float m_duration = 0.3f;
    static void Reflect(TypeBuilder<UiPunchOnClick>& t);
    void OnPointerClick(PointerEventData& e) override;

  private:
    Tween m_punch;
};

}  // namespace engine

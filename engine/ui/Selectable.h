#pragma once
// Base of interactive controls: the interactable flag and a colour tint per state on a target graphic,
// faded over the colour block's duration in unscaled time. Subclasses override DoStateTransition to show
// states their own way.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;
template <class T>
class TypeBuilder;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Multiplies the state colour.
    float colorMultiplier = 1.0f;
    /// Seconds to fade from one state colour to the next.
    float fadeDuration = 0.1f;
    static void Reflect(TypeBuilder<ColorBlock>& t);
};

enum class SelectableTransition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    bool m_interactable = true;
    SelectableTransition m_transition = SelectableTransition::ColorTint;
    ColorBlock m_colors;
    /// Graphic the colours tint; the graphic on the same object when empty.
    Ref<Graphic> m_targetGraphic;
    static void Reflect(TypeBuilder<Selectable>& t);

    /// Its own flag and every CanvasGroup above allow interaction.
    bool IsInteractable() const;
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    SelectionState CurrentSelectionState() const { return m_state; }
    Graphic* TargetGraphic() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

  protected:
    /// Shows `state`; `instant` skips the fade. The default tints the target graphic.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void OnEnable() override;
    void OnDisable() override;
    /// Picks up interactable changes made through canvas groups.
    void OnLateUpdate() override;
    void EvaluateState(bool instant);
    bool IsPressed() const { return m_pressed; }

  private:
    SelectionState m_state = SelectionState::Normal;
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_stateShown = false;
};

}  // namespace engine

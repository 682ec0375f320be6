/*
 * Reduces pointer events and the interactable flag to one selection state and shows it as a tint.
 * The pointer handlers only record pressed and hovered flags, then call EvaluateState, which picks
 * the state and calls DoStateTransition when it differs from the one last shown. OnLateUpdate runs
 * the same evaluation, so changes that raise no event are still noticed. A subclass overriding
 * OnEnable or a pointer handler has to call the base version to keep this working.
 */
#include "engine/ui/Selectable.h"

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {

// The numbers must match the enumerators' values in the header.
ENGINE_REGISTER_ENUM(engine::SelectableTransition, {{"None", 0}, {"ColorTint", 1}});

void ColorBlock::Reflect(TypeBuilder<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("m_interactable", &Selectable::m_interactable)
        .Field("m_transition", &Selectable::m_transition)
        .Field("m_colors", &Selectable::m_colors)
        .Field("m_targetGraphic", &Selectable::m_targetGraphic);
}

bool Selectable::IsInteractable() const {
    return m_interactable && CanvasGroup::AllowsInteraction(GetGameObject());
}

void Selectable::SetInteractable(bool interactable) {
    if (m_interactable == interactable) return;
    m_interactable = interactable;
    // Without this, a control switched off mid-press and on again before the release would come
    // back as Pressed. The hover flag stays, since the pointer may still be over it.
    if (!interactable) m_pressed = false;
    EvaluateState(false);
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = m_targetGraphic.Get()) return g;
    return GetGameObject().GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    m_pressed = true;
    EvaluateState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared even when not interactable, so a release after the control was switched off still
    // counts.
    m_pressed = false;
    EvaluateState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded while disabled too, so the control highlights at once when it becomes interactable
    // under a resting pointer.
    m_hovered = true;
    EvaluateState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_hovered = false;
    EvaluateState(false);
}

void Selectable::OnEnable() {
    // Forgetting the shown state gets EvaluateState past its early return, so the colour is
    // applied even if the state is unchanged.
    m_stateShown = false;
    EvaluateState(true);
}

void Selectable::OnDisable() {
    m_pressed = false;
    m_hovered = false;
    // Leave the graphic untinted, as if no selectable drove it.
    if (m_transition == SelectableTransition::ColorTint)
        if (Graphic* g = TargetGraphic()) g->SetTint(Color::White());
    m_stateShown = false;
}

void Selectable::OnLateUpdate() {
    EvaluateState(false);
}

void Selectable::EvaluateState(bool instant) {
    SelectionState state = SelectionState::Normal;
    // The order is the priority: a pressed and hovered control shows Pressed, then Highlighted
    // once released. Selected is never chosen here.
    if (!IsInteractable())
        state = SelectionState::Disabled;
    else if (m_pressed)
        state = SelectionState::Pressed;
    else if (m_hovered)
        state = SelectionState::Highlighted;
    // Stops the call made on each late update from restarting the fade.
    if (m_stateShown && state == m_state) return;
    m_state = state;
    m_stateShown = true;
    DoStateTransition(state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (m_transition != SelectableTransition::ColorTint) return;
    Graphic* g = TargetGraphic();
    if (!g) return;
    Color c;
    switch (state) {
        case SelectionState::Normal:
            c = m_colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = m_colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = m_colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = m_colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = m_colors.disabledColor;
            break;
    }
    float k = m_colors.colorMultiplier;
    // Alpha is scaled too: disabled alpha 0.5 with a multiplier of 2 gives 1.0.
    c = Color(c.r * k, c.g * k, c.b * k, c.a * k);
    g->CrossFadeColor(c, instant ? 0.0f : m_colors.fadeDuration, true, true);
}

}  // namespace engine

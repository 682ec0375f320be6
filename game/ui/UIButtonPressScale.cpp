/*
 * Tweens the object's scale down on press and back to 1 on release, first killing its running
 * tweens so that two never compete for the scale.
 */
#include "game/ui/UIButtonPressScale.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UIButtonPressScale);

void UIButtonPressScale::OnPointerDown(engine::PointerEventData&) {
    auto* button = GetComponent<engine::Button>();
    if (button && !button->IsInteractable()) return;
    engine::Tweens::Kill(GetGameObject());
    engine::TweenScale(GetGameObject(), m_pressedScale, m_duration)
        .SetEase(engine::Ease::OutQuad)
        .SetUpdate(true);
}

void UIButtonPressScale::OnPointerUp(engine::PointerEventData&) {
    engine::Tweens::Kill(GetGameObject());
    // By default 0.08 * 2.5 = 0.2 s; OutBack overshoots 1 before settling.
    engine::TweenScale(GetGameObject(), 1.0f, m_duration * 2.5f)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true);
}

void UIButtonPressScale::OnDisable() {
    // A disable in mid-press must not leave the object shrunk.
    engine::Tweens::Kill(GetGameObject());
    GetTransform().SetLocalScale({1, 1, 1});
}

}  // namespace game

/*
 * Goes from world space to screen space and back onto the element's own rectangle, then sets the
 * position. Whenever a step has nothing to work with, the element stays where it was.
 */
#include "kit/ui/UISpaceConverter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UISpaceConverter);

void UISpaceConverter::OnStart() {
    m_rectTransform.Reset(engine::RectTransform::Of(GetGameObject()));
}

void UISpaceConverter::OnLateUpdate() {
    const engine::GameObject* target = m_target.Get();
    engine::RectTransform* rect = m_rectTransform.Get();
    if (!target || !rect) return;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        engine::LogWarning("UISpaceConverter on \"{0}\": no main camera to project through",
                           GetGameObject().Name());
        return;
    }
    engine::Vec3 screen = camera->WorldToScreenPoint(target->GetTransform().Position());
    // Behind the camera the projection mirrors: the element stays where it was.
    if (screen.z < 0) return;
    engine::Vec3 world;
    if (!rect->ScreenPointToWorld({screen.x, screen.y}, world)) return;
    // An assigned canvas wins over the element's own. The scale turns canvas units into world
    // units: an offset of 10 at scale 1.5 shifts by 15, and without a canvas the offset applies
    // unscaled.
    engine::Canvas* canvas = m_canvas.Get() ? m_canvas.Get() : rect->GetCanvas();
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    GetTransform().SetPosition(
        {world.x + m_offsetToTarget.x * scale, world.y + m_offsetToTarget.y * scale, 0.0f});
}

}  // namespace kit

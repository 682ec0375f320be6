#include "game/ui/UIFakeDrawingArea.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UIFakeDrawingArea);

void UIFakeDrawingArea::OnCreate() {
    m_transform.Reset(engine::RectTransform::Of(GetGameObject()));
}

void UIFakeDrawingArea::OnUpdate() {
    engine::GameObject* target = m_point.Get();
    engine::Transform* point = target ? &target->GetTransform() : nullptr;
    engine::RectTransform* area = m_transform.Get();
    if (!point || !area || !engine::Input::GetPointer()) return;
    // The overlay canvas's world space is screen pixels, so the drawn bounds are the world bounds.
    engine::Rect r = area->ScreenRect();
    engine::Vec2 p = glm::clamp(engine::Input::PointerPosition(), engine::Vec2(r.x, r.y),
                                engine::Vec2(r.x + r.width, r.y + r.height));
    point->SetPosition(engine::Vec3(p, point->Position().z));
}

}  // namespace game

#include "kit/ui/UIFitInside.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIFitInside);

float UIFitInside::FitScale(engine::Vec2 design, engine::Vec2 available, float maxScale) {
    if (design.x <= 0 || design.y <= 0) return 1;
    float s = std::min(available.x / design.x, available.y / design.y);
    return std::clamp(s, 0.0f, maxScale);
}

void UIFitInside::Apply() {
    engine::Transform* parent = GetGameObject().GetTransform().Parent();
    auto* rect = parent ? parent->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    engine::Rect r = rect->GetRect();
    float s = FitScale(m_designSize, {r.width, r.height}, m_maxScale);
    GetGameObject().GetTransform().SetLocalScale(engine::Vec3(s, s, 1));
}

}  // namespace kit

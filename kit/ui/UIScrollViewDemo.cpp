#include "kit/ui/UIScrollViewDemo.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "kit/ui/UIScrollView.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIScrollViewDemo);

void UIScrollViewDemo::OnStart() {
    UIScrollView* view =
        m_scrollView ? m_scrollView.Get() : GetGameObject().GetComponentInChildren<UIScrollView>();
    if (!view) return;
    for (int i = 0; i < m_count; ++i) {
        engine::GameObject* card = view->AddElement();
        if (!card) return;
        if (auto* label = card->GetComponentInChildren<engine::Text>(true))
            label->SetText("Skin " + std::to_string(i + 1));
    }
    view->SetTargetPositionByIndex(m_startIndex, 0, true);
}

}  // namespace kit

/*
 * Adds the cards on start, labels each from one localized format string, and then asks the view to
 * animate to the starting column.
 */
#include "kit/ui/UIScrollViewDemo.h"

#include <string>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/ui/UIScrollView.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIScrollViewDemo);

void UIScrollViewDemo::OnStart() {
    UIScrollView* view =
        m_scrollView ? m_scrollView.Get() : GetGameObject().GetComponentInChildren<UIScrollView>();
    if (!view) return;
    const std::string format = LocalizationSystem::GetString("demo_skin_number");
    for (int i = 0; i < m_count; ++i) {
        engine::GameObject* card = view->AddElement();
        // AddElement returns null without a template or content; later calls would fare no better,
        // so the animation is skipped too.
        if (!card) return;
        if (auto* label = card->GetComponentInChildren<engine::Text>(true))
            label->SetText(engine::Format(format, i + 1));
    }
    view->SetTargetPositionByIndex(m_startIndex, 0, true);
}

}  // namespace kit

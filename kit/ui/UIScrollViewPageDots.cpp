/*
 * Draws a centred row of dots, one per element of a scroll view, and marks the one for the centred
 * column. The count is polled every frame, while the highlight follows the view's signal. Rebuild
 * joins the two by highlighting again once new dots exist.
 */
#include "kit/ui/UIScrollViewPageDots.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIScrollViewPageDots);

void UIScrollViewPageDots::Reflect(engine::TypeBuilder<UIScrollViewPageDots>& t) {
    t.Field("m_scrollView", &UIScrollViewPageDots::m_scrollView)
        .Field("m_dotSprite", &UIScrollViewPageDots::m_dotSprite)
        .Field("m_dotSize", &UIScrollViewPageDots::m_dotSize)
        .Field("m_activeDotSize", &UIScrollViewPageDots::m_activeDotSize)
        .Field("m_spacing", &UIScrollViewPageDots::m_spacing)
        .Field("m_activeColor", &UIScrollViewPageDots::m_activeColor)
        .Field("m_inactiveColor", &UIScrollViewPageDots::m_inactiveColor);
}

void UIScrollViewPageDots::OnStart() {
    if (UIScrollView* view = m_scrollView.Get())
        m_connection = view->OnElementAtHorizontalCenterChangedEvent.Connect([this] { Highlight(); });
}

// Polling catches added and removed elements, for which the view has no signal; a missing view
// counts as zero and clears the dots.
void UIScrollViewPageDots::OnUpdate() {
    UIScrollView* view = m_scrollView.Get();
    int count = view ? view->NumElements() : 0;
    if (count != NumDots()) Rebuild(count);
}

void UIScrollViewPageDots::Rebuild(int count) {
    for (auto& dot : m_dots)
        if (auto* go = dot.Get()) engine::Destroy(*go);
    m_dots.clear();
    // The larger of the two dot sizes sets the pitch, so the dots keep their places when the
    // active one changes size.
    const float pitch = std::max(m_dotSize, m_activeDotSize) + m_spacing;
    // Five dots at pitch 30 start at x = -60 and end at 60.
    const float start = -0.5f * pitch * static_cast<float>(std::max(count - 1, 0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& go = engine::GameObject::Create("Dot", GetTransform());
        auto& rt = go.AddComponent<engine::RectTransform>();
        rt.SetSizeDelta({m_dotSize, m_dotSize});
        rt.SetAnchoredPosition({start + pitch * static_cast<float>(i), 0});
        auto& image = go.AddComponent<engine::UiImage>();
        image.SetSprite(m_dotSprite);
        image.SetRaycastTarget(false);
        m_dots.emplace_back(&go);
    }
    m_active = -1;
    Highlight();
}

void UIScrollViewPageDots::Highlight() {
    UIScrollView* view = m_scrollView.Get();
    if (!view || m_dots.empty()) {
        m_active = -1;
        return;
    }
    // The view's index is not limited to the element count, so index 9 with 5 dots marks dot 4.
    m_active = std::clamp(view->ElementIndexHorizontalCenter(), 0, NumDots() - 1);
    for (int i = 0; i < NumDots(); ++i) {
        engine::GameObject* go = m_dots[i].Get();
        if (!go) continue;
        bool active = i == m_active;
        if (auto* rt = engine::RectTransform::Of(*go))
            rt->SetSizeDelta(active ? engine::Vec2{m_activeDotSize, m_activeDotSize}
                                    : engine::Vec2{m_dotSize, m_dotSize});
        if (auto* image = go->GetComponent<engine::UiImage>())
            image->SetColor(active ? m_activeColor : m_inactiveColor);
    }
}

}  // namespace kit

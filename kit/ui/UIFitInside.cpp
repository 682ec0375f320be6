/*
 * Fits a block into its parent by scaling it evenly, and switches some children between two sets
 * of positions, depending on which arrangement allows the larger scale. The scale is written
 * whenever there is a parent rectangle, the positions only when the choice changes.
 */
#include "kit/ui/UIFitInside.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIFitInside);

float UIFitInside::FitScale(engine::Vec2 design, engine::Vec2 available, float maxScale) {
    if (design.x <= 0 || design.y <= 0) return 1;
    // The tighter side decides: 1000 x 1900 in 1920 x 1080 gives min(1.92, 0.57) = 0.57.
    float s = std::min(available.x / design.x, available.y / design.y);
    return std::clamp(s, 0.0f, maxScale);
}

void UIFitInside::Apply() {
    engine::Transform* parent = GetGameObject().GetTransform().Parent();
    auto* rect = parent ? parent->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    engine::Rect r = rect->GetRect();
    const engine::Vec2 available{r.width, r.height};
    float s = FitScale(m_designSize, available, m_maxScale);
    bool wide = false;
    if (m_wideDesignSize.x > 0 && m_wideDesignSize.y > 0) {
        float ws = FitScale(m_wideDesignSize, available, m_maxScale);
        // A tie keeps the arrangement in use: a block capped at its largest scale does not flip.
        wide = ws > s || (ws == s && m_wide);
        if (wide) s = ws;
    }
    GetGameObject().GetTransform().SetLocalScale(engine::Vec3(s, s, 1));
    if (wide == m_wide) return;
    m_wide = wide;
    // The block starts out tall, so the first change is always to wide and the children have not
    // been moved from here yet. Missing children get a zero entry to keep the indices matched.
    if (m_tallPositions.empty())
        for (const auto& moved : m_wideMoved)
            m_tallPositions.push_back(moved ? moved->m_anchoredPosition : engine::Vec2(0));
    for (size_t i = 0; i < m_wideMoved.size(); ++i) {
        engine::RectTransform* moved = m_wideMoved[i].Get();
        if (!moved) continue;
        if (wide && i < m_widePositions.size())
            moved->SetAnchoredPosition(m_widePositions[i]);
        else if (!wide && i < m_tallPositions.size())
            moved->SetAnchoredPosition(m_tallPositions[i]);
    }
}

}  // namespace kit

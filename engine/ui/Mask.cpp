/*
 * Registers the mask and canvas-group components with their content fields, and answers whether
 * canvas groups let an object be interacted with or hit by raycasts. Both questions run the same
 * walk from the object up through its ancestors and differ only in the flag they test.
 */
#include "engine/ui/Mask.h"

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Mask);
ENGINE_REGISTER_COMPONENT(engine::CanvasGroup);

void Mask::Reflect(TypeBuilder<Mask>& t) {
    t.Field("m_showMaskGraphic", &Mask::m_showMaskGraphic);
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("m_alpha", &CanvasGroup::m_alpha)
        .Field("m_interactable", &CanvasGroup::m_interactable)
        .Field("m_blocksRaycasts", &CanvasGroup::m_blocksRaycasts)
        .Field("m_ignoreParentGroups", &CanvasGroup::m_ignoreParentGroups);
}

namespace {
// True when no enabled group on the way up refuses, so an object without groups is allowed.
template <class F>
bool AllGroups(const GameObject& object, F&& allows) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const GameObject& go = t->GetGameObject();
        for (auto& c : go.Components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->Enabled() || group->IsDestroyRequested()) continue;
            if (!allows(*group)) return false;
            // Tested after the group's own flag: ignoring the parents does not lift this group's
            // refusal.
            if (group->m_ignoreParentGroups) return true;
        }
    }
    return true;
}
}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    return AllGroups(object, [](const CanvasGroup& g) { return g.m_interactable; });
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    return AllGroups(object, [](const CanvasGroup& g) { return g.m_blocksRaycasts; });
}

}  // namespace engine

/*
 * Stores the bookkeeping that an element is opened with, switches input for its buttons and ends
 * it either by destroying or by deactivating its object.
 */
#include "kit/ui/UIElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIElement);
ENGINE_REGISTER_COMPONENT(kit::UIEmptyElement);
ENGINE_REGISTER_ENUM(kit::UILifeTime, {{"Permanent", 0}, {"CurrentScene", 1}});

void UIElement::Construct(const std::string& name, UILifeTime lifeTime, int layer) {
    Interactable = true;
    Removed = false;
    HasDisabledOthers = false;
    GetGameObject().SetName(name);
    LifeTime = lifeTime;
    Layer = layer;
}

void UIElement::SetInteractable(bool interactable) {
    for (engine::Button* b : GetGameObject().GetComponentsInChildren<engine::Button>(true))
        b->SetInteractable(interactable);
    // Kept apart from the buttons, so an element without any still reports the state last asked
    // for.
    Interactable = interactable;
}

void UIElement::StartClose(FinalAction finalAction) {
    if (finalAction == FinalAction::DestroySelf)
        engine::Destroy(GetGameObject());
    else if (finalAction == FinalAction::DisableSelf)
        GetGameObject().SetActive(false);
}

}  // namespace kit

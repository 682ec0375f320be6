/*
 * Looks for an engine::SafeArea on the same object at creation and adds one if absent.
 */
#include "kit/ui/UISafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UISafeArea);

void UISafeArea::OnCreate() {
    if (!GetGameObject().GetComponent<engine::SafeArea>()) GetGameObject().AddComponent<engine::SafeArea>();
}

}  // namespace kit

/*
 * Opens the shop window through the UI manager, after checking that the manager and the skin
 * system exist, and returns null with a log line when a step fails.
 */
#include "game/skins/SkinShop.h"

#include "engine/core/Log.h"
#include "kit/skins/SkinSystem.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIManager.h"

namespace game {

kit::UISkinUnlock* OpenSkinShop() {
    kit::UIManager* manager = kit::UIManager::InstanceBase();
    // Checked before any window is activated, so a failure here leaves the UI as it was.
    if (!manager || !kit::SkinSystem::Instance()) {
        engine::LogError("The skin shop needs a UI manager and a skin system");
        return nullptr;
    }
    const kit::UIManager::TemplateRef shop{kSkinShopTemplate};
    auto* window = manager->ActivateUniqueUIElementAs<kit::UISkinUnlock>(
        shop, kit::UILifeTime::Permanent, false, kit::LayerValue(kit::UILayer::PopupWindow));
    if (!window) {
        engine::LogError("Skin shop template \"{0}\" has no UISkinUnlock", kSkinShopTemplate);
        return nullptr;
    }
    window->Enable();
    return window;
}

}  // namespace game

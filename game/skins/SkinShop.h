#pragma once
// Opening the skin shop and the two skin offers from anywhere in the game.
#include "kit/skins/UISkinUnlock.h"

namespace game {

inline constexpr const char* kSkinShopTemplate = "ui/windows/skin_shop";

/// Opens (or re-opens) the skin shop over everything else on the popup layer, the call the HUD's shop
/// button makes. Null, with a log line, without a UI manager, a skin system or the template.
kit::UISkinUnlock* OpenSkinShop();

}  // namespace game

#pragma once
// What the local advertising network draws: the full-screen test advertisement (title, countdown, a close
// button once it may be closed) and the banner strip. Positions are drawable pixels, origin bottom-left.
// The same rectangles serve drawing and tapping, so what the player sees is what the tap hits.
#include "engine/math/Math.h"
#include "engine/render/Draw2D.h"
#include "engine/services/LocalAdNetwork.h"

namespace engine {
class Font;
}

namespace engine::services {

/// The close button of the test advertisement: a square in the top-right corner.
Rect AdCloseButtonRect(IVec2 screen);
/// The banner strip across the full width, at the bottom or the top.
Rect AdBannerRect(IVec2 screen, BannerPosition position);

/// Adds the network's current advertisement and banner to `out`; nothing when neither is up. Without a
/// font the shapes are drawn without their texts.
void BuildAdOverlay(const LocalAdNetwork& network, IVec2 screen, Font* font, DrawList2D& out);

}  // namespace engine::services

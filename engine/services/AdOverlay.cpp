/*
 * Draws the local network's test advertisements as plain rectangles and labels in a DrawList2D.
 * BuildAdOverlay asks the network for its banner view and its full-screen view and passes each one
 * that exists to its own drawing function. Nothing is kept between calls, so the picture follows
 * the network's state at that moment. Sizes derive from the screen, with y growing upwards, and
 * the two public rectangle functions are the single source for the close button and banner areas.
 */
#include "engine/services/AdOverlay.h"

#include <algorithm>
#include <string>

#include "engine/render/Text.h"

namespace engine::services {

namespace {

constexpr Color kBackdrop{0.07f, 0.08f, 0.12f, 1.0f};
constexpr Color kPanel{0.16f, 0.20f, 0.32f, 1.0f};
constexpr Color kAccent{0.98f, 0.77f, 0.18f, 1.0f};
constexpr Color kText{0.95f, 0.96f, 1.0f, 1.0f};
constexpr Color kDim{0.65f, 0.70f, 0.80f, 1.0f};
constexpr Color kBannerPanel{0.18f, 0.45f, 0.85f, 1.0f};

// The shorter side of the screen, so that sizes match in portrait and landscape: 1920x1080 and
// 1080x1920 both give 1080. The floor of 1 keeps it positive for an empty window.
float Unit(IVec2 screen) {
    return static_cast<float>(std::max(1, std::min(screen.x, screen.y)));
}

// Lays the text out on one line inside a box of the given size, then places that layout at the
// box's corner. A missing font or an empty text draws nothing, which callers rely on.
void Label(DrawList2D& out, Font* font, const std::string& text, const Rect& box, float size,
           const Color& color, TextAnchor anchor = TextAnchor::MiddleCenter) {
    if (!font || text.empty()) return;
    TextSettings s;
    s.fontSize = size;
    s.alignment = anchor;
    s.boxSize = {box.width, box.height};
    s.wrap = false;
    TextLayout layout = font->Layout(text, s);
    out.AddText(layout, font->Atlas(), {box.x, box.y}, color);
}

void Fullscreen(const LocalAdNetwork::FullscreenView& v, IVec2 screen, Font* font, DrawList2D& out) {
    const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y), u = Unit(screen);
    out.AddRect({0, 0, w, h}, kBackdrop);

    // A card in the middle, as an advertisement's creative would sit.
    Rect card{w * 0.5f - u * 0.55f, h * 0.5f - u * 0.3f, u * 1.1f, u * 0.6f};
    // Narrow screens need both clamps together. At 1080x1920 the card would start at -54 and be
    // 1188 wide; it becomes 54 and 972, which leaves equal margins of 5%. At 1920x1080 neither
    // takes effect.
    card.x = std::max(card.x, w * 0.05f);
    card.width = std::min(card.width, w * 0.9f);
    out.AddRect(card, kPanel);
    out.AddRect({card.x, card.yMax() - u * 0.012f, card.width, u * 0.012f}, kAccent);

    const bool rewarded = v.format == AdFormat::Rewarded;
    Label(out, font, "Test advertisement",
          {card.x, card.y + card.height * 0.55f, card.width, card.height * 0.3f}, u * 0.075f, kText);
    Label(out, font, rewarded ? "Rewarded video" : "Interstitial",
          {card.x, card.y + card.height * 0.38f, card.width, card.height * 0.15f}, u * 0.04f, kDim);

    std::string status;
    // The order matters: a rewarded advertisement is settled before the close button is
    // considered, so it goes on showing its countdown even if it can already be skipped. An
    // interstitial with neither a button nor a positive countdown leaves the status empty, and
    // Label skips it.
    if (!v.displayed)
        status = "Loading...";
    else if (rewarded && v.rewardGranted)
        status = "Reward granted";
    else if (rewarded)
        status = "Reward in " + std::to_string(v.countdown);
    else if (!v.closeButtonVisible && v.countdown > 0)
        status = "Close in " + std::to_string(v.countdown);
    else if (v.closeButtonVisible)
        status = "Thanks for watching";
    Label(out, font, status, {card.x, card.y + card.height * 0.1f, card.width, card.height * 0.22f},
          u * 0.06f, kAccent);

    if (v.closeButtonVisible) {
        Rect b = AdCloseButtonRect(screen);
        out.AddRect(b, kText);
        // Insetting by 3 pixels leaves the rectangle beneath visible as a frame.
        Rect inner{b.x + 3, b.y + 3, b.width - 6, b.height - 6};
        out.AddRect(inner, kPanel);
        Label(out, font, "X", inner, b.height * 0.6f, kText);
    }
}

void BannerStrip(const LocalAdNetwork::BannerView& b, IVec2 screen, Font* font, DrawList2D& out) {
    Rect strip = AdBannerRect(screen, b.position);
    out.AddRect(strip, b.background);
    // The creative is the classic 320x50 shape, as large as the strip allows.
    float ch = strip.height * 0.84f;
    // 320 / 50 is 6.4. A 1080x1920 screen has a strip 120 high, so the creative is 100.8 high and
    // 645.12 wide. On a very narrow strip the 96% limit cuts the width alone.
    float cw = std::min(strip.width * 0.96f, ch * 6.4f);
    Rect creative{strip.x + (strip.width - cw) * 0.5f, strip.y + (strip.height - ch) * 0.5f, cw, ch};
    out.AddRect(creative, kBannerPanel);
    Label(out, font, "Test banner", creative, ch * 0.45f, kText);
}

}  // namespace

// The side is 9% of the shorter screen side but at least 40 pixels, so it can still be tapped on
// small screens: 1080 gives 97.2, while 320 would give 28.8 and gets 40.
Rect AdCloseButtonRect(IVec2 screen) {
    const float u = Unit(screen), side = std::max(40.0f, u * 0.09f), margin = u * 0.03f;
    return {static_cast<float>(screen.x) - margin - side, static_cast<float>(screen.y) - margin - side, side,
            side};
}

Rect AdBannerRect(IVec2 screen, BannerPosition position) {
    const float height = std::clamp(static_cast<float>(screen.y) * 0.08f, 50.0f, 120.0f);
    const float y = position == BannerPosition::BottomCenter ? 0.0f : static_cast<float>(screen.y) - height;
    return {0, y, static_cast<float>(screen.x), height};
}

void BuildAdOverlay(const LocalAdNetwork& network, IVec2 screen, Font* font, DrawList2D& out) {
    // The banner sits under a full-screen advertisement, as the platform's own views would.
    if (auto banner = network.VisibleBanner()) BannerStrip(*banner, screen, font, out);
    if (auto view = network.Fullscreen()) Fullscreen(*view, screen, font, out);
}

}  // namespace engine::services

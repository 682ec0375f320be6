#pragma once
// How the local advertising network behaves: its delays, its fill rate and the failures it can be told to
// produce, so that every error path of the game can be seen. Read from ads.json in the data folder (or the
// file given on the command line) and from a short list of mode names.
//
//   { "init_delay": 1, "load_delay": 1, "fill_rate": 0.8, "load_fail": false, "show_fail": false,
//     "init_never": false, "never_close": false, "consent": "applies" }
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Json.h"
#include "engine/services/AdSdk.h"

namespace engine::services {

struct AdNetworkSettings {
    double initDelay = 1.0;  ///< seconds from Initialize to the initialised callback
    bool initNever = false;  ///< the initialised callback never comes
    ConsentDialogState consent = ConsentDialogState::DoesNotApply;
    std::string countryCode = "ZZ";
    double loadDelay = 1.0;          ///< seconds from a load request to its callback
    float fillRate = 1.0f;           ///< chance in [0, 1] that a load is filled; the rest fail with NoFill
    bool loadFail = false;           ///< every load fails with NetworkError
    double showDelay = 0.25;         ///< seconds from a show request to the displayed callback
    bool showFail = false;           ///< every display fails; the advertisement stays loaded
    bool neverClose = false;         ///< the close button never appears
    double closeButtonDelay = 3.0;   ///< seconds on screen before the close button appears
    double rewardedDuration = 5.0;   ///< seconds a rewarded advertisement must run to grant its reward
    bool rewardedSkippable = false;  ///< its close button comes after closeButtonDelay, forfeiting the reward
    int rewardAmount = 1;
    std::string rewardLabel = "coins";
    double autoClose = 0;  ///< > 0: closes by itself after this many seconds on screen (scripted runs)
    double bannerDelay = 0.5;
    bool bannerFail = false;
    double bannerRetry = 10.0;  ///< seconds before a failed banner loads again
    uint32_t seed = 1;          ///< fill decisions are repeatable for a given seed
};

/// Fills `out` from a JSON object. Unknown keys and bad values are reported in `errors` (one line each,
/// naming the key) and leave the default in place. False when `json` is not an object.
bool ParseAdNetworkSettings(const Json& json, AdNetworkSettings& out, std::vector<std::string>& errors);

/// Reads a settings file. A missing file gives the defaults, logged only when `mustExist` (a file named on
/// the command line); a broken file or bad values are logged and the defaults stand in.
AdNetworkSettings LoadAdNetworkSettings(const std::filesystem::path& file, bool mustExist);

/// Applies comma-separated mode names: "load_fail", "show_fail", "init_never", "never_close", "no_fill",
/// "consent", "auto_close", "banner_fail". False (with the bad name in `error`) for an unknown name; earlier
/// names stay.
bool ApplyAdNetworkModes(std::string_view modes, AdNetworkSettings& settings, std::string& error);

}  // namespace engine::services

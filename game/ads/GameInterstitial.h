#pragma once
// The interstitial at a level's start: shown at once when the pacing allows it and the slot is loaded,
// otherwise not at all (the chance is not kept for later). One watcher for the whole process.
//
//   game::GameInterstitial::Create();                                  // once, when the UI starts
//   game::GameInterstitial::ShowNowOrNever("inter_level_start");       // each time a level has loaded
#include <string>

#include "kit/ads/AdWatcher.h"

namespace game {

class GameInterstitial {
  public:
    static constexpr int32_t kInterstitialSlot = 0;

    /// Creates the watcher; a second call keeps the first one.
    static void Create();
    static void ShowNowOrNever(const std::string& placementName);
    /// Forgets the watcher (tests, shutdown).
    static void Destroy();
    static bool IsCreated();
    static const std::string& PlacementName();
};

}  // namespace game

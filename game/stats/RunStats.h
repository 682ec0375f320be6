#pragma once
// Counters for the run summary (--summary): what was cut and killed, and every level played.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct LevelRecord {
    int index = 0;
    std::string result;  // "won" or "lost"
    /// Why: "path_end", "kill_target", "bosses", "skipped" for a win; "health" or
    /// "kill_target_missed" (the path ended short of the kill target) for a loss.
    std::string reason;
    int64_t frames = 0;      ///< frames from the level's first frame to its result
    float progress = 0;      ///< the player's share of the path ridden, 0 without a player
    float timeScaleMin = 1;  ///< the lowest time scale seen while the level ran
    int kills = 0;           ///< enemies killed in the level
    int coins = 0;           ///< the level's coins when it ended, its win reward included
    int keys = 0;            ///< keys picked up in the level
    int funnel = 0;          ///< the funnel played (premium levels too: the one they return to)
    bool premium = false;
    int hitsTaken = 0;  ///< hits the player took
    /// Seconds on the engine's unscaled clock from the level's first frame to its result: what the player
    /// sits through, slow motion included, whatever the machine's speed.
    double durationS = 0;
};

struct RunStats {
    int cuts = 0;      ///< objects cut in two
    int kills = 0;     ///< enemies killed
    int ropesCut = 0;  ///< ropes cut, each dropping its load
    std::vector<LevelRecord> levels;
    /// Template names of the windows opened, in order (a window opened again is listed again).
    std::vector<std::string> windows;
    /// Frame and engine-clock seconds at which the first level was built; -1 before.
    int64_t firstLevelFrame = -1;
    double firstLevelSeconds = -1;

    static RunStats& Get() {
        static RunStats s;
        return s;
    }
};

}  // namespace game

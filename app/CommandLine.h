#pragma once
// The executable's command line. ParseCommandLine is pure: no output, no file access, no exit, so tests
// and fuzzers can call it with anything. Checks that need the file system (does the folder exist, can the
// replay be read) belong to the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// What the run starts: the game (boot scene) or the slicing practice.
enum class StartMode { Game, Practice };

/// A set of level indices from the command line: "all", or a comma list "0,3,7" kept in its order.
struct LevelSet {
    bool chosen = false;
    bool all = false;
    /// --level N: play starts there and goes on as usual, instead of playing the set alone.
    bool startOnly = false;
    std::vector<int> indices;
};

struct Options {
    bool headless = false;
    bool offscreen = false;
    /// Whether cameras draw the world. main() turns it off for --headless, where nobody sees it; a program
    /// that sets up a headless game itself (a benchmark) keeps paying for the draw.
    bool drawCameras = true;
    int64_t frames = -1;
    std::string contentDir;
    std::string dataDir;
    bool checkContent = false;
    std::string screenshot;
    int width = 1280, height = 720;
    std::string scene;
    std::string record;
    std::string replay;
    std::string summary;
    std::string adsSettings;
    std::string remoteConfig;
    std::string adsModes;
    bool offline = false;
    /// --language: "en" or "de"; empty means the system's language.
    std::string language;
    /// --dev: developer shortcuts act (a development run).
    bool dev = false;
    /// --mode; the practice starts in its own scene.
    StartMode mode = StartMode::Game;
    /// --seed; when absent the run picks one (see ChooseSeed).
    std::optional<uint64_t> seed;
    /// --autoplay: the bot plays through the pointer.
    bool autoplay = false;
    /// --funnel: the level list to play instead of the one the remote variables choose.
    std::optional<int> funnel;
    /// --level N (one index) or --levels SET: where play starts, or the levels played one after another.
    LevelSet levels;
    /// --premium N or SET: premium levels instead of the funnel's.
    LevelSet premium;
};

/// Smallest and largest side accepted by --size, in pixels.
inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 16384;

struct ParsedCommandLine {
    enum class Action { Run, Help, Error };
    Action action = Action::Run;
    Options options;
    /// One line without the usage, for Action::Error: "--frames needs ...".
    std::string error;
};

/// Parses argv[1..argc). Never throws; argv entries must be valid C strings.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
const char* Usage();

/// The seed of a run: --seed, else the one a replay was recorded with, else a fixed one for headless and
/// offscreen runs (so they repeat), else one from the clock.
uint64_t ChooseSeed(const Options& options, std::optional<uint64_t> replaySeed, uint64_t clockSeed);
inline constexpr uint64_t kFixedSeed = 1;

}  // namespace app

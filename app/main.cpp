// The game's executable: command line, content roots, back ends, then the boot scene (or --scene, or the
// practice's scene for --mode practice).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/CommandLine.h"
#include "app/Modules.h"
#include "app/Process.h"
#include "engine/audio/Audio.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Preferences.h"
#include "game/Product.h"
#include "game/level/LevelCheck.h"
#include "game/practice/PracticeMode.h"
#include "kit/dev/DevelopmentRun.h"
#include "kit/locale/LocalizationSystem.h"

namespace fs = std::filesystem;

static std::vector<fs::path> ContentRoots(const app::Options& o) {
    std::vector<fs::path> roots;
    roots.push_back(o.contentDir.empty() ? fs::path(SLICEWAY_CONTENT_DIR) : fs::path(o.contentDir));
    // Generated content (synthesised sounds) comes from the build; a custom content folder may carry its own.
    roots.push_back(fs::path(SLICEWAY_GENERATED_CONTENT_DIR));
    return roots;
}

namespace {

constexpr int kBadArguments = 2;

int BadArgument(const std::string& why) {
    std::fprintf(stderr, "sliceway: %s\n", why.c_str());
    return kBadArguments;
}

// The checks of the command line that need the file system.
int CheckPaths(const app::Options& o) {
    std::error_code ec;
    if (!o.contentDir.empty() && !fs::is_directory(o.contentDir, ec))
        return BadArgument(engine::Format("--content {0}: no such folder", o.contentDir));
    if (!o.dataDir.empty() && fs::exists(o.dataDir, ec) && !fs::is_directory(o.dataDir, ec))
        return BadArgument(engine::Format("--data {0}: not a folder", o.dataDir));
    if (!o.replay.empty() && !fs::is_regular_file(o.replay, ec))
        return BadArgument(engine::Format("--replay {0}: no such file", o.replay));
    if (!o.adsSettings.empty() && !fs::is_regular_file(o.adsSettings, ec))
        return BadArgument(engine::Format("--ads {0}: no such file", o.adsSettings));
    // A folder holding remote_config.json is allowed too.
    if (!o.remoteConfig.empty() && !fs::exists(o.remoteConfig, ec))
        return BadArgument(engine::Format("--remote-config {0}: no such file or folder", o.remoteConfig));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::InstallQuitSignals();
    auto parsed = app::ParseCommandLine(argc, argv);
    if (parsed.action == app::ParsedCommandLine::Action::Help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    if (parsed.action == app::ParsedCommandLine::Action::Error) {
        std::fprintf(stderr, "sliceway: %s\n%s", parsed.error.c_str(), app::Usage());
        return kBadArguments;
    }
    app::Options opts = parsed.options;
    opts.drawCameras = !opts.headless;
    if (int bad = CheckPaths(opts)) return bad;

    app::InputScript replay;
    if (!opts.replay.empty()) {
        auto text = engine::ReadFile(opts.replay);
        if (!text) return BadArgument(engine::Format("--replay {0}: cannot be read", opts.replay));
        std::string error;
        auto script = app::ParseInputScript(*text, error);
        if (!script) {
            engine::LogError("{0}: {1}", opts.replay, error);
            return 1;
        }
        replay = std::move(*script);
    }
    uint64_t clockSeed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    uint64_t seed = app::ChooseSeed(opts, replay.seed, clockSeed);
    engine::Random::Seed(seed);
    // Without a window there is nobody to hear sound either; keep the mixer silent and quiet.
    if (opts.headless || opts.offscreen || opts.checkContent) setenv("SDL_AUDIODRIVER", "dummy", 0);

    engine::Assets::SetRoots(ContentRoots(opts));
    engine::DataFolder::SetProductName(game::kProductName);
    if (!opts.dataDir.empty()) engine::DataFolder::Set(opts.dataDir);

    if (opts.checkContent) {
        auto errors = engine::Assets::CheckAll();
        auto levelErrors = game::CheckLevels();
        errors.insert(errors.end(), levelErrors.begin(), levelErrors.end());
        for (auto& e : errors) std::printf("%s\n", e.ToString().c_str());
        std::printf("%zu error(s)\n", errors.size());
        return errors.empty() ? 0 : 1;
    }

    engine::LogInfo("Random seed {0}", seed);
    kit::DevelopmentRun::Set(opts.dev);
    // The command line's language, else the system's when the game has it, else English.
    std::string languageCode = opts.language.empty() ? engine::SystemLanguageCode() : opts.language;
    kit::LocalizationSystem::SetStartLanguage(
        kit::LocalizationSystem::LanguageFromCode(languageCode).value_or(kit::LocalizationLanguage::English));
    // Two instances on one folder would overwrite each other's save and preferences.
    app::DataFolderLock lock;
    if (std::string error; !lock.Acquire(engine::DataFolder::Path(), error)) {
        std::fprintf(stderr, "sliceway: %s\n", error.c_str());
        return 1;
    }

    int code = 0;
    {
        engine::RuntimeOptions ro;
        // Headless and offscreen runs step a fixed 1/60 s per frame: frames, not the machine, set the pace.
        if (opts.headless || opts.offscreen) ro.fixedFrameDelta = 1.0 / 60.0;
        engine::Runtime runtime(ro);
        runtime.AddModule(std::make_unique<app::QuitOnSignalModule>());
        if (!app::InstallModules(runtime, opts, seed, std::move(replay.events))) return 1;

        if (!app::LoadBuildList(runtime.Scenes())) return 1;
        bool started = opts.mode == app::StartMode::Practice ? game::PracticeMode::Open()
                       : opts.scene.empty()                  ? runtime.Scenes().LoadScene(0)
                                                             : runtime.Scenes().LoadScene(opts.scene);
        // An unknown --scene is a bad argument; a missing boot scene is broken content.
        if (!started) return opts.scene.empty() ? 1 : kBadArguments;

        code = runtime.Run(opts.frames);
        if (!app::FinishRun(runtime, opts, seed) && code == 0) code = 1;
        engine::Preferences::Flush();
    }
    engine::Audio::Close();
    return code;
}

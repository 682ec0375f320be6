// The game's executable: command line, content roots, back ends, then the boot scene (or --scene).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/CommandLine.h"
#include "app/Modules.h"
#include "engine/audio/Audio.h"
#include "engine/content/Assets.h"
#include "engine/core/LeakCheck.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"

namespace fs = std::filesystem;

static std::vector<fs::path> ContentRoots(const app::Options& o) {
    std::vector<fs::path> roots;
    roots.push_back(o.contentDir.empty() ? fs::path(SLICEWAY_CONTENT_DIR) : fs::path(o.contentDir));
    // Generated content (synthesised sounds) comes from the build; a custom content folder may carry its own.
    roots.push_back(fs::path(SLICEWAY_GENERATED_CONTENT_DIR));
    return roots;
}

static bool LoadBuildList(engine::SceneManager& scenes) {
    engine::Json j;
    engine::LoadContext ctx("scenes/scenes");
    if (!engine::Assets::ReadJson("scenes/scenes", j, ctx) || !j.contains("scenes") ||
        !j["scenes"].is_array()) {
        ctx.LogErrors();
        engine::LogError("No scene list (scenes/scenes.json) in the content folder");
        return false;
    }
    std::vector<std::string> ids;
    for (auto& s : j["scenes"])
        if (s.is_string()) ids.push_back(s.get<std::string>());
    scenes.SetBuildList(std::move(ids));
    return true;
}

int main(int argc, char** argv) {
    auto parsed = app::ParseCommandLine(argc, argv);
    if (!parsed) return 2;
    app::Options opts = *parsed;
    // Without a window there is nobody to hear sound either; keep the mixer silent and quiet.
    if (opts.headless || opts.offscreen || opts.checkContent) setenv("SDL_AUDIODRIVER", "dummy", 0);

    engine::Assets::SetRoots(ContentRoots(opts));
    if (!opts.dataDir.empty()) engine::DataFolder::Set(opts.dataDir);

    if (opts.checkContent) {
        auto errors = engine::Assets::CheckAll();
        for (auto& e : errors) std::printf("%s\n", e.ToString().c_str());
        std::printf("%zu error(s)\n", errors.size());
        return errors.empty() ? 0 : 1;
    }

    int code = 0;
    {
        engine::RuntimeOptions ro;
        // Headless and offscreen runs step a fixed 1/60 s per frame: frames, not the machine, set the pace.
        if (opts.headless || opts.offscreen) ro.fixedFrameDelta = 1.0 / 60.0;
        engine::Runtime runtime(ro);
        if (!app::InstallModules(runtime, opts)) return 1;

        if (!LoadBuildList(runtime.Scenes())) return 1;
        bool started =
            opts.scene.empty() ? runtime.Scenes().LoadScene(0) : runtime.Scenes().LoadScene(opts.scene);
        if (!started) return 1;

        code = runtime.Run(opts.frames);
        app::FinishRun(runtime, opts);
        engine::Preferences::Flush();
    }
    engine::Audio::Close();
    // With the runtime gone nothing should be left: debug builds log each pool that still holds records.
    engine::ReportShutdownLeaks();
    return code;
}

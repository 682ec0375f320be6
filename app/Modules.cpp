/*
 * Connects the parsed options to the engine at both ends of a run. LoadBuildList and
 * InstallModules prepare it, the latter adding modules in an order that matters and giving up at
 * the first one that cannot start. From then on a frameFinished callback sums frame times into
 * s_times, which FinishRun reads for the summary before it disconnects the callback.
 */
#include "app/Modules.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "app/ColliderOverlay.h"
#include "app/InputScript.h"
#include "engine/audio/Audio.h"
#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/services/Services.h"
#include "engine/ui/UiModule.h"
#include "game/GameManager.h"
#include "game/Product.h"
#include "game/bot/AutoplayBot.h"
#include "game/stats/RunStats.h"

namespace app {

namespace {
struct FrameTimes {
    int64_t frames = 0;
    double totalMs = 0;
    double maxMs = 0;
};
FrameTimes s_times;
engine::Connection s_frameConnection;
}  // namespace

game::LevelSelection LevelSelectionOf(const Options& o) {
    game::LevelSelection sel;
    // -1 stands for no funnel given; the parser refuses negative numbers, so it cannot clash with
    // a typed one.
    sel.funnel = o.funnel.value_or(-1);
    // The parser does not let both sets be chosen, so preferring premium loses nothing.
    const LevelSet& set = o.premium.chosen ? o.premium : o.levels;
    sel.premium = o.premium.chosen;
    sel.all = set.all;
    sel.levels = set.indices;
    sel.startOnly = set.startOnly;
    // "--autoplay --levels 0,3" ends by itself, and so does "--autoplay --premium 2", since a
    // premium set never has startOnly. "--autoplay --level 3" only names a starting point and
    // plays on.
    sel.endRunWhenDone = o.autoplay && set.chosen && !set.startOnly;
    return sel;
}

bool LoadBuildList(engine::SceneManager& scenes) {
    engine::Json j;
    engine::LoadContext ctx("scenes/scenes");
    // The order of the tests matters: j is filled by the read, and its type is looked at only once
    // the entry is known to exist.
    if (!engine::Assets::ReadJson("scenes/scenes", j, ctx) || !j.contains("scenes") ||
        !j["scenes"].is_array()) {
        ctx.LogErrors();
        engine::LogError("No scene list (scenes/scenes.json) in the content folder");
        return false;
    }
    std::vector<std::string> ids;
    // Entries that are not strings are skipped without a message, and an empty array still counts
    // as success.
    for (auto& s : j["scenes"])
        if (s.is_string()) ids.push_back(s.get<std::string>());
    scenes.SetBuildList(std::move(ids));
    return true;
}

bool InstallModules(engine::Runtime& runtime, const Options& o, uint64_t seed,
                    std::vector<InputEvent> replay) {
    engine::LayerMatrix::LoadGlobal();
    // A mesh collider without a mesh of its own takes the mesh its object draws.
    engine::MeshCollider::SetDefaultMeshSource([](const engine::GameObject& go) -> engine::MeshPtr {
        auto* r = go.GetComponent<engine::MeshRenderer>();
        return r ? r->GetMesh() : nullptr;
    });

    // Added ahead of the renderer, which applies the input queue in its own BeginFrame; behind it,
    // replayed events would wait until the next frame.
    if (!o.replay.empty()) runtime.AddModule(std::make_unique<ReplayModule>(std::move(replay)));
    if (o.autoplay) runtime.AddModule(std::make_unique<game::AutoplayModule>());
    game::GameManager::SetLevelSelection(LevelSelectionOf(o));

    engine::RenderOptions ro;
    // Headless wins if both flags are set, though the parser already refuses that pair.
    ro.backend = o.headless    ? engine::RenderBackend::Null
                 : o.offscreen ? engine::RenderBackend::Offscreen
                               : engine::RenderBackend::Windowed;
    ro.width = o.width;
    ro.height = o.height;
    ro.title = game::kWindowTitle;
    ro.drawCameras = o.drawCameras;
    auto renderer = engine::CreateRenderModule(ro);
    // The module reports the back end it really has. A difference from the requested one ends the
    // start here, before the module is added, instead of running on another back end.
    if (renderer->Backend() != ro.backend) {
        engine::LogError("The {0} renderer could not start; try --offscreen or --headless",
                         o.offscreen ? "offscreen" : "windowed");
        return false;
    }
    runtime.AddModule(std::move(renderer));
    engine::InstallUiModules(runtime);
    // Has to be created after the renderer, because its constructor looks for the current one a
    // single time.
    runtime.AddModule(std::make_unique<ColliderOverlay>());

    engine::services::ServiceOptions so;
    so.adsSettings = o.adsSettings;
    so.remoteConfig = o.remoteConfig;
    so.adsModes = o.adsModes;
    // Without --offline the default of ServiceOptions is left as it is.
    if (o.offline) so.reachability = engine::NetworkReachability::NotReachable;
    so.openUrls = !o.headless;
    so.seed = seed;
    if (!engine::services::Install(runtime, so)) return false;
    // Phones start the advertising SDK with the application. Doing the same lets its start-up run during the
    // boot scene instead of after it; the ad manager then finds it initialised or on its way.
    if (o.scene.empty()) {
        auto* network = engine::services::LocalAdNetwork::Current();
        auto config = engine::Assets::Load<game::GameManagerData>(game::GameManager::kConfigId);
        // A missing network, configuration or key only skips the early start; installation goes
        // on. The key is set before Initialize is called.
        if (network && config && !config->m_adSdkKey.empty()) {
            network->SetSdkKey(config->m_adSdkKey);
            network->Initialize();
        }
    }

    if (!o.record.empty()) {
        auto rec = std::make_unique<RecordModule>(o.record, seed);
        // The file is opened in the constructor, so a bad path shows here, before the first frame,
        // and the module is not added.
        if (!rec->Ok()) {
            engine::LogError("Cannot write the recording {0}", o.record);
            return false;
        }
        runtime.AddModule(std::move(rec));
    }

    // The callback uses only file-level state and captures nothing. Frames of 10, 20 and 30 ms
    // give a total of 60 and a maximum of 30, from which the summary gets a mean of 20.
    s_frameConnection = runtime.frameFinished.Connect([](double seconds) {
        double ms = seconds * 1000.0;
        s_times.frames++;
        s_times.totalMs += ms;
        s_times.maxMs = std::max(s_times.maxMs, ms);
    });
    return true;
}

bool FinishRun(engine::Runtime&, const Options& o, uint64_t seed) {
    bool ok = true;
    if (!o.screenshot.empty()) {
        // Having no renderer counts as a failed screenshot. The summary is still attempted
        // afterwards, and either failure alone makes the result false.
        if (auto* r = engine::Renderer::Current(); !r || !r->SaveScreenshot(o.screenshot)) {
            engine::LogError("No screenshot written to {0}", o.screenshot);
            ok = false;
        }
    }
    if (!o.summary.empty()) {
        const game::RunStats& stats = game::RunStats::Get();
        engine::Json j;
        j["frames"] = s_times.frames;
        j["seed"] = seed;
        j["first_level_frame"] = stats.firstLevelFrame;
        j["first_level_seconds"] = stats.firstLevelSeconds;
        // A run that finished no frame reports 0 instead of dividing by zero.
        j["frame_ms_mean"] = s_times.frames ? s_times.totalMs / static_cast<double>(s_times.frames) : 0.0;
        j["frame_ms_max"] = s_times.maxMs;
        j["cuts"] = stats.cuts;
        j["kills"] = stats.kills;
        j["ropes_cut"] = stats.ropesCut;
        j["levels"] = engine::Json::array();
        for (auto& l : stats.levels)
            j["levels"].push_back({{"index", l.index},
                                   {"result", l.result},
                                   {"reason", l.reason},
                                   {"frames", l.frames},
                                   {"progress", l.progress},
                                   {"time_scale_min", l.timeScaleMin},
                                   {"kills", l.kills},
                                   {"coins", l.coins},
                                   {"keys", l.keys},
                                   {"funnel", l.funnel},
                                   {"premium", l.premium},
                                   {"hits_taken", l.hitsTaken},
                                   {"duration_s", l.durationS}});
        j["windows"] = stats.windows;
        if (!engine::WriteFileAtomic(o.summary, j.dump(2) + "\n")) {
            engine::LogError("No summary written to {0}", o.summary);
            ok = false;
        }
    }
    // Reached on success and failure alike, so frames finished after this point are no longer
    // counted.
    s_frameConnection.Disconnect();
    return ok;
}

}  // namespace app

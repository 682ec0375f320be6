#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Renderer.h"
#include "engine/services/Services.h"
#include "engine/ui/UiModule.h"
#include "game/GameManager.h"
#include "game/save/SaveDataManager.h"

namespace {

// One iteration: write a full record to the data folder and read it back with the load repairs.
void BM_SaveLoadRecord(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sliceway_bench_save_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::DataFolder::Set(dir);
    // The load repairs read the configuration (the chest-room key cap) from content, as the game does.
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    engine::LogCapture log;

    game::SaveDataManager writer;
    writer.Create();
    bool isNew = false;
    writer.Load(isNew);
    game::SaveData& d = writer.Data();
    d.m_levelIndex = 37;
    d.m_numCompletedLevels = 120;
    d.m_coins = 123456789;
    d.m_keys = 2;
    writer.UnlockAllSkins();
    for (auto& c : d.m_skinRVWatchCounts) c = 3;
    for (int i = 0; i < 12; ++i) d.CompleteTutorial(i);
    d.m_levelCount = 250;
    d.m_gameplayStartCount = 400;

    game::SaveDataManager reader;
    reader.Create();
    for (auto _ : state) {
        if (!writer.Save()) state.SkipWithError("save failed");
        reader.Load(isNew);
        benchmark::DoNotOptimize(reader.Data().m_coins);
    }
    state.SetItemsProcessed(state.iterations());
    // The path measured is the one that works: a warning or an error means something else was timed.
    for (const auto& line : log.Lines())
        if (line.level >= engine::LogLevel::Warning) {
            state.SkipWithError(("logged: " + line.text).c_str());
            break;
        }
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveLoadRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

// One iteration: the main scene is loaded and frames run until the first level is built (the start-up
// waits run on the fixed frame clock, so only the work is timed, not the simulated delays). Each iteration
// starts cold: the asset cache is emptied first, so every template, material and mesh is read and parsed
// again, as on a real start.
void BM_ColdStartToFirstLevel(benchmark::State& state) {
    engine::SetLogEchoLevel(engine::LogLevel::Error);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto dir = std::filesystem::temp_directory_path() / ("sliceway_bench_cold_" + std::to_string(::getpid()));
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        engine::DataFolder::Set(dir);
        engine::Assets::ClearCache();
        state.ResumeTiming();
        {
            engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
            engine::RenderOptions ro;
            ro.backend = engine::RenderBackend::Null;
            rt.AddModule(engine::CreateRenderModule(ro));
            engine::InstallUiModules(rt);
            engine::services::ServiceOptions so;
            so.openUrls = false;
            engine::services::Install(rt, so);
            rt.Scenes().SetBuildList({"scenes/boot", "scenes/main"});
            rt.Scenes().LoadScene(1);
            int64_t i = 0;
            for (; i < 3000; ++i) {
                rt.Step();
                auto* gm = game::GameManager::Instance();
                if (gm && gm->SceneContents().CurrentScene()) break;
            }
            frames += i;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ColdStartToFirstLevel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

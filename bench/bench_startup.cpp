// Launch to the first level on the machine's clock: the boot scene with its authored wait, the background
// load of the main scene, and the start gate (remote variables, advertising SDK). One iteration is one launch
// of the game as the executable sets it up, without a window (the null renderer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/Modules.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/stats/RunStats.h"

namespace {

void BM_LaunchToFirstLevel(benchmark::State& state) {
    engine::SetLogEchoLevel(engine::LogLevel::Error);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    auto data = std::filesystem::temp_directory_path() / "sliceway_bench_startup";
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        engine::DataFolder::Set(data);
        game::RunStats::Get() = {};
        auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        {
            app::Options options;
            options.headless = true;
            engine::Runtime runtime;  // the machine's clock
            if (!app::InstallModules(runtime, options, 1, {}) || !app::LoadBuildList(runtime.Scenes()) ||
                !runtime.Scenes().LoadScene(0)) {
                state.SkipWithError("the game did not start");
                break;
            }
            while (game::RunStats::Get().firstLevelFrame < 0 && seconds < 30) {
                runtime.Step();
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            app::FinishRun(runtime, options, 1);
        }
        state.SetIterationTime(seconds);
        state.counters["seconds_to_first_level"] = seconds;
    }
}
// Each launch takes seconds and leaves process-wide state behind (singletons, the event bus): one is enough.
BENCHMARK(BM_LaunchToFirstLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/DataFolder.h"
#include "game/save/SaveDataManager.h"

namespace {

// One iteration: write a full record to the data folder and read it back with the load repairs.
void BM_SaveLoadRecord(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sliceway_bench_save_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::DataFolder::Set(dir);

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
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveLoadRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

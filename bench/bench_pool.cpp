// Object pool hand-out and return, and the audio manager's one-shot sounds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/core/Runtime.h"
#include "kit/audio/BaseAudioManager2D.h"
#include "kit/pool/ObjectPool.h"

namespace {

std::filesystem::path ContentDir() {
    static std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("sliceway_bench_pool_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "templates");
        std::filesystem::create_directories(d / "sounds");
        std::ofstream(d / "templates" / "spark.json")
            << R"({"type": "template", "root": {"name": "Spark", "children": [{"name": "Glow"}]}})";
        // 0.05 s of silence, 8 kHz mono 16-bit.
        std::ofstream wav(d / "sounds" / "tick.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t bytes = 800;
        wav.write("RIFF", 4);
        u32(36 + bytes);
        wav.write("WAVEfmt ", 8);
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        wav.write("data", 4);
        u32(bytes);
        std::string zeros(bytes, '\0');
        wav.write(zeros.data(), bytes);
        std::ofstream(d / "sound_table.json")
            << R"({"type": "SoundTable", "m_dataArray": [{"m_ID": "tick", "m_clip": "sounds/tick"}]})";
        return d;
    }();
    return dir;
}

// One acquire and one free of the last free copy in a pool of 100 whose other copies are all in use: the
// longest search the pool makes.
void BM_PoolAcquireFreeNearlyFull(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Assets::SetRoots({ContentDir()});
    auto& pool = engine::GameObject::Create("Pool").AddComponent<kit::ObjectPool>();
    pool.m_template.Set("templates/spark");
    pool.m_capacity = 100;
    pool.Init();
    for (int i = 0; i < 99; ++i)
        pool.AcquireObject(engine::Vec3(0), engine::Quat(1, 0, 0, 0), engine::Vec3(1));
    for (auto _ : state) {
        kit::ObjectHandle h =
            pool.AcquireObject(engine::Vec3(1, 2, 3), engine::Quat(1, 0, 0, 0), engine::Vec3(1));
        benchmark::DoNotOptimize(h.indexInPool);
        pool.FreeObject(h);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolAcquireFreeNearlyFull);

// One frame in which 10 one-shot sounds start while earlier ones finish and are cleaned up (silent mixer).
void BM_OneShotSoundsFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "sliceway-none", 1);
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Assets::SetRoots({ContentDir()});
    engine::GameObject& go = engine::GameObject::Create("Audio");
    go.SetActive(false);
    auto& audio = go.AddComponent<kit::BaseAudioManager2D>();
    audio.m_soundTable.Set("sound_table");
    go.SetActive(true);
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) audio.PlaySound("tick");
        rt.Step();
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_OneShotSoundsFrame);

}  // namespace

BENCHMARK_MAIN();

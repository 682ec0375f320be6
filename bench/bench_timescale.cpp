// The time-scale arbiter's per-frame step.
#include <benchmark/benchmark.h>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "kit/time/TimeScaleManager.h"

namespace {

// One arbiter step on the authored curves. The level's request runs through a full cycle every 150 steps
// (90 on, 60 off), so the measure covers falling, holding, rising and idle steps in the proportions of play.
void BM_TimeScaleStep(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    kit::TimeScaleManager::ResetState();
    auto& arbiter = engine::GameObject::Create("TimeScaleManager").AddComponent<kit::TimeScaleManager>();
    for (const char* id : {"curves/slowmo_slow", "curves/slowmo_slower", "curves/slowmo_slowest"}) {
        auto curve = engine::Assets::Load<engine::Curve>(id);
        if (!curve) {
            state.SkipWithError("authored slow-motion curves missing");
            return;
        }
        arbiter.m_slowMotionTimeScaleCurves.push_back(*curve);
    }
    int frame = 0;
    for (auto _ : state) {
        kit::TimeScaleManager::SetSlowMotionEnabled(frame < 90, frame / 50);
        arbiter.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(engine::Time::TimeScale());
        if (++frame == 150) frame = 0;
    }
    state.SetItemsProcessed(state.iterations());
    kit::TimeScaleManager::ResetState();
}
BENCHMARK(BM_TimeScaleStep);

}  // namespace

BENCHMARK_MAIN();

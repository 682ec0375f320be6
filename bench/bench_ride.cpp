#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/spline/Spline.h"
#include "kit/spline/Spline3DFunctions.h"
#include "kit/time/TimeScaleManager.h"

namespace {

using engine::Vec3;

constexpr int kCurves = 64;

// A winding, climbing ride of 64 curves, about 5 m each, with smooth handles and some banking.
engine::Spline& MakeRide() {
    engine::GameObject& go = engine::GameObject::Create("Ride");
    auto& spline = go.AddComponent<engine::Spline>();
    std::vector<engine::SplineKnot> knots;
    for (int i = 0; i <= kCurves; ++i) {
        float a = static_cast<float>(i) * 0.6f;
        engine::SplineKnot k;
        k.position = Vec3(3 * std::sin(a), 0.5f * std::sin(a * 0.3f), 5.0f * static_cast<float>(i));
        Vec3 handle(0.6f * std::cos(a), 0, 5.0f / 3.0f);  // a third of the knot-to-knot rate of change
        k.outHandle = handle;
        k.inHandle = -handle;
        k.roll = 20 * std::sin(a);
        knots.push_back(k);
    }
    spline.SetKnots(std::move(knots));
    return spline;
}

// One iteration: one sample at an arc length on the 64-curve ride (tables already built).
void BM_SplineSampleAtDistance(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Spline& spline = MakeRide();
    const float length = spline.Length();
    const float stride = length * 0.618034f;  // visits the whole ride in an order the cache cannot guess
    float d = 0;
    for (auto _ : state) {
        engine::SplineSample s = spline.SampleAtDistance(d);
        benchmark::DoNotOptimize(s);
        d += stride;
        if (d > length) d -= length;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineSampleAtDistance);

// One iteration: the nearest place on the 64-curve ride to one point, through the path-movement helper.
// The points sit up to 4 m off the ride, all along it.
void BM_SplineProjectNearest(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Spline& spline = MakeRide();
    std::vector<Vec3> points;
    for (int i = 0; i < 257; ++i) {
        float d = spline.Length() * static_cast<float>(i) / 257.0f;
        engine::SplineSample s = spline.SampleAtDistance(d);
        float side = 4.0f * std::sin(static_cast<float>(i) * 1.7f);
        points.push_back(s.location + Vec3(side, 1.0f, 0.5f * side));
    }
    size_t i = 0;
    for (auto _ : state) {
        float distance = 0;
        engine::SplineSample s = kit::Spline3DFunctions::GetProjectionSample(spline, points[i], distance);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(distance);
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineProjectNearest);

// One iteration: rebuilding the arc-length tables of all 64 curves after an edit.
void BM_SplineRebuildTables(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Spline& spline = MakeRide();
    for (auto _ : state) {
        spline.MarkDirty();
        benchmark::DoNotOptimize(spline.Length());
    }
    state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_SplineRebuildTables);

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

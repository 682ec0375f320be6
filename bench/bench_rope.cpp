#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "kit/rope/Catenary.h"

namespace {

using namespace engine;

// One iteration rebuilds one slack wire 5 m long at the default 0.1 m spacing: 50 stretched copies of the
// primitive, the cost every frame while the wire regenerates itself.
void BM_CatenaryRegenerate5m(benchmark::State& state) {
    SetLogEchoLevel(LogLevel::Error);
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    GameObject& a = GameObject::Create("P1");
    GameObject& b = GameObject::Create("P2");
    b.GetTransform().SetPosition({5, 0, 0});
    GameObject& wire = GameObject::Create("Wire");
    wire.AddComponent<MeshRenderer>();
    auto& c = wire.AddComponent<kit::Catenary>();
    c.p1 = &a;
    c.p2 = &b;
    c.autoRegnerate = false;
    c.primitive = static_cast<kit::CatenaryPrimitive>(state.range(0));
    runtime.Step();
    for (auto _ : state) {
        c.Regenerate();
        benchmark::DoNotOptimize(c.GeneratedMesh().get());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["vertices"] = static_cast<double>(c.GeneratedMesh()->VertexCount());
}
BENCHMARK(BM_CatenaryRegenerate5m)
    ->Arg(static_cast<int>(kit::CatenaryPrimitive::Cube))
    ->Arg(static_cast<int>(kit::CatenaryPrimitive::Capsule))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

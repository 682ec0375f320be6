// Cost of one cut with the mesh slicer, warm scratch buffers and reused output meshes unless noted.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/mesh/Primitives.h"
#include "engine/mesh/Slicer.h"

using namespace engine;

namespace {

// Tilted, slightly off centre: a typical blade cut, crossing the sphere's rings at an angle.
const Plane kCut(Vec3(0.3f, 1.0f, 0.2f), Vec3(0.02f, 0.01f, 0.0f));

/// UV sphere with about `triangles` triangles (2 * s * s for s segments and s + 1 rings).
Mesh SphereWith(int triangles) {
    int s = int(std::lround(std::sqrt(triangles / 2.0)));
    return CreateSphereMesh(0.5f, s, s + 1);
}

void SliceLoop(benchmark::State& state, const Mesh& mesh) {
    Slicer slicer;
    Mesh upper, lower;
    for (auto _ : state) {
        bool cut = slicer.SliceInto(mesh, mesh.positions, mesh.normals, kCut, {}, upper, lower);
        benchmark::DoNotOptimize(cut);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.TriangleCount()));
    state.SetLabel("items = input triangles");
}

void BM_SliceSphere1280(benchmark::State& state) {
    Mesh sphere = CreateSphereMesh(0.5f, 32, 21);
    SliceLoop(state, sphere);
}
BENCHMARK(BM_SliceSphere1280)->Unit(benchmark::kMicrosecond);

// The convenience call that returns fresh meshes, as a one-off cut in the game does.
void BM_SliceSphere1280NewMeshes(benchmark::State& state) {
    Mesh sphere = CreateSphereMesh(0.5f, 32, 21);
    for (auto _ : state) {
        auto cut = SliceMesh(sphere, kCut);
        benchmark::DoNotOptimize(cut);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sphere.TriangleCount()));
    state.SetLabel("items = input triangles");
}
BENCHMARK(BM_SliceSphere1280NewMeshes)->Unit(benchmark::kMicrosecond);

void BM_SliceMesh20k(benchmark::State& state) {
    Mesh sphere = CreateSphereMesh(0.5f, 100, 101);  // 20,000 triangles
    SliceLoop(state, sphere);
}
BENCHMARK(BM_SliceMesh20k)->Unit(benchmark::kMicrosecond);

// The same cut over growing meshes: the fitted complexity shows the cost is linear in the triangle count.
void BM_SliceMeshScaling(benchmark::State& state) {
    Mesh sphere = SphereWith(int(state.range(0)));
    SliceLoop(state, sphere);
    state.SetComplexityN(int64_t(sphere.TriangleCount()));
}
BENCHMARK(BM_SliceMeshScaling)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

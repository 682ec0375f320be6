// Cost of one cut with the mesh slicer, warm scratch buffers and reused output meshes unless noted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/mesh/Primitives.h"
#include "engine/mesh/Slicer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenModule.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"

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

// One headless frame (fixed 1/60 s clock, null renderer, physics, tweens) with about 200 cut halves in
// flight over a ground: cubes are cut a little above it, their halves land, rest, shrink away after their
// delay and are destroyed, and new cuts replace them (outside the timing), so the frame pays landing
// contacts, resting pairs, shrinking shapes and removals as a busy moment of the game does.
void BM_Frame200Halves(benchmark::State& state) {
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    game::GameManagerData data;
    data.m_slicableDestroyDelay = 1.0f;  // with the 0.3 s shrink, a half lives about 78 frames
    game::SetSlicingDataOverride(&data);
    {
        Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
        RenderOptions ro;
        ro.backend = RenderBackend::Null;
        runtime.AddModule(CreateRenderModule(ro));
        runtime.AddModule(std::make_unique<TweenModule>());
        GameObject& cam = GameObject::Create("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        cam.GetTransform().SetPosition(Vec3(0, 2, -12));
        GameObject& ground = GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().m_size = {80, 1, 80};
        runtime.Step();
        runtime.Step();

        int spot = 0;
        std::vector<game::Slicable*> halves;
        auto topUp = [&] {
            halves.clear();
            runtime.ActiveScene().FindObjectsOfType(halves);
            for (size_t alive = halves.size(); alive < 200; alive += 2) {
                GameObject& box = GameObject::Create("Box");
                Vec3 at(float(spot % 10) * 1.5f - 7.0f, 1.0f, float(spot / 10 % 10) * 1.5f - 7.0f);
                ++spot;
                box.GetTransform().SetPosition(at);
                box.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
                box.AddComponent<BoxCollider>();
                box.AddComponent<game::Slicable>();
                game::SwordCollisionHandler::SliceObject(box, 10, Vec3(0.2f, 1, 0), at, Vec3(0, 0, -1),
                                                         Vec3(1, 0, 0));
            }
        };
        // Reach the steady state first: two half lifetimes of cutting and expiring.
        for (int i = 0; i < 160; ++i) {
            topUp();
            runtime.Step();
        }
        int64_t inFlight = 0;
        for (auto _ : state) {
            runtime.Step();
            state.PauseTiming();
            topUp();
            inFlight += int64_t(halves.size());
            state.ResumeTiming();
        }
        state.counters["halves"] = double(inFlight) / double(std::max<int64_t>(state.iterations(), 1));
        state.SetItemsProcessed(state.iterations() * 200);
        state.SetLabel("items = halves simulated and drawn");
    }
    game::SetSlicingDataOverride(nullptr);
}
BENCHMARK(BM_Frame200Halves)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();

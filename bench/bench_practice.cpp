// Cost of the slicing practice's own work: the volume of a cut half, and one whole practice cut (the slice,
// both halves' volumes, the standing part and the flying slice made into scene objects) on a frame that
// steps a world with a ground under the slices.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenModule.h"
#include "game/practice/PracticeScore.h"
#include "game/practice/PracticeTarget.h"

using namespace engine;

namespace {

/// UV sphere with about `triangles` triangles.
Mesh SphereWith(int triangles) {
    int s = int(std::lround(std::sqrt(triangles / 2.0)));
    return CreateSphereMesh(0.5f, s, s + 1);
}

void BM_MeshVolumeSphere1280(benchmark::State& state) {
    Mesh mesh = SphereWith(1280);
    for (auto _ : state) benchmark::DoNotOptimize(game::MeshVolume(mesh, Vec3(0.8f)));
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.TriangleCount()));
    state.SetLabel("items = triangles");
}
BENCHMARK(BM_MeshVolumeSphere1280)->Unit(benchmark::kMicrosecond);

// One iteration: a fresh sphere target is cut once and the frame after it runs (destruction, physics).
void BM_PracticeCutSphere1280(benchmark::State& state) {
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    RenderOptions ro;
    ro.backend = RenderBackend::Null;
    runtime.AddModule(CreateRenderModule(ro));
    runtime.AddModule(std::make_unique<TweenModule>());
    GameObject& ground = GameObject::Create("Ground");
    ground.AddComponent<BoxCollider>().m_size = Vec3(40, 0.1f, 40);
    ground.GetTransform().SetPosition(Vec3(0, -1, 0));
    auto sphere = std::make_shared<Mesh>(SphereWith(1280));
    sphere->MarkChanged();
    int64_t cuts = 0;
    for (auto _ : state) {
        GameObject& go = GameObject::Create("Target");
        go.AddComponent<MeshRenderer>().SetMesh(sphere);
        auto& target = go.AddComponent<game::PracticeTarget>();
        // The standing part goes with the frame, so the world does not fill with targets; the slices fly.
        if (auto* next = target.Cut(Vec3(0.05f, 0.02f, 0), SafeNormalize(Vec3(0.3f, 1.0f, 0.2f)))) {
            ++cuts;
            Destroy(next->GetGameObject());
        }
        runtime.Step();
    }
    if (cuts != state.iterations()) state.SkipWithError("a cut missed");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = cuts");
}
BENCHMARK(BM_PracticeCutSphere1280)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/render/Camera.h"
#include "game/camera/EgoCamera.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"

namespace {

// One iteration: the gameplay camera's look-and-zoom step of one frame in the authored first level, in play.
// The step walks the whole level for camera targets, as every frame of a ride does.
void BM_EgoCameraStep(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    engine::LayerMatrix::LoadGlobal();
    game::SetSlicingDataOverride(nullptr);
    engine::AssetRef<engine::Template> level;
    level.Set("levels/level_01");
    engine::GameObject* root = engine::Instantiate(level);
    rt.Step();
    rt.Step();
    game::EgoCamera* camera = root ? root->GetComponentInChildren<game::EgoCamera>() : nullptr;
    game::LevelManager* manager = game::LevelManager::Instance();
    if (!camera || !manager || !manager->IsGameplay()) {
        state.SkipWithError("the first level has no gameplay camera in play");
        return;
    }
    for (auto _ : state) {
        camera->Step();
        benchmark::DoNotOptimize(camera->GetComponent<engine::Camera>()->m_fieldOfView);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EgoCameraStep);

}  // namespace

BENCHMARK_MAIN();

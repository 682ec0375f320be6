// Gameplay benchmarks: the costs a level frame pays for its enemies.
#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/ragdoll/RagdollPuppet.h"

namespace {

using engine::Vec3;

// ---- Ragdolls -------------------------------------------------------------------------------------------

// One iteration: the kill of one walking enemy-sized character, and the physics world taking in what it
// changed (eleven limbs and an item turning dynamic on the ragdoll layer, ten joints built), as the next
// physics step of that frame pays it. A fresh character per iteration, spawned, walked and removed with the
// clock paused, beside a ground and a few live characters as in a level.
void BM_RagdollKill(benchmark::State& state) {
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 50.0, nullptr});
    engine::LayerMatrix::LoadGlobal();
    rt.Step();
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().m_size = {60, 1, 60};
    auto tmpl = engine::Assets::Load<engine::Template>("templates/characters/humanoid_armoured");
    if (!tmpl) {
        state.SkipWithError("no character template");
        return;
    }
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& other =
            engine::Instantiate(*tmpl, {-6.0f + 3.0f * i, 0, 6}, engine::Quat(1, 0, 0, 0));
        other.GetComponent<engine::Animator>()->SetBool("moving", true);
    }
    engine::PhysicsWorld* world = engine::PhysicsWorld::Of(&rt.ActiveScene());
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject& enemy = engine::GameObject::Create("Enemy");
        engine::GameObject& character = engine::Instantiate(*tmpl, &enemy.GetTransform());
        character.GetComponent<engine::Animator>()->SetBool("moving", true);
        for (int f = 0; f < 6; ++f) rt.Step();
        auto* puppet = character.GetComponent<kit::RagdollPuppet>();
        state.ResumeTiming();

        puppet->Kill();
        world->SyncTransforms();

        state.PauseTiming();
        engine::Destroy(enemy);
        engine::Destroy(character);
        rt.Step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RagdollKill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

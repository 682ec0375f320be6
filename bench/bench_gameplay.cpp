// Gameplay benchmarks: the costs a level frame pays for its enemies, and a level frame under the bot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Modules.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "game/GameManager.h"
#include "game/stats/RunStats.h"

#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenModule.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyMovement.h"
#include "game/enemy/EnemySwordAttack.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "kit/ragdoll/RagdollPuppet.h"

namespace {

using engine::Vec3;

// Evicts the caches between frames, as the rest of a real frame (drawing, audio, the UI) does.
void TouchColdMemory() {
    static std::vector<uint64_t> s_junk(4u << 20);  // 32 MB
    uint64_t sum = 0;
    for (size_t i = 0; i < s_junk.size(); i += 8) {
        s_junk[i] += i;
        sum += s_junk[i];
    }
    benchmark::DoNotOptimize(sum);
}

// ---- Ragdolls -------------------------------------------------------------------------------------------

// The ragdoll benchmarks' world: the physics layers, a 60 m ground, and the armoured character (the look
// with a shield) to spawn on it; null, with the benchmark skipped, when the template is missing.
auto RagdollGround(benchmark::State& state, engine::Runtime& rt) {
    engine::LayerMatrix::LoadGlobal();
    rt.Step();
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().m_size = {60, 1, 60};
    auto tmpl = engine::Assets::Load<engine::Template>("templates/characters/humanoid_armoured");
    if (!tmpl) state.SkipWithError("no character template");
    return tmpl;
}

// One iteration: the kill of one walking enemy-sized character, and the physics world taking in what it
// changed (eleven limbs and an item turning dynamic on the ragdoll layer, ten joints built), as the next
// physics step of that frame pays it. A fresh character per iteration, spawned, walked and removed with the
// clock paused, beside a ground and a few live characters as in a level.
void BM_RagdollKill(benchmark::State& state) {
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 50.0, nullptr});
    auto tmpl = RagdollGround(state, rt);
    if (!tmpl) return;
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

// One iteration: one frame (one physics step) of eight dead characters of the look with a shield, killed
// mid-walk 1.5 m above a ground, over their fall, landing and settling: the limbs' physics and what the
// puppets do after each step (joints projected closed, limbs lifted out of the ground, the settle brake).
// 150 frames (3 s) from the kill, then a fresh set, built with the clock paused; the caches are evicted
// between frames.
void BM_DeadRagdollsFrame8(benchmark::State& state) {
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 50.0, nullptr});
    auto tmpl = RagdollGround(state, rt);
    if (!tmpl) return;
    std::vector<engine::GameObject*> dead;
    int frame = 0;
    for (auto _ : state) {
        if (frame % 150 == 0) {
            state.PauseTiming();
            for (engine::GameObject* d : dead) engine::Destroy(*d);
            dead.clear();
            rt.Step();
            for (int i = 0; i < 8; ++i) {
                engine::GameObject& c = engine::Instantiate(
                    *tmpl, {-7.0f + 2.0f * static_cast<float>(i), 1.5f, 0}, engine::Quat(1, 0, 0, 0));
                c.GetComponent<engine::Animator>()->SetBool("moving", true);
                dead.push_back(&c);
            }
            for (int f = 0; f < 6; ++f) rt.Step();
            for (engine::GameObject* d : dead) d->GetComponent<kit::RagdollPuppet>()->Kill();
            state.ResumeTiming();
        }
        rt.Step();
        ++frame;
        state.PauseTiming();
        TouchColdMemory();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeadRagdollsFrame8)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

namespace {

using namespace engine;

// ---- Enemies ----------------------------------------------------------------------------------------------

/// An inactive level root with its manager, an 80 m ground, and a player carrying the main camera. The
/// player has no collider: its hits would end the level the frame is measured in.
struct BenchLevel {
    GameObject* root = nullptr;
    game::LevelManager* level = nullptr;
    GameObject* body = nullptr;
};
BenchLevel MakeBenchLevel() {
    GameObject& root = GameObject::Create("Level");
    root.SetActive(false);
    BenchLevel out{&root, &root.AddComponent<game::LevelManager>(), nullptr};
    GameObject& ground = GameObject::Create("Ground", root.GetTransform());
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().m_size = {80, 1, 80};
    GameObject& body = GameObject::Create("Player", root.GetTransform());
    body.SetTag("Player");
    body.AddComponent<game::Player>();
    GameObject& cam = GameObject::Create("Camera", body.GetTransform());
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.GetTransform().SetLocalPosition(Vec3(0, 3, -6));
    out.body = &body;
    return out;
}

// One headless frame (fixed 1/60 s clock, null renderer, physics, tweens) of a level in play with 40 of the
// authored plain enemies around the player, walking up and swinging, and about 200 cut halves flying over
// the ground between them. Halves land, rest, shrink away and new cuts replace them; the player moves to a
// new spot now and then so that some enemies walk while others attack. Replacing halves, moving the player
// and evicting the caches happen outside the timing.
void BM_FrameLevel40Enemies200Halves(benchmark::State& state) {
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    game::GameManagerData data;
    data.m_slicableDestroyDelay = 1.0f;
    game::SetSlicingDataOverride(&data);
    {
        Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
        RenderOptions ro;
        ro.backend = RenderBackend::Null;
        runtime.AddModule(CreateRenderModule(ro));
        runtime.AddModule(std::make_unique<TweenModule>());

        BenchLevel bench = MakeBenchLevel();
        GameObject& root = *bench.root;
        game::LevelManager& level = *bench.level;
        GameObject& body = *bench.body;
        AssetRef<Template> plain("templates/enemies/enemy_plain");
        if (!plain.Get()) {
            state.SkipWithError("authored enemy missing");
            return;
        }
        std::vector<Ref<game::Enemy>> enemies;
        for (int i = 0; i < 40; ++i) {
            float a = static_cast<float>(i) * 0.618034f * 6.2831853f;
            float r = 2.0f + static_cast<float>(i % 8);
            Vec3 at(r * std::sin(a), 0, r * std::cos(a));
            enemies.emplace_back(Instantiate(*plain.Get(), at, Quat(1, 0, 0, 0), &root.GetTransform())
                                     .GetComponent<game::Enemy>());
        }
        root.SetActive(true);
        runtime.Step();
        level.StartGameplay();
        runtime.Step();

        int spot = 0;
        std::vector<game::Slicable*> halves;
        auto topUp = [&] {
            halves.clear();
            runtime.ActiveScene().FindObjectsOfType(halves);
            size_t alive = 0;
            for (game::Slicable* s : halves)
                alive += s->GetGameObject().GetComponent<game::Enemy>() == nullptr;
            for (; alive < 200; alive += 2) {
                GameObject& box = GameObject::Create("Crate", root.GetTransform());
                Vec3 at(float(spot % 10) * 1.6f - 8.0f, 1.2f, float(spot / 10 % 10) * 1.6f - 8.0f);
                ++spot;
                box.GetTransform().SetPosition(at);
                box.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
                box.AddComponent<BoxCollider>();
                box.AddComponent<game::Slicable>();
                game::SwordCollisionHandler::SliceObject(box, 10, Vec3(0.2f, 1, 0), at, Vec3(0, 0, -1),
                                                         Vec3(1, 0, 0));
            }
        };
        const Vec3 spots[] = {{0, 0, 0}, {3, 0, 2}, {-3, 0, -2}, {1, 0, -4}};
        int frame = 0;
        auto moveOn = [&] {
            if (++frame % 90 == 0) body.GetTransform().SetPosition(spots[(frame / 90) % 4]);
        };
        for (int i = 0; i < 160; ++i) {
            topUp();
            moveOn();
            runtime.Step();
        }
        int64_t walking = 0, attacking = 0, live = 0;
        for (auto _ : state) {
            runtime.Step();
            state.PauseTiming();
            for (auto& e : enemies) {
                game::Enemy* enemy = e.Get();
                if (!enemy) continue;
                ++live;
                walking += enemy->GetComponent<game::EnemyMovement>()->IsMoving;
                attacking += enemy->GetComponent<game::EnemySwordAttack>()->IsAttacking;
            }
            topUp();
            moveOn();
            TouchColdMemory();
            state.ResumeTiming();
        }
        double n = double(std::max<int64_t>(state.iterations(), 1));
        state.counters["enemies"] = double(live) / n;
        state.counters["walking"] = double(walking) / n;
        state.counters["attacking"] = double(attacking) / n;
        state.SetItemsProcessed(state.iterations());
        state.SetLabel("items = frames");
    }
    game::SetSlicingDataOverride(nullptr);
}
BENCHMARK(BM_FrameLevel40Enemies200Halves)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

namespace {

using namespace engine;

// ---- Projectiles ------------------------------------------------------------------------------------------

// One headless frame (fixed 1/60 s clock, null renderer, physics, tweens) of a level in play with 500 of the
// authored arrows in flight over the ground, each with its trail: half fly straight across the level, half
// home on one of eight targets that circle the player. Arrows that time out are replaced, and the targets
// moved, outside the timing, with the caches evicted as the rest of a real frame does.
void BM_Frame500Projectiles(benchmark::State& state) {
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    game::GameManagerData data;
    game::SetSlicingDataOverride(&data);
    {
        Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
        RenderOptions ro;
        ro.backend = RenderBackend::Null;
        runtime.AddModule(CreateRenderModule(ro));
        runtime.AddModule(std::make_unique<TweenModule>());

        BenchLevel bench = MakeBenchLevel();
        GameObject& root = *bench.root;
        game::LevelManager& level = *bench.level;
        AssetRef<Template> arrow("templates/projectiles/arrow");
        if (!arrow.Get()) {
            state.SkipWithError("authored arrow missing");
            return;
        }
        std::vector<GameObject*> targets;
        for (int i = 0; i < 8; ++i) targets.push_back(&GameObject::Create("Target", root.GetTransform()));
        float orbit = 0;
        auto moveTargets = [&] {
            orbit += 0.01f;
            for (size_t i = 0; i < targets.size(); ++i) {
                float a = orbit + static_cast<float>(i) * 0.785398f;
                targets[i]->GetTransform().SetPosition(Vec3(6 * std::sin(a), 1.2f, 6 * std::cos(a)));
            }
        };
        moveTargets();
        root.SetActive(true);
        runtime.Step();
        level.StartGameplay();
        runtime.Step();

        struct Flight {
            Ref<game::Projectile> projectile;
            bool homing;
        };
        std::vector<Flight> flights;
        int launched = 0;
        auto launch = [&](bool homing) {
            float a = static_cast<float>(launched) * 0.618034f * 6.2831853f;
            Vec3 from(18 * std::sin(a), 1.2f, 18 * std::cos(a));
            Vec3 across(-std::sin(a + 0.4f), 0, -std::cos(a + 0.4f));
            GameObject& go = Instantiate(*arrow.Get(), from, Quat(1, 0, 0, 0), &root.GetTransform());
            auto* p = go.GetComponent<game::Projectile>();
            game::ProjectileParam param;
            param.direction = across;
            p->Create(param);
            if (homing) p->m_targetObj.Reset(targets[static_cast<size_t>(launched) % targets.size()]);
            flights.push_back({Ref<game::Projectile>(p), homing});
            ++launched;
        };
        auto topUp = [&] {
            std::erase_if(flights, [](const Flight& f) { return !f.projectile || f.projectile->IsSpent(); });
            int homing = 0;
            for (const Flight& f : flights) homing += f.homing;
            for (int straight = static_cast<int>(flights.size()) - homing; straight < 250; ++straight)
                launch(false);
            for (; homing < 250; ++homing) launch(true);
        };
        for (int i = 0; i < 120; ++i) {
            topUp();
            moveTargets();
            runtime.Step();
        }
        int64_t flying = 0, homing = 0;
        for (auto _ : state) {
            runtime.Step();
            state.PauseTiming();
            for (const Flight& f : flights) {
                flying += static_cast<bool>(f.projectile);
                homing += f.projectile && f.homing;
            }
            topUp();
            moveTargets();
            TouchColdMemory();
            state.ResumeTiming();
        }
        double n = double(std::max<int64_t>(state.iterations(), 1));
        state.counters["projectiles"] = double(flying) / n;
        state.counters["homing"] = double(homing) / n;
        state.SetItemsProcessed(state.iterations());
        state.SetLabel("items = frames");
    }
    game::SetSlicingDataOverride(nullptr);
}
BENCHMARK(BM_Frame500Projectiles)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

// ---- Autoplay ---------------------------------------------------------------------------------------------

namespace {

// The level of funnel 0 with the most placed things (enemies, props, spawners): the busiest ride.
int BusiestLevel() {
    auto scene = engine::ReadFile(std::string(SLICEWAY_CONTENT_DIR) + "/scenes/main.json").value_or("");
    engine::Json j = engine::Json::parse(scene, nullptr, false);
    int best = 0;
    size_t bestCount = 0;
    for (auto& o : j["objects"])
        for (auto& c : o["components"]) {
            if (c["type"] != "GameManager") continue;
            auto& levels = c["m_levelFunnels"][0]["m_levels"];
            for (size_t i = 0; i < levels.size(); ++i) {
                std::string text = engine::ReadFile(std::string(SLICEWAY_CONTENT_DIR) + "/" +
                                                    levels[i].get<std::string>() + ".json")
                                       .value_or("");
                size_t count = 0;
                for (size_t at = text.find("\"template\""); at != std::string::npos;
                     at = text.find("\"template\"", at + 1))
                    ++count;
                if (count > bestCount) {
                    bestCount = count;
                    best = static_cast<int>(i);
                }
            }
        }
    return best;
}

// One headless frame of the busiest level of funnel 0 while the bot plays it, the game set up as the
// executable does (null renderer, UI, services, the main scene and its game manager): the bot's look at the
// world and its pointer events, then the frame they drive. When the level ends it is restarted, and the
// caches are evicted between frames, both outside the timing.
void BM_AutoplayLevelFrame(benchmark::State& state) {
    engine::SetLogEchoLevel(engine::LogLevel::Error);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    auto data = std::filesystem::temp_directory_path() / "sliceway_bench_autoplay";
    std::filesystem::remove_all(data);
    engine::DataFolder::Set(data);
    game::RunStats::Get() = {};
    int level = BusiestLevel();
    {
        app::Options options;
        options.headless = true;
        options.autoplay = true;
        options.levels.chosen = options.levels.startOnly = true;
        options.levels.indices = {level};
        engine::Runtime runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr});
        if (!app::InstallModules(runtime, options, 1, {}) || !app::LoadBuildList(runtime.Scenes()) ||
            !runtime.Scenes().LoadScene(0)) {
            state.SkipWithError("the game did not start");
            return;
        }
        auto inPlay = [] {
            game::LevelManager* l = game::LevelManager::Instance();
            return l && l->IsGameplay();
        };
        for (int i = 0; i < 3000 && !inPlay(); ++i) runtime.Step();
        if (!inPlay()) {
            state.SkipWithError("the level did not start");
            return;
        }
        int64_t restarts = 0;
        for (auto _ : state) {
            runtime.Step();
            state.PauseTiming();
            if (!inPlay()) {
                if (auto* gm = game::GameManager::Instance()) gm->RestartLevel();
                for (int i = 0; i < 600 && !inPlay(); ++i) runtime.Step();
                ++restarts;
            }
            TouchColdMemory();
            state.ResumeTiming();
        }
        state.counters["level"] = level;
        state.counters["restarts"] = static_cast<double>(restarts);
        state.SetItemsProcessed(state.iterations());
        state.SetLabel("items = frames");
        app::FinishRun(runtime, options, 1);
    }
    engine::Preferences::Flush();
}
BENCHMARK(BM_AutoplayLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(1800);

}  // namespace

BENCHMARK_MAIN();

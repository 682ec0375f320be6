// Physics costs: a pile of boxes stepping, and convex hulls built for cut halves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

/// 1,000 boxes of 0.5 m in a 10 x 10 x 10 lattice (1 m apart, each turned a little) above a ground box;
/// they fall, land and topple into a pile.
void BuildPile(Scene& scene) {
    GameObject& ground = GameObject::Create("Ground", &scene);
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().m_size = {60, 1, 60};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) {
                GameObject& box = GameObject::Create("Box", &scene);
                box.GetTransform().SetPosition({(x - 4.5f) + 0.01f * y, 0.5f + y * 1.0f, (z - 4.5f)});
                box.GetTransform().SetRotation(Euler(6.0f * x, 11.0f * z, 3.0f * y));
                box.AddComponent<BoxCollider>().m_size = Vec3(0.5f);
                box.AddComponent<Rigidbody>();
            }
}

void ClearScene(Scene& scene) {
    scene.Clear();
}

// One iteration is one physics step of the whole scene (hooks, sync, simulation, write-back, contacts).
// 300 steps (6 s) cover the fall, the landing and the pile settling; the mean is the figure to watch.
void BM_PhysicsPile1000(benchmark::State& state) {
    Runtime runtime(RuntimeOptions{kStep, nullptr});
    Scene& scene = runtime.ActiveScene();
    BuildPile(scene);
    const int64_t cycle = 300;
    int64_t done = 0;
    PhysicsWorldStats end;
    for (auto _ : state) {
        scene.RunPhysicsStep(kStep);
        if (++done % cycle == 0) {
            end = PhysicsWorld::Of(&scene)->Stats();
            state.PauseTiming();
            ClearScene(scene);
            BuildPile(scene);
            state.ResumeTiming();
        }
    }
    state.counters["active_at_end"] = end.activeBodies;
    state.counters["pairs_at_end"] = end.touchingPairs;
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel("items = body steps");
}
BENCHMARK(BM_PhysicsPile1000)->Unit(benchmark::kMillisecond)->Iterations(300);

/// A closed 64-vertex mesh with every vertex on its hull: points on an ellipsoid, as a cut half's outline.
std::shared_ptr<Mesh> HullMesh(std::mt19937& rng) {
    std::normal_distribution<float> n(0, 1);
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 64; ++i) {
        Vec3 p = glm::normalize(Vec3(n(rng), n(rng), n(rng)));
        mesh->positions.push_back(p * Vec3(0.5f, 0.3f, 0.4f));
    }
    ConvexHull hull;
    BuildConvexHull(mesh->positions.data(), mesh->positions.size(), hull);
    mesh->positions = hull.vertices;
    mesh->subMeshes.push_back({hull.triangles});
    mesh->MarkChanged();
    return mesh;
}

// One iteration builds 200 hulls of 64 vertices and adds them to the world as dynamic bodies: what a burst
// of cuts asks of physics (a mesh collider and a rigid body on each new half).
void BM_ConvexHullCreate(benchmark::State& state) {
    Runtime runtime(RuntimeOptions{kStep, nullptr});
    Scene& scene = runtime.ActiveScene();
    PhysicsWorld& world = *PhysicsWorld::Of(&scene);
    std::mt19937 rng(3);
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 200; ++i) meshes.push_back(HullMesh(rng));
    std::vector<GameObject*> halves;
    for (int i = 0; i < 200; ++i) {
        GameObject& go = GameObject::Create("Half", &scene);
        go.GetTransform().SetPosition({(i % 20) * 1.5f, 1.0f + (i / 20) * 1.5f, 0});
        halves.push_back(&go);
    }
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            auto& collider = halves[i]->AddComponent<MeshCollider>();
            collider.m_convex = true;
            collider.SetMesh(meshes[i]);
            halves[i]->AddComponent<Rigidbody>();
        }
        world.SyncTransforms();
        state.PauseTiming();
        for (GameObject* go : halves) {
            Destroy(*go->GetComponent<Rigidbody>());
            Destroy(*go->GetComponent<MeshCollider>());
        }
        scene.RunEndOfFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.SetLabel("items = hulls");
}
BENCHMARK(BM_ConvexHullCreate)->Unit(benchmark::kMillisecond);

/// `count` hull halves (64-point ellipsoids of 0.5 x 0.3 x 0.4 m) in a grid on a ground, touching it.
std::vector<GameObject*> BuildRestingHalves(Scene& scene, const std::vector<std::shared_ptr<Mesh>>& meshes,
                                            int count) {
    std::vector<GameObject*> halves;
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        GameObject& go = GameObject::Create("Half", &scene);
        go.GetTransform().SetPosition({(i % side - side / 2) * 1.1f, 0.3f, (i / side - side / 2) * 0.9f});
        auto& collider = go.AddComponent<MeshCollider>();
        collider.m_convex = true;
        collider.SetMesh(meshes[static_cast<size_t>(i) % meshes.size()]);
        go.AddComponent<Rigidbody>();
        halves.push_back(&go);
    }
    return halves;
}

void BuildGround(Scene& scene) {
    GameObject& ground = GameObject::Create("Ground", &scene);
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().m_size = {100, 1, 100};
}

std::vector<std::shared_ptr<Mesh>> HullMeshes(int count) {
    std::mt19937 rng(11);
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < count; ++i) meshes.push_back(HullMesh(rng));
    return meshes;
}

// One iteration is one physics step of 800 hull halves resting on a ground (after a second to settle).
void BM_PhysicsHalves800Resting(benchmark::State& state) {
    Runtime runtime(RuntimeOptions{kStep, nullptr});
    Scene& scene = runtime.ActiveScene();
    BuildGround(scene);
    BuildRestingHalves(scene, HullMeshes(32), 800);
    for (int i = 0; i < 50; ++i) scene.RunPhysicsStep(kStep);
    for (auto _ : state) scene.RunPhysicsStep(kStep);
    PhysicsWorldStats end = PhysicsWorld::Of(&scene)->Stats();
    state.counters["active_at_end"] = end.activeBodies;
    state.counters["pairs_at_end"] = end.touchingPairs;
    state.SetItemsProcessed(state.iterations() * 800);
    state.SetLabel("items = body steps");
}
BENCHMARK(BM_PhysicsHalves800Resting)->Unit(benchmark::kMillisecond);

// One iteration is the frame in which `range(0)` halves resting on a ground expire together: their
// destruction at the end of the frame and the next physics step, which settles the world without them.
void BM_PhysicsRemoveHalves(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Runtime runtime(RuntimeOptions{kStep, nullptr});
    Scene& scene = runtime.ActiveScene();
    BuildGround(scene);
    auto meshes = HullMeshes(32);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<GameObject*> halves = BuildRestingHalves(scene, meshes, count);
        for (int i = 0; i < 3; ++i) scene.RunPhysicsStep(kStep);
        state.ResumeTiming();
        for (GameObject* go : halves) Destroy(*go);
        scene.RunEndOfFrame();
        scene.RunPhysicsStep(kStep);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("items = halves removed");
}
BENCHMARK(BM_PhysicsRemoveHalves)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(10);

// The hull computation alone, per hull of 64 points.
void BM_ConvexHullBuild64(benchmark::State& state) {
    std::mt19937 rng(5);
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 64; ++i) meshes.push_back(HullMesh(rng));
    ConvexHull hull;
    size_t i = 0;
    for (auto _ : state) {
        const Mesh& m = *meshes[i++ % meshes.size()];
        BuildConvexHull(m.positions.data(), m.positions.size(), hull);
        benchmark::DoNotOptimize(hull.volume);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = hulls");
}
BENCHMARK(BM_ConvexHullBuild64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Physics costs: a pile of boxes stepping, and convex hulls built for cut halves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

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

// Steps a scene built by `build`, rebuilding it every 300 steps (6 s: the fall, the landing and the
// settling) outside the timing. One iteration is one step; returns the world's figures at the last rebuild.
template <class Build>
PhysicsWorldStats StepCycles(benchmark::State& state, Build build, int64_t bodies) {
    Runtime runtime(RuntimeOptions{kStep, nullptr});
    Scene& scene = runtime.ActiveScene();
    build(scene);
    const int64_t cycle = 300;
    int64_t done = 0;
    PhysicsWorldStats end;
    for (auto _ : state) {
        scene.RunPhysicsStep(kStep);
        if (++done % cycle == 0) {
            end = PhysicsWorld::Of(&scene)->Stats();
            state.PauseTiming();
            ClearScene(scene);
            build(scene);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * bodies);
    state.SetLabel("items = body steps");
    return end;
}

// One iteration is one physics step of the whole scene (hooks, sync, simulation, write-back, contacts).
// 300 steps (6 s) cover the fall, the landing and the pile settling; the mean is the figure to watch.
void BM_PhysicsPile1000(benchmark::State& state) {
    PhysicsWorldStats end = StepCycles(state, BuildPile, 1000);
    state.counters["active_at_end"] = end.activeBodies;
    state.counters["pairs_at_end"] = end.touchingPairs;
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
// They are kept awake, as in the game, where a half lives about 1.3 s and never gets to sleep.
void BM_PhysicsHalves800Resting(benchmark::State& state) {
    Runtime runtime(RuntimeOptions{kStep, nullptr});
    Scene& scene = runtime.ActiveScene();
    BuildGround(scene);
    std::vector<GameObject*> halves = BuildRestingHalves(scene, HullMeshes(32), 800);
    for (int i = 0; i < 50; ++i) scene.RunPhysicsStep(kStep);
    for (auto _ : state) {
        state.PauseTiming();
        for (GameObject* go : halves) go->GetComponent<Rigidbody>()->WakeUp();
        state.ResumeTiming();
        scene.RunPhysicsStep(kStep);
    }
    PhysicsWorldStats end = PhysicsWorld::Of(&scene)->Stats();
    state.counters["active_at_end"] = end.activeBodies;
    state.counters["pairs_at_end"] = end.touchingPairs;
    state.SetItemsProcessed(state.iterations() * 800);
    state.SetLabel("items = body steps");
}
BENCHMARK(BM_PhysicsHalves800Resting)->Unit(benchmark::kMillisecond)->Iterations(200);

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

/// One ragdoll in a T-pose with its feet `lift` above the ground: pelvis, chest and head, two-part arms and
/// legs (11 bodies); cone-twist joints at the neck, spine, shoulders and hips, hinges at elbows and knees.
void BuildRagdoll(Scene& scene, Vec3 at, float yaw) {
    Quat turn = Euler(0, yaw, 0);
    auto part = [&](const char* name, Vec3 local, float mass) -> GameObject& {
        GameObject& go = GameObject::Create(name, &scene);
        go.GetTransform().SetPositionAndRotation(at + turn * local, turn);
        go.AddComponent<Rigidbody>().m_mass = mass;
        return go;
    };
    auto box = [](GameObject& go, Vec3 size) { go.AddComponent<BoxCollider>().m_size = size; };
    auto capsule = [](GameObject& go, float radius, float height, int direction) {
        auto& c = go.AddComponent<CapsuleCollider>();
        c.m_radius = radius;
        c.m_height = height;
        c.m_direction = direction;
    };
    auto cone = [](GameObject& go, GameObject& to, Vec3 anchor, Vec3 toAnchor, Vec3 axis, float swing,
                   float twist) {
        auto& j = go.AddComponent<ConeTwistJoint>();
        j.m_connectedBody.Reset(to.GetComponent<Rigidbody>());
        j.m_anchor = anchor;
        j.m_connectedAnchor = toAnchor;
        j.m_axis = axis;
        j.m_swingLimit = swing;
        j.m_twistLimit = twist;
    };
    auto hinge = [](GameObject& go, GameObject& to, Vec3 anchor, Vec3 toAnchor, Vec3 axis, float lower,
                    float upper) {
        auto& j = go.AddComponent<HingeJoint>();
        j.m_connectedBody.Reset(to.GetComponent<Rigidbody>());
        j.m_anchor = anchor;
        j.m_connectedAnchor = toAnchor;
        j.m_axis = axis;
        j.m_useLimits = true;
        j.m_lowerLimit = lower;
        j.m_upperLimit = upper;
    };
    GameObject& pelvis = part("Pelvis", {0, 1.0f, 0}, 10);
    box(pelvis, {0.3f, 0.2f, 0.2f});
    GameObject& chest = part("Chest", {0, 1.35f, 0}, 15);
    box(chest, {0.35f, 0.4f, 0.2f});
    cone(chest, pelvis, {0, -0.2f, 0}, {0, 0.1f, 0}, {0, 1, 0}, 30, 20);
    GameObject& head = part("Head", {0, 1.72f, 0}, 4);
    head.AddComponent<SphereCollider>().m_radius = 0.12f;
    cone(head, chest, {0, -0.12f, 0}, {0, 0.2f, 0}, {0, 1, 0}, 40, 30);
    for (float side : {-1.0f, 1.0f}) {
        GameObject& upperArm = part("UpperArm", {0.35f * side, 1.48f, 0}, 2);
        capsule(upperArm, 0.05f, 0.3f, 0);
        cone(upperArm, chest, {-0.15f * side, 0, 0}, {0.175f * side, 0.13f, 0}, {side, 0, 0}, 70, 30);
        GameObject& lowerArm = part("LowerArm", {0.68f * side, 1.48f, 0}, 1.5f);
        capsule(lowerArm, 0.045f, 0.3f, 0);
        hinge(lowerArm, upperArm, {-0.15f * side, 0, 0}, {0.15f * side, 0, 0}, {0, 1, 0}, -140, 0);
        GameObject& upperLeg = part("UpperLeg", {0.1f * side, 0.65f, 0}, 7);
        capsule(upperLeg, 0.07f, 0.45f, 1);
        cone(upperLeg, pelvis, {0, 0.225f, 0}, {0.1f * side, -0.1f, 0}, {0, -1, 0}, 50, 20);
        GameObject& lowerLeg = part("LowerLeg", {0.1f * side, 0.2f, 0}, 4);
        capsule(lowerLeg, 0.06f, 0.45f, 1);
        hinge(lowerLeg, upperLeg, {0, 0.225f, 0}, {0, -0.225f, 0}, {1, 0, 0}, 0, 140);
    }
}

void BuildRagdolls(Scene& scene) {
    BuildGround(scene);
    for (int i = 0; i < 40; ++i)
        BuildRagdoll(scene, {(i % 8 - 3.5f) * 2.5f, 0.5f + 0.3f * (i % 3), (i / 8 - 2.0f) * 2.5f},
                     37.0f * static_cast<float>(i));
}

// One iteration is one physics step of 40 ragdolls (440 bodies, 400 joints) falling onto a ground and
// folding up on it; 300 steps (6 s) cover the fall and the settling, then the scene is built again.
void BM_PhysicsRagdolls40(benchmark::State& state) {
    PhysicsWorldStats end = StepCycles(state, BuildRagdolls, 440);
    state.counters["joints"] = end.joints;
    state.counters["active_at_end"] = end.activeBodies;
}
BENCHMARK(BM_PhysicsRagdolls40)->Unit(benchmark::kMillisecond)->Iterations(300);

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

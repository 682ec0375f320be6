/*
 * Times three CPU costs with no GPU work: submitting a frame of meshes, laying out a wrapped
 * paragraph and advancing live particles. Each benchmark builds its own data before its timed
 * loop, so setup stays out of the figures, and then repeats the same call on it. The scene and
 * particle benchmarks create a Runtime before any GameObject, while the text one needs only a
 * font.
 */
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Text.h"

namespace {

using namespace engine;

// One iteration is one frame's CPU work for 1,000 mesh renderers with 10 materials: culling, sorting
// and submitting them to a recording back end (no GPU). About a tenth of them lie behind the camera.
void BM_RenderSubmit1000(benchmark::State& state) {
    SetLogEchoLevel(LogLevel::Error);
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    auto module = CreateRenderModuleWithDevice(std::make_unique<RecordingDevice>(), {1280, 720});
    // Taken before the move below, which leaves `module` empty; the renderer itself stays where it
    // is, owned by the runtime.
    Renderer& renderer = *module;
    runtime.AddModule(std::move(module));

    auto& camGo = GameObject::Create("Camera");
    camGo.GetTransform().SetPosition({0, 5, -40});
    // The farthest mesh lies 100 units ahead (z from -40 to 60), so the far plane culls none.
    camGo.AddComponent<Camera>().m_farClipPlane = 500;

    std::vector<MaterialPtr> materials;
    for (int i = 0; i < 10; ++i) {
        auto m = Material::Create();
        m->color = Color(i / 10.0f, 0.5f, 1 - i / 10.0f);
        materials.push_back(m);
    }
    const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule};
    // The library may call this function several times to find an iteration count; reseeding gives
    // each call the same scene.
    Random::Seed(1);
    for (int i = 0; i < 1000; ++i) {
        auto& go = GameObject::Create("R");
        float z = Random::Range(-45.0f, 60.0f);  // the camera sits at -40: some fall behind it
        go.GetTransform().SetPosition({Random::Range(-30.0f, 30.0f), Random::Range(0.0f, 10.0f), z});
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.m_mesh = SharedPrimitive(shapes[i % 3]);
        mr.m_materials = {materials[static_cast<size_t>(Random::Range(0, 10))]};
        mr.m_castShadows = false;
    }
    renderer.Render();  // uploads meshes once
    for (auto _ : state) {
        renderer.Render();
        benchmark::DoNotOptimize(renderer.LastFrameStats().drawCalls);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Both counters describe the last frame alone; nothing moves between frames, so it stands for
    // the others.
    state.counters["drawn"] = renderer.LastFrameStats().drawCalls;
    state.counters["materialBinds"] = renderer.LastFrameStats().materialChanges;
}
BENCHMARK(BM_RenderSubmit1000)->Unit(benchmark::kMicrosecond);

// One iteration lays out one 200-character paragraph wrapped into a 400 px box.
void BM_TextLayoutParagraph(benchmark::State& state) {
    auto font = Font::Default();
    if (!font) {
        state.SkipWithError("DejaVu Sans missing");
        return;
    }
    const std::string text =
        "Schneide die Früchte in zwei Hälften, weiche den Pfeilen aus und sammle Münzen auf dem Weg. "
        "Slice every crate, dodge the arrows and collect the coins along the path before the gate closes.";
    TextSettings s;
    s.fontSize = 24;
    s.boxSize = {400, 0};
    for (auto _ : state) benchmark::DoNotOptimize(font->Layout(text, s).glyphs.size());
    // size() counts bytes, so in UTF-8 each of the three umlauts counts as two items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

// One iteration advances 1,000 live particles by one 60 Hz frame.
void BM_ParticleSimulate1000(benchmark::State& state) {
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    auto& ps = GameObject::Create("P").AddComponent<ParticleSystem>();
    ps.m_playOnAwake = false;
    ps.m_maxParticles = 1000;
    // At 1/60 s a step, a lifetime of 1e9 s takes 6e10 iterations to run out, so the load stays at
    // 1,000 particles. Set before Emit, so that the new particles start with it.
    ps.m_startLifetime = {1e9f, 1e9f};
    ps.m_gravityModifier = 1;
    ps.Emit(1000);
    for (auto _ : state) ps.Simulate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParticleSimulate1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "kit/posteffects/FogOfWarEffect.h"
#include "kit/posteffects/FogOfWarLightSource.h"

namespace {

using namespace engine;

const char* kFogUniforms = R"(
uniform sampler2D u_mainTex;
uniform vec4 m_lightPositions[4];
uniform vec4 m_lightColors[4];
uniform float _MaxDistance;
uniform float _Smoothness;
)";

// One iteration is one frame's CPU work for a camera over 100 meshes, on a recording back end (no GPU),
// with the fog of war fed by 6 markers (argument 1) or without it (argument 0): the difference is the
// effect's own cost on the main thread.
void BM_FrameWithFogOfWar(benchmark::State& state) {
    SetLogEchoLevel(LogLevel::Error);
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    auto module = CreateRenderModuleWithDevice(std::make_unique<RecordingDevice>(), {1280, 720});
    Renderer& renderer = *module;
    runtime.AddModule(std::move(module));
    auto& camGo = GameObject::Create("Camera");
    camGo.SetTag("MainCamera");
    camGo.GetTransform().SetPosition({0, 2, -10});
    camGo.AddComponent<Camera>();
    if (state.range(0)) {
        auto& fog = camGo.AddComponent<kit::FogOfWarEffect>();
        fog.m_shader = Shader::FromSource("fog bench", kFogUniforms);
    }
    for (int i = 0; i < 100; ++i) {
        auto& go = GameObject::Create("R");
        go.GetTransform().SetPosition({static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10)});
        go.AddComponent<MeshRenderer>().m_mesh = SharedPrimitive(PrimitiveType::Cube);
        if (i % 16 == 0) go.AddComponent<kit::FogOfWarLightSource>();
    }
    runtime.Step();
    for (auto _ : state) {
        renderer.Render();
        benchmark::DoNotOptimize(renderer.LastFrameStats().drawCalls);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithFogOfWar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

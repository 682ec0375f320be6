/*
 * Times three engine paths: queueing and draining events, instantiating a template, and stepping a
 * frame full of components that do nothing. Each benchmark builds its own world or listener before
 * its loop, so setup stays out of the figures. The item counts scale the results to one event, one
 * object or one component.
 */
#include <benchmark/benchmark.h>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace {

struct Sink : kit::IEventListener {
    int64_t count = 0;
    void OnEvent(const kit::BaseEvent&) override { ++count; }
};

// One iteration queues and drains 1,000 events.
void BM_EventBusQueueDrain(benchmark::State& state) {
    kit::EventManager::Reset();
    Sink sink;
    kit::EventManager::AddListener(&sink, kit::EventId<kit::Event_LevelCompleted>());
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        // Allocating each event is inside the timing, so the cost per event includes it.
        for (int i = 0; i < kBatch; ++i)
            kit::EventManager::QueueEvent(std::make_unique<kit::Event_LevelCompleted>());
        kit::EventManager::Process(1.0f);
        kit::EventManager::Process(1.0f);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // The bus was given the address of a local, so it is reset before sink goes out of scope.
    kit::EventManager::Reset();
}
BENCHMARK(BM_EventBusQueueDrain);

class Spin : public engine::Component {
  public:
    float m_speed = 1;
    engine::Vec3 m_axis{0, 1, 0};
    engine::Ref<engine::GameObject> m_target;
    // These names are the keys the template's JSON uses; it sets m_speed and m_target and leaves
    // m_axis out.
    static void Reflect(engine::TypeBuilder<Spin>& t) {
        t.Field("m_speed", &Spin::m_speed).Field("m_axis", &Spin::m_axis).Field("m_target", &Spin::m_target);
    }
};
ENGINE_REGISTER_COMPONENT(Spin);

// Empty overrides leave only the engine's own cost of updating components to measure.
class Empty : public engine::Component {
  protected:
    void OnUpdate() override {}
    void OnLateUpdate() override {}
};

// The root and 199 children make the 200 objects counted per iteration. Child 20, for example,
// sits at x = 2 with m_speed 20, and each child's m_target names Part0, so references are part of
// the load.
std::shared_ptr<engine::Template> MakeTemplate200() {
    using engine::Json;
    Json root = {{"name", "Root"}, {"children", Json::array()}};
    for (int i = 0; i < 199; ++i) {
        root["children"].push_back(
            {{"name", "Part" + std::to_string(i)},
             {"transform", {{"position", {i * 0.1, 0, 0}}, {"rotation", {0, i, 0}}}},
             {"components", {{{"type", "Spin"}, {"m_speed", i}, {"m_target", "Part0"}}}}});
    }
    engine::LoadContext ctx("bench");
    return engine::Template::FromJson("bench", root, ctx);
}

// One iteration instantiates a 200-object template (the copies are destroyed outside the timing).
void BM_InstantiateTemplate200(benchmark::State& state) {
    engine::SetLogEchoLevel(engine::LogLevel::Error);
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    auto tmpl = MakeTemplate200();
    for (auto _ : state) {
        engine::GameObject& go = engine::Instantiate(*tmpl);
        state.PauseTiming();
        engine::Destroy(go);
        // Stepping while the clock is paused keeps the frame that follows Destroy out of the
        // measurement.
        rt.Step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

// One iteration is a whole frame with 10,000 enabled components on 1,000 objects.
void BM_Frame10kComponents(benchmark::State& state) {
    engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject& go = engine::GameObject::Create("o");
        for (int k = 0; k < 10; ++k) go.AddComponent<Empty>();
    }
    // One untimed frame first, so that work done only on the components' first frame is not
    // measured.
    rt.Step();
    for (auto _ : state) rt.Step();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10kComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

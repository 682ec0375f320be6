/*
 * Runs the frame loop that ties the clock, modules and scenes together. Step advances time, polls
 * modules and pumps background loads, then sends one phase at a time through the persistent scene
 * and the active scene, so both finish their updates before either runs its late updates. Run
 * repeats Step until Quit sets a flag that is read between frames, so the current frame still
 * completes. The newest Runtime becomes the current one.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/LeakCheck.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
Runtime* s_current = nullptr;
}

Runtime::Runtime(RuntimeOptions options) : m_options(std::move(options)) {
    if (!m_options.clock)
        m_options.clock = m_options.fixedFrameDelta > 0
                              ? std::shared_ptr<Clock>(std::make_shared<ManualClock>())
                              : std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    Time::Reset(m_options.clock);
    m_scenes.SetDeterministicLoads(m_options.fixedFrameDelta > 0);
    s_current = this;
}

Runtime::~Runtime() {
    // Scenes shut down while the modules still exist, so hooks run by the teardown can still reach
    // them.
    m_scenes.Shutdown();
    m_modules.clear();
    if (s_current == this) {
        s_current = nullptr;
        ReportShutdownLeaks();  // every scene is gone: what is left was never destroyed
    }
}

Runtime& Runtime::Current() {
    return *s_current;
}
Runtime* Runtime::TryCurrent() {
    return s_current;
}

void Runtime::AddModule(std::unique_ptr<EngineModule> module) {
    m_modules.push_back(std::move(module));
}

int Runtime::PhysicsStepsDue() {
    float interval = Time::FixedDeltaTime();
    if (interval <= 0.0f) {
        m_physicsAccumulator = 0;
        return 0;
    }
    m_physicsAccumulator += Time::DeltaTime();
    // Never more steps than the longest frame allows, so a stall cannot snowball.
    int maxSteps = std::max(1, static_cast<int>(std::ceil(Time::MaximumDeltaTime() / interval)));
    // With an interval of 0.25 and 0.6 accumulated, 2 steps run and 0.1 carries over. The 1e-6
    // counts a sum that rounding left just short of a full step, and the clamp below removes the
    // tiny negative rest this can cause.
    int steps = static_cast<int>(m_physicsAccumulator / interval + 1e-6);
    if (steps > maxSteps) {
        steps = maxSteps;
        m_physicsAccumulator = 0;
    } else {
        m_physicsAccumulator -= steps * static_cast<double>(interval);
        if (m_physicsAccumulator < 0) m_physicsAccumulator = 0;
    }
    return steps;
}

void Runtime::Step() {
    auto frameStart = std::chrono::steady_clock::now();
    Time::BeginFrame(m_options.fixedFrameDelta);
    for (auto& m : m_modules) m->BeginFrame();
    m_scenes.PumpAsync();

    int steps = PhysicsStepsDue();
    // Physics hooks skip components that have not started, so starts run first when a step is due;
    // the call after the steps picks up what physics created.
    if (steps > 0) m_scenes.ForEachScene([](Scene& s) { s.RunStarts(); });
    float interval = Time::FixedDeltaTime();
    for (int i = 0; i < steps; ++i) m_scenes.ForEachScene([&](Scene& s) { s.RunPhysicsStep(interval); });

    m_scenes.ForEachScene([](Scene& s) { s.RunStarts(); });
    m_scenes.ForEachScene([](Scene& s) { s.RunUpdates(); });
    m_scenes.ForEachScene([](Scene& s) { s.RunFrameRoutines(); });
    m_scenes.ForEachScene([](Scene& s) { s.RunLateUpdates(); });
    for (auto& m : m_modules) m->Render();
    m_scenes.ForEachScene([](Scene& s) { s.RunEndOfFrame(); });
    m_scenes.ActivatePending();
    for (auto& m : m_modules) m->EndFrame();
    ++m_framesRun;
    frameFinished(std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count());
}

int Runtime::Run(int64_t maxFrames) {
    while (!m_quit && (maxFrames < 0 || m_framesRun < maxFrames)) Step();
    m_scenes.ForEachScene([](Scene& s) { s.BroadcastQuit(); });
    return m_exitCode;
}

void Runtime::Quit(int exitCode) {
    m_quit = true;
    m_exitCode = exitCode;
}

void Runtime::NotifyFocus(bool focused) {
    if (focused == m_focused) return;
    m_focused = focused;
    m_scenes.ForEachScene([&](Scene& s) { s.BroadcastFocus(focused); });
}

}  // namespace engine

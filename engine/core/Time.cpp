/*
 * Holds the frame time state in one static struct that the Time functions read and write. Once per
 * frame BeginFrame reads the clock, derives a capped and then a scaled delta, and adds both to the
 * running times. BeginPhysicsStep and EndPhysicsStep bracket the span in which DeltaTime returns
 * the physics interval instead.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace engine {

double SystemClock::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ManualClock::Now() {
    return m_now.load();
}
void ManualClock::Advance(double s) {
    double cur = m_now.load();
    // A failed exchange reloads `cur`, so concurrent advances add up and none is lost.
    while (!m_now.compare_exchange_weak(cur, cur + s)) {
    }
}
void ManualClock::Set(double s) {
    m_now.store(s);
}

namespace {
struct TimeState {
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    double start = 0;
    double lastFrameClock = 0;
    bool firstFrame = true;
    float delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0;
    int64_t frameCount = 0;
    float timeScale = 1;
    float fixedDelta = 0.02f;
    float maxDelta = 1.0f / 3.0f;
    int targetFps = 60;
    bool inPhysics = false;
    double fixedFrame = 0;
    float physicsInterval = 0;
    std::function<int64_t()> wall;
};
TimeState& S() {
    static TimeState s = [] {
        TimeState t;
        t.start = t.clock->Now();
        t.lastFrameClock = t.start;
        return t;
    }();
    return s;
}
}  // namespace

float Time::DeltaTime() {
    return S().inPhysics ? S().physicsInterval : S().delta;
}
float Time::UnscaledDeltaTime() {
    return S().unscaledDelta;
}
float Time::TimeSinceStart() {
    return static_cast<float>(S().time);
}
float Time::UnscaledTime() {
    return static_cast<float>(S().unscaledTime);
}
double Time::RealtimeSinceStartup() {
    return S().clock->Now() - S().start;
}
int64_t Time::FrameCount() {
    return S().frameCount;
}
bool Time::InPhysicsStep() {
    return S().inPhysics;
}
double Time::FixedFrameDelta() {
    return S().fixedFrame;
}
float Time::TimeScale() {
    return S().timeScale;
}
void Time::SetTimeScale(float scale) {
    S().timeScale = std::max(0.0f, scale);
}
float Time::FixedDeltaTime() {
    return S().fixedDelta;
}
void Time::SetFixedDeltaTime(float interval) {
    S().fixedDelta = std::max(0.0f, interval);
}
float Time::MaximumDeltaTime() {
    return S().maxDelta;
}
void Time::SetMaximumDeltaTime(float s) {
    // The floor keeps the upper bound of the clamp in BeginFrame above its lower bound of 0.
    S().maxDelta = std::max(0.001f, s);
}
int Time::TargetFrameRate() {
    return S().targetFps;
}
void Time::SetTargetFrameRate(int fps) {
    S().targetFps = fps;
}

int64_t Time::UtcNowSeconds() {
    if (S().wall) return S().wall();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
void Time::SetWallClock(std::function<int64_t()> clock) {
    S().wall = std::move(clock);
}

void Time::Reset(std::shared_ptr<Clock> clock) {
    // The wall clock override survives the reset; everything else returns to its default,
    // including time scale and frame rate. A null `clock` leaves the fresh SystemClock in place.
    auto wall = S().wall;
    S() = TimeState{};
    S().wall = wall;
    if (clock) S().clock = std::move(clock);
    S().start = S().clock->Now();
    S().lastFrameClock = S().start;
}
Clock& Time::GetClock() {
    return *S().clock;
}

void Time::BeginFrame(double fixedFrameDelta) {
    TimeState& s = S();
    s.fixedFrame = fixedFrameDelta;
    double now;
    if (fixedFrameDelta > 0) {
        // Frame 0 does not advance the clock: with a step of 0.02 it starts at the clock's current
        // value with delta 0, and frame 1 comes 0.02 later. A clock of another type is just read.
        if (auto* manual = dynamic_cast<ManualClock*>(s.clock.get()); manual && !s.firstFrame)
            manual->Advance(fixedFrameDelta);
        now = s.clock->Now();
    } else {
        now = s.clock->Now();
    }
    double raw = s.firstFrame ? 0.0 : now - s.lastFrameClock;
    if (!s.firstFrame) s.frameCount++;  // the first frame is frame 0
    s.firstFrame = false;
    s.lastFrameClock = now;
    // The cap also limits the running times. With the default cap of 1/3, a stall of 0.5 s counts
    // as 0.333 s, and at time scale 0.5 as 0.167 s of scaled time. A clock set backwards gives 0.
    s.unscaledDelta = static_cast<float>(std::clamp(raw, 0.0, static_cast<double>(s.maxDelta)));
    s.delta = s.unscaledDelta * s.timeScale;
    s.unscaledTime += s.unscaledDelta;
    s.time += s.delta;
}

void Time::BeginPhysicsStep(float interval) {
    S().inPhysics = true;
    S().physicsInterval = interval;
}
void Time::EndPhysicsStep() {
    S().inPhysics = false;
}

}  // namespace engine

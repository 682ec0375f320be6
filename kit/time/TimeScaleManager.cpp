/*
 * Drives the engine's time scale from two sources, a nested pause count and one curve-driven slow
 * motion, and scales the physics interval to match. The static calls write into one shared
 * ArbiterState; pauses act at once, while slow-motion requests wait for Step, which the arbiter
 * component runs on its update. Step applies the request, then acts on the timer's state, then
 * advances the timer, so the end of a curve is noticed one step later. While the pause count is
 * above 0, Step leaves both request and timer alone.
 */
#include "kit/time/TimeScaleManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::TimeScaleManager);

namespace {
struct ArbiterState {
    engine::Ref<TimeScaleManager> instance;
    int32_t refCount = 0;
    Timer slowMotionTimer;
    float fixedDeltaTimeDefault = 0;
    // Hold at the bottom of the curve; cleared once the hold begins, so that the rest can play to
    // its end.
    bool wait = false;
    // Last scale taken from the curve; a larger next value means the curve has begun to rise.
    float prevTimeScale = 1;
    int32_t curveIndex = 0;
    TimeScaleManager::SlowMotionRequest requestedSlowMo = TimeScaleManager::SlowMotionRequest::None;
    // Kept apart from curveIndex, so a request naming another curve does not switch a slow motion
    // already under way.
    int32_t requestedCurveIndex = 0;
    // The request is renewed every frame: a missing curve is reported once, not once a frame.
    int32_t lastMissingCurve = -1;
};
ArbiterState& S() {
    static ArbiterState s;
    return s;
}
// Physics follows the time scale; until an arbiter has read the normal interval there is nothing to scale.
void ApplyPhysicsInterval() {
    // With a normal interval of 0.02 and a time scale of 0.25 this sets 0.005.
    if (S().fixedDeltaTimeDefault > 0)
        engine::Time::SetFixedDeltaTime(engine::Time::TimeScale() * S().fixedDeltaTimeDefault);
}
}  // namespace

void TimeScaleManager::Reflect(engine::TypeBuilder<TimeScaleManager>& t) {
    t.Field("m_slowMotionTimeScaleCurves", &TimeScaleManager::m_slowMotionTimeScaleCurves)
        .Field("m_slowMotionDuration", &TimeScaleManager::m_slowMotionDuration)
        .Field("m_slowMotionSmallerTimeScaleTreshold",
               &TimeScaleManager::m_slowMotionSmallerTimeScaleTreshold);
}

TimeScaleManager* TimeScaleManager::Instance() {
    return S().instance.Get();
}

engine::Signal<>& TimeScaleManager::OnPause() {
    static engine::Signal<> s;
    return s;
}
engine::Signal<>& TimeScaleManager::OnUnpause() {
    static engine::Signal<> s;
    return s;
}

void TimeScaleManager::Pause() {
    ArbiterState& s = S();
    bool first = s.refCount == 0;
    if (first) {
        engine::Time::SetTimeScale(0.0f);
        ApplyPhysicsInterval();
    }
    // Counted before the signal, so a listener that asks IsPaused gets true.
    ++s.refCount;
    if (first) OnPause().Emit();
}

void TimeScaleManager::Unpause() {
    ArbiterState& s = S();
    // Keeps the count from going below 0, where a later Pause would not be the first and would not
    // freeze the game.
    if (s.refCount == 0) return;
    if (--s.refCount > 0) return;
    engine::Time::SetTimeScale(1.0f);
    ApplyPhysicsInterval();
    OnUnpause().Emit();
}

bool TimeScaleManager::IsPaused() {
    return S().refCount > 0;
}
int32_t TimeScaleManager::PauseDepth() {
    return S().refCount;
}

// Step does not clear the request: it stays in force until the next call or ResetState replaces
// it.
void TimeScaleManager::SetSlowMotionEnabled(bool on, int32_t curveIndex) {
    S().requestedSlowMo = on ? SlowMotionRequest::Enable : SlowMotionRequest::Disable;
    S().requestedCurveIndex = curveIndex;
}
bool TimeScaleManager::IsSlowMotionEnabled() {
    return S().requestedSlowMo == SlowMotionRequest::Enable;
}
TimeScaleManager::SlowMotionRequest TimeScaleManager::RequestedSlowMotion() {
    return S().requestedSlowMo;
}

TimerState TimeScaleManager::SlowMotionState() {
    return S().slowMotionTimer.State();
}
const Timer& TimeScaleManager::SlowMotionTimer() {
    return S().slowMotionTimer;
}
int32_t TimeScaleManager::CurrentCurveIndex() {
    return S().curveIndex;
}
float TimeScaleManager::FixedDeltaTimeDefault() {
    return S().fixedDeltaTimeDefault;
}

bool TimeScaleManager::HasCurve(int32_t curveIndex) const {
    return curveIndex >= 0 && curveIndex < static_cast<int32_t>(m_slowMotionTimeScaleCurves.size()) &&
           m_slowMotionTimeScaleCurves[static_cast<size_t>(curveIndex)].Length() > 0;
}

const engine::Curve* TimeScaleManager::CurrentCurve() const {
    // The index outlives the arbiter that set it, so it is checked again against this component's
    // own list.
    int32_t i = S().curveIndex;
    return HasCurve(i) ? &m_slowMotionTimeScaleCurves[static_cast<size_t>(i)] : nullptr;
}

void TimeScaleManager::StartSlowMotion(bool wait, int32_t curveIndex) {
    ArbiterState& s = S();
    TimeScaleManager* arbiter = s.instance.Get();
    // Step calls this on each unpaused step while the request is Enable; the state test makes the
    // repeats do nothing.
    if (!arbiter || s.slowMotionTimer.State() != TimerState::Disabled) return;
    if (!arbiter->HasCurve(curveIndex)) {
        if (s.lastMissingCurve != curveIndex)
            engine::LogError("Slow-motion curve {0} is not authored; no slow motion", curveIndex);
        s.lastMissingCurve = curveIndex;
        return;
    }
    s.lastMissingCurve = -1;
    s.curveIndex = curveIndex;
    s.slowMotionTimer.Start(arbiter->m_slowMotionDuration);
    s.wait = wait;
    s.prevTimeScale = arbiter->GetNextSlowMotionTimeScale();
    // A window holds the game frozen; the curve takes over once it lets go.
    if (s.refCount == 0) engine::Time::SetTimeScale(s.prevTimeScale);
}

void TimeScaleManager::StopSlowMotion() {
    S().slowMotionTimer.Unpause();
}

void TimeScaleManager::PauseSlowMotion() {
    ArbiterState& s = S();
    s.slowMotionTimer.Pause();
    // Without this a released slow motion would be held again as soon as it rose. The timer keeps
    // its time, so it resumes where it stopped.
    s.wait = false;
    // A rise is noticed only after the bottom was passed, so the lowest key is used rather than
    // the last sample.
    engine::Time::SetTimeScale(GetLowestCurveValue());
}

float TimeScaleManager::GetNextSlowMotionTimeScale() const {
    const engine::Curve* curve = CurrentCurve();
    if (!curve) return 1.0f;
    float p = S().slowMotionTimer.Progress();
    float v = std::max(kMinTimeScale, curve->Evaluate(p));
    // With 0.3 in force and 0.4 on the curve this returns 0.3, so an early bump does not look like
    // a rise to Step. Skipped while paused, when the scale of 0 would drag the result down to
    // kMinTimeScale.
    if (p < m_slowMotionSmallerTimeScaleTreshold && !IsPaused())
        return std::max(kMinTimeScale, std::min(engine::Time::TimeScale(), v));
    return v;
}

float TimeScaleManager::GetLowestCurveValue() const {
    float lowest = 1.0f;
    if (const engine::Curve* curve = CurrentCurve())
        for (const engine::CurveKey& k : curve->Keys()) lowest = std::min(lowest, k.value);
    return std::max(kMinTimeScale, lowest);
}

void TimeScaleManager::Step(float unscaledDeltaTime) {
    ArbiterState& s = S();
    if (s.refCount == 0) {
        switch (s.requestedSlowMo) {
            case SlowMotionRequest::Disable:
                StopSlowMotion();
                break;
            case SlowMotionRequest::Enable:
                StartSlowMotion(true, s.requestedCurveIndex);
                break;
            case SlowMotionRequest::None:
                break;
        }
        // A slow motion started or released just above is already Running here, so it acts in the
        // same step.
        switch (s.slowMotionTimer.State()) {
            case TimerState::Elapsed:
                if (s.wait) {
                    PauseSlowMotion();
                } else {
                    engine::Time::SetTimeScale(1.0f);
                    s.slowMotionTimer.Stop();
                }
                break;
            case TimerState::Running: {
                float v = GetNextSlowMotionTimeScale();
                // Past the threshold, samples of 0.3, 0.2 and then 0.35 trigger the hold at the
                // third.
                if (s.wait && v > s.prevTimeScale) {
                    PauseSlowMotion();  // the curve starts to rise: hold at its deepest
                } else {
                    engine::Time::SetTimeScale(v);
                    s.prevTimeScale = engine::Time::TimeScale();
                }
                break;
            }
            case TimerState::Disabled:
            case TimerState::Paused:
                break;
        }
        s.slowMotionTimer.UpdateInternal(unscaledDeltaTime);
    }
    ApplyPhysicsInterval();
}

void TimeScaleManager::ResetState() {
    ArbiterState& s = S();
    // Saved before the wipe: the engine may still run on a scaled interval, which the next arbiter
    // would read as the normal one.
    float normalInterval = s.fixedDeltaTimeDefault;
    s = ArbiterState{};
    engine::Time::SetTimeScale(1.0f);
    if (normalInterval > 0) engine::Time::SetFixedDeltaTime(normalInterval);
}

void TimeScaleManager::OnCreate() {
    ArbiterState& s = S();
    if (s.instance && s.instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    s.instance.Reset(this);
    // Only the first arbiter of a run reads it: a later one could be created mid slow motion, when the
    // interval in force is a scaled one.
    if (s.fixedDeltaTimeDefault <= 0) s.fixedDeltaTimeDefault = engine::Time::FixedDeltaTime();
}

void TimeScaleManager::OnUpdate() {
    if (S().instance.Get() != this) return;  // a duplicate lives on until the end of its frame
    Step(engine::Time::UnscaledDeltaTime());
}

void TimeScaleManager::OnDestroy() {
    ArbiterState& s = S();
    // The end of a duplicate must not clear the real arbiter.
    if (s.instance.Get() != this) return;
    // The pause count and the last request stay behind, so Unpause still works and the next
    // arbiter carries on from them.
    s.instance.Reset();
    // Nobody is left to bring the game back from a slow motion: end it here rather than leave the game slow.
    if (s.slowMotionTimer.State() != TimerState::Disabled) {
        s.slowMotionTimer.Stop();
        if (s.refCount == 0) engine::Time::SetTimeScale(1.0f);
    }
    ApplyPhysicsInterval();
}

}  // namespace kit

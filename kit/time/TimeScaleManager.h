#pragma once
// The one owner of the game's time scale: nested pauses from windows, and slow motions that follow an
// authored curve of time scale over their progress.
//
// Pausing is counted by depth: the first Pause sets the time scale to 0, the last Unpause sets it to 1. A
// slow motion never pauses the game: curve values are clamped to at least kMinTimeScale, so a curve that
// touches 0 only slows the game to a crawl and still plays out.
//
// Gameplay renews a request every frame (SetSlowMotionEnabled); the per-frame Step acts on it. A requested
// slow motion falls along its curve, is held at the curve's lowest key while the request stays on, and rises
// along the rest of the curve once it is withdrawn. A slow motion started directly (StartSlowMotion with wait
// false) plays its curve once. Slow-motion progress runs on unscaled time, so it is independent of the scale
// it sets. While paused, nothing of the slow motion advances.
//
// Every step, Pause and Unpause also set the physics step interval to time scale x the interval at normal
// speed, so physics keeps the same number of steps per real second in slow motion and does not step while
// paused. Unpause brings normal speed back whatever the slow motion is doing; a held one stays held (at
// normal speed) until its request ends, then plays the rest of its curve.
//
// The state is static: it is shared by the whole program and survives level changes. The component holds the
// authored curves; the first one created is the arbiter and later ones destroy their object. Main thread
// only. One step costs constant work: at most two curve evaluations.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Signal.h"
#include "engine/math/Curve.h"
#include "kit/time/Timer.h"

namespace kit {

class TimeScaleManager : public engine::Component {
  public:
    enum class SlowMotionRequest : int32_t { None = 0, Enable = 1, Disable = 2 };

    /// The slowest a slow motion may make the game; only a pause reaches 0.
    static constexpr float kMinTimeScale = 0.01f;

    /// Time scale over progress 0..1, indexed by the game's slow-motion kind.
    std::vector<engine::Curve> m_slowMotionTimeScaleCurves;
    /// Unscaled seconds for a whole curve.
    float m_slowMotionDuration = 1.0f;
    /// Below this progress the time scale can only fall.
    float m_slowMotionSmallerTimeScaleTreshold = 0.5f;

    static void Reflect(engine::TypeBuilder<TimeScaleManager>& t);

    /// The live arbiter, or nullptr.
    static TimeScaleManager* Instance();
    /// Raised on the first Pause and on the last Unpause.
    static engine::Signal<>& OnPause();
    static engine::Signal<>& OnUnpause();

    /// Nests: the game stays paused until every Pause has its Unpause. An Unpause without a Pause does
    /// nothing.
    static void Pause();
    static void Unpause();
    static bool IsPaused();
    static int32_t PauseDepth();

    /// Records the request; the next Step acts on it. Callers renew it every frame.
    static void SetSlowMotionEnabled(bool on, int32_t curveIndex);
    /// The latest request is Enable.
    static bool IsSlowMotionEnabled();
    static SlowMotionRequest RequestedSlowMotion();

    /// Starts a slow motion on curve `curveIndex` when none is under way; otherwise nothing. With `wait` it
    /// is held at its lowest value instead of rising. Nothing happens without an arbiter or for a curve index
    /// that has no authored curve (logged). While paused the time scale stays 0; the curve takes over on
    /// Unpause.
    static void StartSlowMotion(bool wait, int32_t curveIndex);
    /// A held slow motion resumes and rises along the rest of its curve; otherwise nothing.
    static void StopSlowMotion();
    /// The slow motion's state: Disabled = none, Running = on its curve, Paused = held, Elapsed = just ended.
    static TimerState SlowMotionState();
    static const Timer& SlowMotionTimer();
    /// The curve of the current (or last) slow motion.
    static int32_t CurrentCurveIndex();
    /// The physics step interval at normal speed, read when the first arbiter was created.
    static float FixedDeltaTimeDefault();

    /// Holds a running or just-ended slow motion at the curve's lowest value.
    void PauseSlowMotion();
    /// The curve's value at the timer's progress, clamped to kMinTimeScale; during the first part (progress
    /// below the threshold) never above the time scale in force.
    float GetNextSlowMotionTimeScale() const;
    /// The smallest of 1 and every key value of the current curve, clamped to kMinTimeScale.
    float GetLowestCurveValue() const;

    /// One arbiter step with the frame's unscaled delta. The component runs it every frame.
    void Step(float unscaledDeltaTime);

    /// Back to the start-up state: no pause, no request, no slow motion, no arbiter; time scale 1 and the
    /// physics interval at its normal value. For a fresh run (tests).
    static void ResetState();

  protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    const engine::Curve* CurrentCurve() const;
    bool HasCurve(int32_t curveIndex) const;
};

}  // namespace kit

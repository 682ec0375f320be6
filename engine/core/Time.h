#pragma once
// Frame time. The runtime advances it once per frame from an injectable clock, so tests step frames with
// exact times. All values are seconds. Main thread only, except RealtimeSinceStartup().
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    /// Monotonic seconds.
    virtual double Now() = 0;
};

/// The monotonic clock of the machine.
class SystemClock final : public Clock {
  public:
    double Now() override;
};

/// A clock that moves only when told to. Thread-safe.
class ManualClock final : public Clock {
  public:
    double Now() override;
    void Advance(double seconds);
    void Set(double seconds);

  private:
    std::atomic<double> m_now{0.0};
};

class Time {
  public:
    // Per frame
    static float DeltaTime();          ///< scaled; inside a physics step the physics interval
    static float UnscaledDeltaTime();  ///< real frame duration, capped at MaximumDeltaTime
    static float TimeSinceStart();     ///< scaled time since start
    static float UnscaledTime();
    static double RealtimeSinceStartup();  ///< clock now minus start, any thread
    static int64_t FrameCount();
    static bool InPhysicsStep();
    /// The fixed frame step of a deterministic run (headless, tests); 0 when frames follow the real clock.
    /// Work that would wait on the machine's clock waits on frames instead then.
    static double FixedFrameDelta();

    static float TimeScale();
    static void SetTimeScale(float scale);  ///< negative values are clamped to 0
    /// Physics interval in scaled seconds; 0 stops physics.
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float interval);
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);

    /// Seconds since the Unix epoch, UTC. Injectable for tests.
    static int64_t UtcNowSeconds();
    static void SetWallClock(std::function<int64_t()> clock);

    // Driven by the runtime.
    static void Reset(std::shared_ptr<Clock> clock);
    static Clock& GetClock();
    /// Starts a frame: reads the clock (or advances a fixed step) and updates every delta.
    static void BeginFrame(double fixedFrameDelta = 0.0);
    static void BeginPhysicsStep(float interval);
    static void EndPhysicsStep();
};

}  // namespace engine

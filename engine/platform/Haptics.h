#pragma once
// Haptic feedback by kind. The platform layer only knows the kinds and their patterns; a back end that can
// really vibrate (a game controller's rumble, installed by the services module) plugs in here.
#include <cstdint>
#include <functional>

namespace engine {

/// The kinds the game passes around as 32-bit values.
enum class HapticKind : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

const char* HapticKindName(HapticKind kind);

/// Motor strengths in [0, 1] and a duration; the same table serves every back end.
struct HapticPattern {
    float lowFrequency = 0;
    float highFrequency = 0;
    uint32_t milliseconds = 0;
};

class Haptics {
  public:
    /// Plays `kind` on the back end; without one, or when it has nothing to play on, writes a log line
    /// instead. `None` plays nothing. Main thread.
    static void Play(HapticKind kind);
    /// The 32-bit form the configuration stores; values outside the kinds are logged and ignored.
    static void Play(int32_t kind);

    static HapticPattern PatternFor(HapticKind kind);

    /// Returns true when it played the pattern. An empty function removes the back end.
    using Backend = std::function<bool(HapticKind, const HapticPattern&)>;
    static void SetBackend(Backend backend);
};

}  // namespace engine

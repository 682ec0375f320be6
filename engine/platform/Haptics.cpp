/*
 * Turns a haptic kind into a fixed motor pattern and offers it to a replaceable back end. The
 * integer Play() checks its range and forwards to the typed one, which looks up the pattern, calls
 * the back end and falls back to a debug log line. The back end is one process-wide function,
 * empty until SetBackend() is called.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
Haptics::Backend& CurrentBackend() {
    static Haptics::Backend backend;
    return backend;
}
}  // namespace

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return "Selection";
        case HapticKind::Success:
            return "Success";
        case HapticKind::Warning:
            return "Warning";
        case HapticKind::Failure:
            return "Failure";
        case HapticKind::LightImpact:
            return "LightImpact";
        case HapticKind::MediumImpact:
            return "MediumImpact";
        case HapticKind::HeavyImpact:
            return "HeavyImpact";
        case HapticKind::RigidImpact:
            return "RigidImpact";
        case HapticKind::SoftImpact:
            return "SoftImpact";
        case HapticKind::None:
            return "None";
    }
    // Reached only by a value cast from outside the enumerators; the switch has no default.
    return "Unknown";
}

HapticPattern Haptics::PatternFor(HapticKind kind) {
    // Notifications buzz twice as long as impacts; rigid impacts are short and sharp, soft ones low.
    switch (kind) {
        // The order is low-frequency strength, high-frequency strength, milliseconds: here the low
        // motor stays off and the high one runs at a quarter strength for 20 ms.
        case HapticKind::Selection:
            return {0.0f, 0.25f, 20};
        case HapticKind::Success:
            return {0.3f, 0.6f, 120};
        case HapticKind::Warning:
            return {0.5f, 0.5f, 150};
        case HapticKind::Failure:
            return {0.8f, 0.4f, 200};
        case HapticKind::LightImpact:
            return {0.2f, 0.3f, 40};
        case HapticKind::MediumImpact:
            return {0.45f, 0.5f, 60};
        case HapticKind::HeavyImpact:
            return {0.9f, 0.7f, 80};
        case HapticKind::RigidImpact:
            return {0.3f, 1.0f, 30};
        case HapticKind::SoftImpact:
            return {0.5f, 0.1f, 70};
        case HapticKind::None:
            return {};
    }
    return {};
}

void Haptics::Play(HapticKind kind) {
    if (kind == HapticKind::None) return;
    HapticPattern pattern = PatternFor(kind);
    // The emptiness test must come first, since calling an empty std::function throws. A back end
    // that returns false falls through to the log line.
    if (auto& backend = CurrentBackend(); backend && backend(kind, pattern)) return;
    // Without a device a haptic is only a trace: one per cut would drown the log.
    LogDebug("Haptic {0}", HapticKindName(kind));
}

void Haptics::Play(int32_t kind) {
    // Relies on Selection being the lowest value and None the highest, with no gaps. So 9 passes
    // and plays nothing, while -1 and 10 are logged; a kind added after None would be rejected.
    if (kind < static_cast<int32_t>(HapticKind::Selection) || kind > static_cast<int32_t>(HapticKind::None)) {
        LogWarning("Unknown haptic kind {0}", kind);
        return;
    }
    Play(static_cast<HapticKind>(kind));
}

void Haptics::SetBackend(Backend backend) {
    CurrentBackend() = std::move(backend);
}

}  // namespace engine

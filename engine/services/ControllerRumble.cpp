/*
 * Plays a haptic pattern on the first SDL game controller that opens. The controller is looked up
 * on demand in Play and kept open between calls, so one plugged in or removed later is picked up
 * by the next Play.
 */
#include "engine/services/ControllerRumble.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::services {

struct ControllerRumble::Impl {
    bool subsystem = false;
    SDL_GameController* controller = nullptr;

    SDL_GameController* Find() {
        if (controller && SDL_GameControllerGetAttached(controller)) return controller;
        // A handle whose controller was unplugged must be closed before the scan below overwrites
        // the pointer.
        if (controller) SDL_GameControllerClose(controller);
        controller = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            if ((controller = SDL_GameControllerOpen(i))) break;
        }
        return controller;
    }
};

ControllerRumble::ControllerRumble() : m_impl(std::make_unique<Impl>()) {
    m_impl->subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!m_impl->subsystem) LogInfo("No game controller support ({0}); haptics are logged", SDL_GetError());
}

ControllerRumble::~ControllerRumble() {
    if (m_impl->controller) SDL_GameControllerClose(m_impl->controller);
    if (m_impl->subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllerRumble::Play(const HapticPattern& pattern) {
    if (!m_impl->subsystem) return false;
    SDL_GameController* c = m_impl->Find();
    if (!c) return false;
    // Clamping first keeps the product within 16 bits: 0.5 gives 32767, and 1.7 gives 65535 like
    // 1.0.
    auto strength = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 0xFFFF); };
    return SDL_GameControllerRumble(c, strength(pattern.lowFrequency), strength(pattern.highFrequency),
                                    pattern.milliseconds) == 0;
}

}  // namespace engine::services

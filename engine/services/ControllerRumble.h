#pragma once
// Haptics on a connected game controller's rumble motors: the desktop stand-in for a phone's vibration.
#include <memory>

#include "engine/platform/Haptics.h"

namespace engine::services {

class ControllerRumble {
  public:
    ControllerRumble();
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    /// True when a controller took the pattern; false without one or when it cannot rumble.
    bool Play(const HapticPattern& pattern);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine::services

/*
 * States a rope moves between: load held, load freed, reconnection pending.
 */
#pragma once
#include <cstdint>

namespace kit {

enum class RopeControllerState : int32_t { Connected = 0, Cut = 1, Resetting = 2 };

}  // namespace kit

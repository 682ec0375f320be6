#pragma once
// The kinds of slow motion; each is the index of its curve in the time-scale arbiter's curves.
#include <cstdint>

namespace game {

enum class SlowMotionType : int32_t { Slow = 0, Slower = 1, Slowest = 2 };

}  // namespace game

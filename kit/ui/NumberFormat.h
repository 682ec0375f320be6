#pragma once
// Short texts for counters that must fit a small badge: 1234 -> "1234", 12345 -> "12.3K",
// 1234567 -> "1.23M". Three significant digits from ten thousand on, cut (not rounded) so a counter never
// shows more than the player holds and never jumps to the next unit early.
#include <cstdint>
#include <string>

namespace kit {

std::string FormatLongNumber(int64_t value);

}  // namespace kit

#include "FuzzSupport.h"

#include "engine/core/Log.h"

namespace fuzz {

void Quiet() {
    // One above the highest level: nothing is echoed; captures, if any, still see every line.
    engine::SetLogEchoLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
}

}  // namespace fuzz

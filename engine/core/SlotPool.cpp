/*
 * Logs slots left in use for the pool template, out of line so that SlotPool.h needs no logging
 * header.
 */
#include "engine/core/SlotPool.h"

#include "engine/core/Log.h"

namespace engine {

void ReportSlotLeaks(std::string_view poolName, size_t live) {
#ifndef NDEBUG
    if (live > 0) LogWarning("{0} {1} still in use at shutdown", live, std::string(poolName));
#else
    (void)poolName;
    (void)live;
#endif
}

}  // namespace engine

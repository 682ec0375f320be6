/*
 * Reports failed ENGINE_ASSERT and ENGINE_CHECK conditions through the log, after which an
 * assertion ends the process and a check returns to its caller.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    LogError("Assertion failed: {0} ({1}) at {2}:{3}", message, condition, file, line);
    // abort need not flush stdio buffers.
    std::fflush(stderr);
    std::abort();
}

void CheckFailed(const char* condition, const char* message, const char* file, int line) {
    LogError("Check failed: {0} ({1}) at {2}:{3}", message, condition, file, line);
}

}  // namespace engine::detail

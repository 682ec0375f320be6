/*
 * Checks that a failed ENGINE_CHECK yields false and logs its message, and that a failed
 * ENGINE_ASSERT ends the process with its message in debug builds.
 */
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

int Guarded(int* p) {
    if (!ENGINE_CHECK(p != nullptr, "null input")) return -1;
    return *p;
}

TEST(Check, ReturnsTheConditionAndLogsOncePerSite) {
    LogCapture capture;
    int v = 5;
    EXPECT_EQ(Guarded(&v), 5);
    EXPECT_EQ(Guarded(nullptr), -1);
    EXPECT_EQ(Guarded(nullptr), -1);
    // Both failing calls pass through the same check in Guarded, so a single entry is expected.
    EXPECT_EQ(capture.Count("null input"), 1);
}

#ifndef NDEBUG
TEST(AssertDeathTest, AbortsInDebugBuilds) {
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3, "arithmetic"), "arithmetic");
}
#endif

}  // namespace
}  // namespace engine

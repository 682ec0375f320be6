/*
 * Drives ReportShutdownLeaks through registered counters and checks its result, which rises by one
 * for each pool still holding records, with live engine objects counted as one more pool. The log
 * text is expected only without NDEBUG, the returned count in either build. Registrations outlast
 * a test, so each test unregisters its names.
 */
#include "engine/core/LeakCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {
namespace {

#ifdef NDEBUG
constexpr bool kLogs = false;
#else
constexpr bool kLogs = true;
#endif

TEST(LeakCheck, OneLinePerPoolStillHoldingRecords) {
    // Objects other tests of this program left alive count too (ctest runs each test on its own).
    const size_t objects = Object::LiveCount();
    const size_t base = objects > 0 ? 1 : 0;
    size_t bodies = 3, meshes = 0;
    RegisterLeakCheck("test bodies", [&] { return bodies; });
    // The callback reads the variable by reference, so setting meshes to 2 later changes the next
    // report without registering again.
    RegisterLeakCheck("test meshes", [&] { return meshes; });
    {
        LogCapture log;
        EXPECT_EQ(ReportShutdownLeaks(), base + 1);
        EXPECT_EQ(log.Contains("3 test bodies still in use at shutdown"), kLogs);
        EXPECT_FALSE(log.Contains("test meshes")) << "an empty pool is not reported";
    }
    {
        Object probe;
        meshes = 2;
        LogCapture log;
        // Bodies, meshes and engine objects give one each; probe guarantees the last, whatever
        // base was.
        EXPECT_EQ(ReportShutdownLeaks(), 3u);
        EXPECT_EQ(log.Contains(std::to_string(objects + 1) + " engine objects still in use at shutdown"),
                  kLogs);
        EXPECT_EQ(log.Contains("2 test meshes still in use at shutdown"), kLogs);
    }
    UnregisterLeakCheck("test bodies");
    UnregisterLeakCheck("test meshes");
    LogCapture log;
    EXPECT_EQ(ReportShutdownLeaks(), base);
    EXPECT_FALSE(log.Contains("test bodies") || log.Contains("test meshes"));
}

TEST(LeakCheck, RegisteringANameAgainReplacesIt) {
    RegisterLeakCheck("test pool", [] { return size_t{5}; });
    RegisterLeakCheck("test pool", [] { return size_t{0}; });
    EXPECT_EQ(ReportShutdownLeaks(), Object::LiveCount() > 0 ? 1u : 0u);
    UnregisterLeakCheck("test pool");
}

}  // namespace
}  // namespace engine

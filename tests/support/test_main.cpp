#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable: log lines are checked through LogCapture where they matter.
    if (!std::getenv("SLICEWAY_TEST_LOG")) engine::SetLogEchoLevel(engine::LogLevel::Error);
    return RUN_ALL_TESTS();
}

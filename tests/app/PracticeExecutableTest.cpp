// The practice started from the command line: it runs in its own scene, and a bad mode is a bad argument.
#include <gtest/gtest.h>

#include "app/ExecutableSupport.h"

namespace {

using namespace exe_test;

TEST(PracticeExecutable, ModePracticeRunsThePracticeScene) {
    auto r = RunGame("--headless --mode practice --frames 90 --data " + TempDir("practice"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Scene \"practice\" active"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
}

TEST(PracticeExecutable, AnUnknownModeIsABadArgument) {
    auto r = RunGame("--headless --mode arcade --frames 1");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--mode \"arcade\" is not a mode"), std::string::npos) << r.output;
}

}  // namespace

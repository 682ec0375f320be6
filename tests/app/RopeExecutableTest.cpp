#include <gtest/gtest.h>

#include <string>

#include "engine/content/Json.h"
#include "tests/app/ExecutableSupport.h"

namespace {
using namespace exe_test;

// Level 1 hangs two crates over the path; the bot swings through their ropes as it rides under them, and
// the summary counts each rope once. Stopped a little after the gallows, which is all the test needs.
TEST(RopeExecutable, TheBotCutsTheRopesOfTheFirstGallows) {
    std::string data = TempDir("rope_bot");
    std::string summary = data + "/summary.json";
    auto r = RunGame("--headless --size 540x960 --autoplay --level 1 --data " + data + "/save --summary " +
                     summary + " --frames 1500");
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
    engine::Json sum = engine::Json::parse(ReadAll(summary), nullptr, false);
    ASSERT_TRUE(sum.is_object() && sum.contains("ropes_cut")) << ReadAll(summary);
    EXPECT_GE(sum["ropes_cut"].get<int>(), 1) << sum.dump();
    EXPECT_LE(sum["ropes_cut"].get<int>(), 2) << "a rope is counted once however often the blade passes";
}

}  // namespace

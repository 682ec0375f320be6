#include <gtest/gtest.h>

#include <string>

#include "engine/content/Json.h"
#include "tests/app/ExecutableSupport.h"

namespace {
using namespace exe_test;

// The first level ridden through after one cut: the blade at rest takes the guards it passes, the ride
// picks up coins and the key on the path, and the summary says so per level and for the run.
TEST(EnemyExecutable, TheRideCountsKillsCoinsAndKeysInTheSummary) {
    std::string data = TempDir("enemy_summary");
    std::string summary = data + "/summary.json";
    auto r = RunGame("--headless --data " + data + " --frames 7200 --replay " + SLICEWAY_TEST_FIXTURES +
                     "/app/fixtures/cut.txt --summary " + summary);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    engine::Json sum = engine::Json::parse(ReadAll(summary), nullptr, false);
    ASSERT_TRUE(sum.is_object() && sum["levels"].is_array() && !sum["levels"].empty()) << ReadAll(summary);
    const engine::Json& first = sum["levels"][0];
    ASSERT_TRUE(first.contains("kills") && first.contains("coins") && first.contains("keys")) << first.dump();
    EXPECT_GE(first["kills"].get<int>(), 1) << first.dump();
    EXPECT_EQ(sum["kills"].get<int>(), first["kills"].get<int>()) << sum.dump();
    // The level's win reward is in its coins from the start; pickups come on top.
    EXPECT_GT(first["coins"].get<int>(), 10) << first.dump();
    EXPECT_EQ(first["keys"].get<int>(), 1) << first.dump();
}

}  // namespace

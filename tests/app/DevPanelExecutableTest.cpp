// The developer panel through the executable: F1 shows it, and its level switcher's own buttons start
// another level, which then plays and is booked like any other.
#include <gtest/gtest.h>

#include <string>

#include "ExecutableSupport.h"
#include "engine/content/Json.h"

namespace {
using namespace exe_test;

TEST(DevPanelExecutable, LevelSwitcherButtonsStartTheChosenLevel) {
    std::string data = TempDir("devpanel");
    std::string script = data + "/script.txt";
    // On a 540 x 960 screen (origin bottom left): "Level +" at (185, 629), "Play" at (150, 592).
    WriteText(script,
              "300 key F1 down\n302 key F1 up\n"
              "320 pointer 185 629 down\n322 pointer 185 629 up\n"
              "340 pointer 150 592 down\n342 pointer 150 592 up\n"
              "500 key F5 down\n502 key F5 up\n");
    auto r = RunGame("--headless --size 540x960 --frames 700 --replay " + script + " --data " + data +
                     "/save --summary " + data + "/summary.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    engine::Json sum = engine::Json::parse(ReadAll(data + "/summary.json"), nullptr, false);
    ASSERT_TRUE(sum.is_object() && !sum["levels"].empty()) << ReadAll(data + "/summary.json");
    EXPECT_EQ(sum["levels"][0]["index"], 1);
    EXPECT_EQ(sum["levels"][0]["result"], "won");
    EXPECT_EQ(SavedInt(data + "/save", "m_levelIndex"), 2);
}

}  // namespace

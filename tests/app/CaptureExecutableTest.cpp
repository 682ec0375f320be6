// F9 through a replay writes the camera's picture below the data folder, numbered after earlier ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ExecutableSupport.h"
#include "engine/render/Texture.h"

namespace {
using namespace exe_test;

// Plays the same one-key replay twice against one data folder and compares what the Capture
// subfolder holds after each run. The second run must add 1.png and leave the bytes of 0.png as
// they were read after the first. The folder must therefore not be cleared between the two runs.
TEST(CaptureExecutable, F9WritesANewNumberedPictureEachRunAndKeepsTheEarlierOne) {
    std::string data = TempDir("capture");
    std::string script = data + "/f9.txt";
    WriteText(script, "200 key F9 down\n201 key F9 up\n");
    const std::string args = "--offscreen --size 320x180 --data " + data + " --frames 300 --replay " + script;
    const std::filesystem::path folder = std::filesystem::path(data) / "Capture";

    auto first = RunGame(args);
    // Comes before the exit code assertion, so that a machine without a GL context skips the test
    // instead of failing it.
    if (first.output.find("No OpenGL rendering") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL context on this machine";
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Count(first.output, "Capture written to"), 1) << first.output;
    std::string zero = ReadAll(folder / "0.png");
    auto picture = engine::Image::DecodePng(zero);
    ASSERT_TRUE(picture) << "0.png is a picture";
    EXPECT_EQ(picture->Width(), 320);
    EXPECT_EQ(picture->Height(), 180);

    auto second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "1.png")) << second.output;
    EXPECT_EQ(ReadAll(folder / "0.png"), zero) << "the earlier capture is left as it was";
    EXPECT_FALSE(std::filesystem::exists(folder / "2.png"));
}

}  // namespace

// Runs the real executable.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/DataFolder.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunGame(const std::string& args) {
    const char* exe = std::getenv("SLICEWAY_EXE");
    EXPECT_NE(exe, nullptr);
    std::string cmd = std::string(exe) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("sliceway_test_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(Executable, HeadlessRunOfOneHundredTwentyFramesExitsZero) {
    auto r = RunGame("--headless --frames 120 --data " + TempDir("headless"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(Executable, RepositoryContentHasNoErrors) {
    auto r = RunGame("--check-content");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(Executable, BrokenContentIsReportedWithFileAndJsonPath) {
    auto r = RunGame(std::string("--check-content --content ") + SLICEWAY_TEST_FIXTURES +
                     "/app/fixtures/bad_content");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("broken.json: /root/components/0/type: unknown component \"NoSuchComponent\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find("broken.json: /root/components/1/m_delayLoadScene: expected a number, got string"),
        std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find(
            "broken.json: /root/components/1/m_loadingBar: reference \"Missing/Bar\" resolves to nothing"),
        std::string::npos)
        << r.output;
}

TEST(Executable, UnknownFlagPrintsUsageAndExitsTwo) {
    auto r = RunGame("--no-such-flag");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    return engine::ReadFile(p).value_or("");
}

int SavedLevelIndex(const std::string& dataDir) {
    std::string text = ReadAll(std::filesystem::path(dataDir) / "Sliceway.dat");
    auto pos = text.find("\"m_levelIndex\":");
    return pos == std::string::npos ? -1 : std::atoi(text.c_str() + pos + 15);
}

TEST(Executable, ReplayedWinIsSavedAndTheNextRunResumes) {
    std::string data = TempDir("e2e");
    std::string script = data + "/win.txt";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("# win the level once it is built\n400 key F5 down\n401 key F5 up\n", f);
    fclose(f);
    std::string summary = data + "/summary.json";
    std::string args =
        "--headless --data " + data + " --frames 600 --replay " + script + " --summary " + summary;
    auto first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Scene \"main\" active"), std::string::npos) << first.output;
    EXPECT_EQ(SavedLevelIndex(data), 1) << first.output;
    std::string sum = ReadAll(summary);
    EXPECT_NE(sum.find("\"frames\": 600"), std::string::npos) << sum;
    EXPECT_NE(sum.find("\"result\": \"won\""), std::string::npos) << sum;
    auto second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(SavedLevelIndex(data), 2) << second.output;
}

TEST(Executable, BadReplayFileIsRefusedWithItsLine) {
    std::string data = TempDir("badreplay");
    std::string script = data + "/bad.txt";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("10 key F5 down\n12 pointer 10 ten move\n", f);
    fclose(f);
    auto r = RunGame("--headless --data " + data + " --frames 10 --replay " + script);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// Debug builds log every pool that still holds records once the runtime is gone; a played run has none.
TEST(Executable, PlayedRunLeavesNothingAliveAtShutdown) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not report leaks";
#endif
    std::string data = TempDir("shutdown");
    std::string script = data + "/play.txt";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    // A swipe across the targets, then a won level so the next one is built as well.
    fputs(
        "200 pointer 100 300 down\n205 pointer 500 320 move\n210 pointer 900 340 move\n212 pointer 900 340 "
        "up\n"
        "400 key F5 down\n401 key F5 up\n",
        f);
    fclose(f);
    for (const char* mode : {"--headless", "--offscreen"}) {
        auto r = RunGame(std::string(mode) + " --frames 600 --data " + data + " --replay " + script);
        EXPECT_EQ(r.exitCode, 0) << mode << "\n" << r.output;
        EXPECT_EQ(r.output.find("still in use at shutdown"), std::string::npos) << mode << "\n" << r.output;
    }
}

}  // namespace

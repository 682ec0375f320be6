// Runs the real executable.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    auto dir = std::filesystem::temp_directory_path() / ("sliceway_test_" + std::string(name) + "_" +
                                                        std::to_string(::getpid()));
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
    auto r = RunGame(std::string("--check-content --content ") + SLICEWAY_TEST_FIXTURES + "/app/fixtures/bad_content");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("broken.json: /root/components/0/type: unknown component \"NoSuchComponent\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("broken.json: /root/components/1/m_delayLoadScene: expected a number, got string"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("broken.json: /root/components/1/m_loadingBar: reference \"Missing/Bar\" resolves to nothing"),
              std::string::npos)
        << r.output;
}

TEST(Executable, UnknownFlagPrintsUsageAndExitsTwo) {
    auto r = RunGame("--no-such-flag");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace

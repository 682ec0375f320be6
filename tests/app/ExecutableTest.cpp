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

// A copy of the repository's content in which one file is replaced.
std::string ContentWith(const char* name, const std::string& file, const std::string& text) {
    std::string dir = TempDir(name);
    std::filesystem::copy(SLICEWAY_CONTENT_DIR, dir, std::filesystem::copy_options::recursive);
    engine::WriteFileAtomic(std::filesystem::path(dir) / file, text);
    return dir;
}

// The repository's file with its top-level "type" replaced by another JSON value.
std::string WithType(const std::string& file, const std::string& type) {
    std::string text = ReadAll(std::filesystem::path(SLICEWAY_CONTENT_DIR) / file);
    size_t at = text.find("\"type\"");
    size_t value = text.find(':', at) + 1;
    size_t end = text.find_first_of(",}", value);
    return text.substr(0, value) + " " + type + text.substr(end);
}

std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

int CountLines(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
}

TEST(Executable, DeeplyNestedAdsSettingsAreRefusedNotACrash) {
    std::string data = TempDir("nested_ads");
    engine::WriteFileAtomic(std::filesystem::path(data) / "ads.json", "{\"seed\": " + Nested(200000) + "}");
    auto r = RunGame("--headless --frames 30 --data " + data);
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    EXPECT_NE(
        r.output.find("ads.json are not valid JSON (line 1, column 137: nested deeper than 128 levels)"),
        std::string::npos)
        << r.output.substr(0, 2000);
}

TEST(Executable, DeeplyNestedSceneListEntryIsAContentError) {
    std::string content =
        ContentWith("nested_scenes", "scenes/scenes.json",
                    R"({"type": "scene_list", "scenes": ["scenes/boot", )" + Nested(200000) + "]}");
    auto r = RunGame("--check-content --content " + content);
    EXPECT_EQ(r.exitCode, 1) << r.output.substr(0, 2000);
    EXPECT_NE(
        r.output.find("scenes/scenes.json: /: not valid JSON: line 1, column 176: nested deeper than 128"),
        std::string::npos)
        << r.output.substr(0, 2000);
}

TEST(Executable, TypeThatIsNotAStringIsAContentErrorInTheCheckerAndTheGame) {
    struct Case {
        const char* file;
        const char* type;
        const char* checked;  // what --check-content says
        const char* played;   // what the game says when it meets the file
    };
    const Case cases[] = {
        {"levels/level_01.json", "5", "levels/level_01.json: /type: expected a string, got number",
         "levels/level_01: /type: expected \"template\", got 5"},
        {"materials/sky_day.json", "[\"material\"]",
         "materials/sky_day.json: /type: expected a string, got array",
         "materials/sky_day: /type: expected \"material\", got an array"},
        {"ui/button_sliced.json", "{\"a\": 1}", "ui/button_sliced.json: /type: expected a string, got object",
         nullptr},
    };
    for (const Case& c : cases) {
        std::string content = ContentWith("type_kind", c.file, WithType(c.file, c.type));
        auto check = RunGame("--check-content --content " + content);
        EXPECT_EQ(check.exitCode, 1) << c.file << "\n" << check.output;
        EXPECT_NE(check.output.find(c.checked), std::string::npos) << check.output;
        if (!c.played) continue;
        auto play =
            RunGame("--headless --frames 600 --content " + content + " --data " + TempDir("type_kind_data"));
        EXPECT_EQ(play.exitCode, 0) << c.file << "\n" << play.output;
        EXPECT_NE(play.output.find(c.played), std::string::npos) << play.output;
    }
}

TEST(Executable, ConfigurationThatFailsToLoadIsReportedOnce) {
    const std::string file = "config/game_manager_data.json";
    std::string text = ReadAll(std::filesystem::path(SLICEWAY_CONTENT_DIR) / file);
    text.insert(text.find('{') + 1, "\"m_noSuchField\": 1,");
    std::string content = ContentWith("bad_config", file, text);
    auto r = RunGame("--headless --frames 600 --scene training-ground --content " + content + " --data " +
                     TempDir("bad_config_data"));
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    EXPECT_EQ(CountLines(r.output, "unknown field \"m_noSuchField\""), 1) << r.output.substr(0, 2000);
}

}  // namespace

// Preferences read back from prefs.json in the data folder, whatever the file holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"

using namespace engine;

namespace {

class PreferencesFile : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::path(testing::TempDir()) / ("prefs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        DataFolder::Set(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports failure without throwing, so cleanup cannot fail
        // a test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Load(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before Reload reads it.
        std::ofstream(dir / "prefs.json") << text;
        Preferences::Reload();
    }
    std::filesystem::path dir;
};

TEST_F(PreferencesFile, ValuesThatDoNotFitReadAsMissing) {
    Load(R"({"big": 5000000000, "huge": 1e20, "half": 1.5, "fine": 7, "far": 1e300, "ratio": 0.25,
             "name": "a"})");
    EXPECT_EQ(Preferences::GetInt("fine", -1), 7);
    EXPECT_EQ(Preferences::GetInt("big", -1), -1);  // not cut down to 705032704
    EXPECT_EQ(Preferences::GetInt("huge", -1), -1);
    // A fraction is neither rounded nor cut to 1: the caller's default comes back.
    EXPECT_EQ(Preferences::GetInt("half", -1), -1);
    // 1e300 is a valid double but beyond the float range of about 3.4e38.
    EXPECT_EQ(Preferences::GetFloat("far", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("ratio", -1), 0.25f);
    EXPECT_EQ(Preferences::GetInt("name", -1), -1);
}

TEST_F(PreferencesFile, UnreadableFileStartsEmptyAndSaysWhy) {
    struct Case {
        std::string text;
        const char* log;
    };
    const Case cases[] = {
        {"{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "nested deeper than 128 levels"},
        {"{\"a\": 1,", "line 1, column 9"},
        {"[1, 2]", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Load(c.text);
        // The first two texts begin with key "a", so nothing read before the error may be kept.
        EXPECT_FALSE(Preferences::HasKey("a"));
        EXPECT_TRUE(log.Contains(c.log)) << c.log;
        EXPECT_TRUE(log.Contains((dir / "prefs.json").string()));
    }
}

}  // namespace

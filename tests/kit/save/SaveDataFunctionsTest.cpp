/*
 * Checks which leftover temporary files are removed beside a save file, and which text is accepted
 * as a record. The cleanup tests fill a private folder, make one call, then compare the returned
 * count and the files that remain. A temporary's name carries its writer's process id, so the
 * tests use real ids: one ended, one running and their own.
 */
#include "kit/save/SaveDataFunctions.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A process id that certainly ran and has ended.
pid_t DeadPid() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child stays in the process table and its id still looks
    // alive.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class StaleTemporaries : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("sliceway_tmpclean_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Touch(const fs::path& p) { std::ofstream(p) << "partial"; }
    fs::path dir;
};

TEST_F(StaleTemporaries, OnlyOurLeftoversOfEndedWritersGo) {
    const std::string dead = std::to_string(DeadPid());
    const std::string self = std::to_string(::getpid());
    const std::string live = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    // To be removed, a name must be the save file's own name, ".tmp", a process id in plain
    // digits, "_" and a number, with nothing after it.
    const Case cases[] = {
        {"Sliceway.dat.tmp" + dead + "_0", true},
        {"Sliceway.dat.tmp" + dead + "_17", true},
        // Nothing of this process is saving while it cleans up, so its own id is a leftover too.
        {"Sliceway.dat.tmp" + self + "_3", true},
        // Another process that still runs may be writing it.
        {"Sliceway.dat.tmp" + live + "_1", false},
        {"Sliceway.dat", false},
        {"Sliceway.dat.tmp" + dead + "_0.bak", false},
        {"Sliceway.dat.tmp" + dead + "_", false},
        {"Sliceway.dat.tmp" + dead, false},
        {"Sliceway.dat.tmp_1", false},
        {"Sliceway.dat.tmpx_1", false},
        {"Sliceway.dat.tmp-5_1", false},
        {"Other.dat.tmp" + dead + "_0", false},
        {"prefs.json.tmp" + dead + "_0", false},
        {"Sliceway.dat.corrupt-20260101T000000Z", false},
    };
    for (const Case& c : cases) Touch(dir / c.name);
    fs::create_directories(dir / ("Sliceway.dat.tmp" + dead + "_9"));  // a folder is never ours
    // Same name pattern one level down: the cleanup must not enter subfolders.
    const fs::path nested = dir / "sub" / ("Sliceway.dat.tmp" + dead + "_0");
    Touch(nested);

    int expected = 0;
    for (const Case& c : cases) expected += c.removed;
    EXPECT_EQ(kit::SaveDataFunctions::RemoveStaleTemporaries(dir / "Sliceway.dat"), expected);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / ("Sliceway.dat.tmp" + dead + "_9")));
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(StaleTemporaries, MissingFolderIsNothingToDo) {
    EXPECT_EQ(kit::SaveDataFunctions::RemoveStaleTemporaries(dir / "absent" / "Sliceway.dat"), 0);
}

TEST(SaveDataFunctionsParse, TellsARecordFromAnythingElse) {
    using Status = kit::SaveDataFunctions::LoadStatus;
    EXPECT_EQ(kit::SaveDataFunctions::Parse(R"({"a": 1})").status, Status::Ok);
    // "[]", "null" and "12" are valid JSON but not objects, so they are reported just like text
    // that is cut short.
    for (const char* text : {"", "{", "[]", "null", "12"}) {
        auto r = kit::SaveDataFunctions::Parse(text);
        EXPECT_EQ(r.status, Status::Unreadable) << text;
        EXPECT_FALSE(r.error.empty());
    }
}

}  // namespace

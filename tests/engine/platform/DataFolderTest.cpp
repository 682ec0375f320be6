/*
 * Checks that a product name becomes a folder created under XDG_DATA_HOME, and that names which
 * are empty, dots or hold a slash are refused without losing the current one.
 */
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "engine/core/Log.h"

using namespace engine;

TEST(DataFolder, ProductNameNamesTheFolderAndOnlyAPlainNameIsTaken) {
    auto home = std::filesystem::temp_directory_path() / ("datafolder_test_" + std::to_string(::getpid()));
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    DataFolder::Set({});
    std::string before = DataFolder::ProductName();

    ASSERT_TRUE(DataFolder::SetProductName("Sliceway"));
    EXPECT_EQ(DataFolder::Path(), home / "Sliceway");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Sliceway"));

    LogCapture log;
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "a\\b"}) {
        EXPECT_FALSE(DataFolder::SetProductName(bad)) << bad;
        EXPECT_EQ(DataFolder::ProductName(), "Sliceway") << bad;
    }
    // One log line per refused name, so a new entry in the list above needs this count raised.
    EXPECT_EQ(log.Count("cannot name a folder"), 6);
    EXPECT_EQ(DataFolder::Path(), home / "Sliceway");

    // The name is shared state, so later tests get the earlier one back.
    DataFolder::SetProductName(before);
    std::filesystem::remove_all(home);
}

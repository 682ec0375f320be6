/*
 * Checks two sides of skin selection. A pure table test asks which skin index a sword displays,
 * given the weapon's own skin, the old-sword flag and the equipped skin. The fixture test writes a
 * save file to a private temporary folder and loads it through SaveDataManager, expecting indices
 * beyond the content table to be replaced and everything else kept.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "game/skins/GameSkins.h"
#include "game/skins/SwordSkinComponent.h"

namespace {

namespace fs = std::filesystem;

// Only the category is set on each row: in these cases 1 marks a sword and 0 a trail, so a row's
// position in the list is its skin index.
kit::SkinTable TableOf(std::vector<int> categories) {
    kit::SkinTable t;
    for (int c : categories) {
        kit::SkinData d;
        d.m_category = c;
        t.m_dataArray.push_back(d);
    }
    return t;
}

TEST(SwordSkinToShow, OldSwordOnlyWhenTheTableHasASwordThere) {
    std::vector<int> full(24, 1);
    full[0] = 0;
    // Differs from the full table only at index 23, the last of its 24 rows, so the case isolates
    // the category check from the bounds check.
    std::vector<int> trailAt23 = full;
    trailAt23[23] = 0;
    struct Case {
        kit::SkinTable table;
        int weaponSkin;
        bool oldSword;
        int expected;
        const char* why;
    } cases[] = {
        {TableOf({0, 1, 1, 0, 1}), 0, true, 2, "a small table has no row 23: the equipped sword"},
        {TableOf(full), 0, true, 23, "row 23 is a sword"},
        {TableOf(trailAt23), 0, true, 2, "row 23 is a trail"},
        {TableOf(full), 0, false, 2, "flag off"},
        {TableOf(full), 7, true, 7, "the weapon's own skin first"},
        {TableOf({0, 1, 1}), 7, false, 2, "a weapon skin past the table"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::SwordSkinComponent::SwordSkinToShow(c.table, c.weaponSkin, c.oldSword, 2), c.expected)
            << c.why;
}

class SkinSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Asset roots are shared by the whole process, so they are kept here and put back in
        // TearDown.
        m_roots = engine::Assets::Roots();
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        engine::Assets::ClearCache();
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("sliceway_skinsave_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::DataFolder::Set(dir);
    }
    void TearDown() override {
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<fs::path> m_roots;
};

TEST_F(SkinSaveTest, IndicesFromAnOldSaveOutsideTheTableAreRepaired) {
    // Written by a build with a larger table: both equipped skins and one unlocked skin are past ours.
    std::ofstream(dir / "Sliceway.dat")
        << R"({"m_version": 1.2, "m_coins": 40, "m_equippedSwordSkinIndex": 57,
        "m_equippedTrailSkinIndex": 40, "m_unlockedGenericSkins": [0, 3, 99]})";
    game::SaveDataManager save;
    // The skin table has to be attached before Create and Load, since the repair of indices
    // depends on its size.
    ASSERT_TRUE(game::PrepareSkinSave(save));
    save.Create();
    bool isNew = true;
    save.Load(isNew);
    EXPECT_FALSE(isNew);
    const auto& d = save.Data();
    EXPECT_EQ(d.m_equippedSwordSkinIndex, 1) << "the first sword of the content table";
    EXPECT_EQ(d.m_equippedTrailSkinIndex, 0);
    EXPECT_EQ(d.m_unlockedGenericSkins, (std::vector<int32_t>{0, 3, 1}));
    EXPECT_EQ(d.m_coins, 40);
    EXPECT_EQ(d.m_skinRVWatchCounts.size(), static_cast<size_t>(save.SkinCount()));
}

}  // namespace

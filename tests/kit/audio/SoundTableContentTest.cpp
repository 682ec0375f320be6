/*
 * Checks the sound table twice: once as raw JSON against the list of names that get played, and
 * once through the engine's own validator and loader. The first test needs only the authored
 * content folder, so it can find a missing or doubled entry without any audio. The second adds the
 * generated content folder as another asset root and skips when that folder has no sounds. Asset
 * roots and the asset cache are shared by the whole process, so they are saved, swapped and put
 * back around the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/content/Assets.h"
#include "kit/audio/BaseSoundNames.h"
#include "kit/audio/SoundTable.h"

namespace {

// Every name the game plays, besides the kit's own.
const char* const kGameSounds[] = {"bgm_default",
                                   "slice_object_0",
                                   "enemy_spawn",
                                   "enemy_death",
                                   "enemy_shoot",
                                   "projectile_hit_success",
                                   "projectile_reflect",
                                   "hit_protector",
                                   "player_get_hit",
                                   "player_death",
                                   "player_revive",
                                   "won",
                                   "lost",
                                   "drop_collect",
                                   "open_chest",
                                   "scroll_sword_selection",
                                   "weapon_selection_tick",
                                   "weapon_selection_end"};

TEST(SoundTableContentTest, EveryNameHasOneEntryWithAClip) {
    std::ifstream in(std::string(SLICEWAY_CONTENT_DIR) + "/audio/sound_table.json");
    ASSERT_TRUE(in) << "content/audio/sound_table.json is missing";
    engine::Json json = engine::Json::parse(in);
    EXPECT_EQ(json["type"], "SoundTable");
    // Indexing the map with an unknown name yields 0, so an absent entry fails the check for 1
    // just as a doubled entry (2) does.
    std::map<std::string, int> count;
    std::map<std::string, std::string> clip;
    for (const auto& e : json["m_dataArray"]) {
        std::string id = e.value("m_ID", "");
        ++count[id];
        clip[id] = e.value("m_clip", "");
    }
    std::vector<std::string> expected(std::begin(kit::BaseSoundNames::All),
                                      std::end(kit::BaseSoundNames::All));
    expected.insert(expected.end(), std::begin(kGameSounds), std::end(kGameSounds));
    for (const std::string& name : expected) {
        EXPECT_EQ(count[name], 1) << name;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the clip path begins with this prefix.
        EXPECT_EQ(clip[name].rfind("sounds/", 0), 0u) << name << " -> " << clip[name];
    }
}

TEST(SoundTableContentTest, LoadsCleanWithTheSynthesisedClips) {
    std::filesystem::path generated = SLICEWAY_GENERATED_CONTENT_DIR;
    if (!std::filesystem::is_directory(generated / "sounds"))
        GTEST_SKIP() << "no synthesised sounds in " << generated << " (build the generated_content target)";
    auto roots = engine::Assets::Roots();
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, generated});
    // Clearing the cache after the change of roots makes the table load through the new roots
    // instead of coming from an earlier load.
    engine::Assets::ClearCache();
    engine::LoadContext ctx("audio/sound_table.json");
    (*engine::Assets::FindValidator("SoundTable"))("audio/sound_table", ctx);
    // Each validation error becomes its own non-fatal failure, so one run lists them all.
    for (const auto& e : ctx.Errors()) ADD_FAILURE() << e.ToString();
    auto table = engine::Assets::Load<kit::SoundTable>("audio/sound_table");
    ASSERT_TRUE(table);
    for (const kit::SoundData& d : table->m_dataArray) {
        // This has to be fatal, because the next line dereferences the clip.
        ASSERT_TRUE(d.m_clip) << d.m_ID;
        EXPECT_GT(d.m_clip->Length(), 0.0f) << d.m_ID;
    }
    engine::Assets::SetRoots(roots);
    engine::Assets::ClearCache();
}

}  // namespace

// Skin names are content's English; the player reads them in the language of the game.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Assets.h"
#include "engine/core/Fixture.h"
#include "engine/core/GameObject.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/skins/SkinData.h"

namespace {

using kit::LocalizationLanguage;
using kit::LocalizationSystem;

class SkinNamesTest : public test::RuntimeTest {
  protected:
    // The content roots come first because the string tables are found through them, and both
    // tables are set before Init().
    void SetUp() override {
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        auto& strings = engine::GameObject::Create("LocalizationSystem").AddComponent<LocalizationSystem>();
        strings.m_englishData.Set("strings/english");
        strings.m_germanData.Set("strings/german");
        strings.Init();
    }
    // The language is static and would otherwise carry over into the next test.
    void TearDown() override { LocalizationSystem::SetLanguage(LocalizationLanguage::English); }
};

TEST_F(SkinNamesTest, EverySkinOfTheGameIsNamedInEachLanguage) {
    auto table = engine::Assets::Load<kit::SkinTable>(kit::SkinTable::kDefaultId);
    ASSERT_TRUE(table);
    // With an empty table the loop below would pass without checking a skin.
    ASSERT_FALSE(table->m_dataArray.empty());
    for (const kit::SkinData& skin : table->m_dataArray) {
        SCOPED_TRACE(skin.m_name);
        LocalizationSystem::SetLanguage(LocalizationLanguage::English);
        EXPECT_EQ(skin.DisplayName(), skin.m_name);
        LocalizationSystem::SetLanguage(LocalizationLanguage::German);
        std::string german = skin.DisplayName();
        EXPECT_FALSE(german.empty());
        EXPECT_EQ(german.rfind("skin_", 0), std::string::npos) << "a key shown instead of a name";
        std::string key = LocalizationSystem::NameKey("skin_", skin.m_name);
        // GetString returns the key itself when it finds no string. This has to be checked apart
        // from DisplayName(), which falls back to m_name and so would hide a missing translation
        // behind a plausible English name.
        EXPECT_NE(LocalizationSystem::GetString(key), key) << "no German name: shown in English";
    }
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    // Built by hand with nothing but a name, which shows that the lookup depends on m_name and not
    // on a place in the skin table.
    kit::SkinData goldDust, unknown;
    goldDust.m_name = "Gold Dust";
    unknown.m_name = "Not In Any Table";
    EXPECT_EQ(goldDust.DisplayName(), "Goldstaub");
    EXPECT_EQ(unknown.DisplayName(), "Not In Any Table") << "a name without a string stands as it is";
}

}  // namespace

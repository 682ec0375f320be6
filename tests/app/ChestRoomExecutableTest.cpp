// The chest room played through the executable: a level won while holding a full set of keys, three chests
// opened by taps, the room left through its own close button, and the save read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ExecutableSupport.h"
#include "engine/content/Json.h"

namespace {
using namespace exe_test;
namespace fs = std::filesystem;

std::vector<int> ConfiguredChestCoins(const fs::path& content) {
    engine::Json j =
        engine::Json::parse(ReadAll(content / "config" / "game_manager_data.json"), nullptr, false);
    std::vector<int> values;
    for (auto& v : j["m_chestRewardCoinValues"]) values.push_back(v.get<int>());
    return values;
}

// Whether `total` is the sum of `count` different entries of `values`.
bool SumOfDistinct(const std::vector<int>& values, size_t from, int count, int total) {
    if (count == 0) return total == 0;
    for (size_t i = from; i < values.size(); ++i)
        if (SumOfDistinct(values, i + 1, count - 1, total - values[i])) return true;
    return false;
}

TEST(ChestRoomExecutable, WonLevelWithThreeKeysOpensTheRoomBeforeTheWinScreenAndSavesTheChests) {
    std::string data = TempDir("chest_room");
    fs::create_directories(data + "/save");
    // Three keys, and every skin owned so that each chest holds coins.
    std::string swords;
    for (int i = 1; i < 24; ++i) swords += (i > 1 ? "," : "") + std::to_string(i);
    WriteText(
        data + "/save/Sliceway.dat",
        "{\"m_keys\": 3, \"m_hasSeenPrivacyPolicy\": true, \"m_unlockedSwordSkins\": [" + swords + "]}");
    // 1280 x 720: the room's 3 x 3 grid sits in the middle; the close button at the bottom fades in 5 s
    // after the last key and is tappable a second later.
    std::string play = data + "/play.txt";
    WriteText(play,
              "300 key F5 down\n301 key F5 up\n"
              "420 pointer 543 493 down\n423 pointer 543 493 up\n"
              "450 pointer 640 400 down\n453 pointer 640 400 up\n"
              "480 pointer 737 300 down\n483 pointer 737 300 up\n"
              "510 pointer 737 300 down\n513 pointer 737 300 up\n"
              "900 pointer 640 120 down\n903 pointer 640 120 up\n");
    std::string summary = data + "/summary.json";
    auto r = RunGame("--headless --data " + data + "/save --frames 960 --replay " + play + " --summary " +
                     summary);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    engine::Json sum = engine::Json::parse(ReadAll(summary), nullptr, false);
    ASSERT_TRUE(sum.is_object() && sum["windows"].is_array()) << ReadAll(summary);
    std::vector<std::string> windows;
    for (auto& w : sum["windows"]) windows.push_back(w.get<std::string>());
    auto at = [&](const char* name) {
        return std::find(windows.begin(), windows.end(), name) - windows.begin();
    };
    ASSERT_LT(at("ChestRoom"), static_cast<long>(windows.size())) << sum["windows"].dump();
    ASSERT_LT(at("WinScreen"), static_cast<long>(windows.size())) << "the room's close leads on";
    EXPECT_LT(at("ChestRoom"), at("WinScreen"));

    EXPECT_EQ(SavedInt(data + "/save", "m_keys"), 0) << "one key per chest; the fourth tap opened nothing";
    int coins = SavedInt(data + "/save", "m_coins");
    std::vector<int> values = ConfiguredChestCoins(SLICEWAY_CONTENT_DIR);
    EXPECT_TRUE(SumOfDistinct(values, 0, 3, coins)) << coins << " is not three different chest values";
}

TEST(ChestRoomExecutable, ContentCheckNamesACoinListShorterThanTheChests) {
    std::string dir = TempDir("chest_room_check");
    fs::path content = fs::path(dir) / "content";
    fs::copy(SLICEWAY_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::path config = content / "config" / "game_manager_data.json";
    engine::Json j = engine::Json::parse(ReadAll(config), nullptr, false);
    j["m_chestRewardCoinValues"] = {20, 40, 60, 80, 100};
    WriteText(config.string(), j.dump(2));
    auto r = RunGame("--check-content --content " + content.string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("config/game_manager_data.json: /m_chestRewardCoinValues: 5 chest reward coin "
                            "values for the 9 chests of ui/windows/chest_room"),
              std::string::npos)
        << r.output;
}

}  // namespace

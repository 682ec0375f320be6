// The skin shop through the real executable: a replay buys and equips a sword, the save keeps it, and the
// next level draws the new blade.
#include <gtest/gtest.h>

#include <string>

#include "ExecutableSupport.h"
#include "engine/render/Texture.h"

namespace {

using namespace exe_test;

// Taps in a 540 x 960 window (canvas 1080 x 1920 at half scale), y from the bottom.
const char* kBuyGoldSword =
    "# open the shop, two skins to the right (Steel, Wooden, Gold), buy, close\n"
    "10 pointer 270 520 down\n12 pointer 270 520 up\n"
    "40 pointer 415 565 down\n42 pointer 415 565 up\n"
    "80 pointer 415 565 down\n82 pointer 415 565 up\n"
    "130 pointer 270 230 down\n132 pointer 270 230 up\n"
    "160 pointer 492 902 down\n162 pointer 492 902 up\n";

// Gold pixels on the blade, between the guard and the tip, in the level's first frames.
int GoldBladePixels(const std::string& png) {
    auto image = engine::Image::ReadPng(png);
    if (!image) return -1;
    int n = 0;
    for (int y = 415; y < 460; ++y)  // rows from the bottom: above the guard, below the targets
        for (int x = 295; x < 340; ++x) {
            engine::Rgba8 p = image->At(x, y);
            if (p.r > 190 && p.g > 130 && p.b < 110 && p.r > p.b + 100) ++n;
        }
    return n;
}

TEST(SkinShopExecutable, BoughtSwordIsSavedEquippedAndDrawnInTheNextLevel) {
    std::string data = TempDir("skinshop");
    WriteText(data + "/Sliceway.dat", R"({"m_version": 1.2, "m_coins": 2000})");
    WriteText(data + "/buy.txt", kBuyGoldSword);
    auto shop = RunGame("--headless --size 540x960 --frames 200 --data " + data +
                        " --scene skin-shop --replay " + data + "/buy.txt");
    ASSERT_EQ(shop.exitCode, 0) << shop.output;
    EXPECT_EQ(SavedInt(data, "m_equippedSwordSkinIndex"), 3) << ReadAll(data + "/Sliceway.dat");
    EXPECT_EQ(SavedInt(data, "m_coins"), 1500);
    std::string saved = ReadAll(data + "/Sliceway.dat");
    auto list = saved.find("\"m_unlockedGenericSkins\"");
    ASSERT_NE(list, std::string::npos);
    std::string unlocked = saved.substr(list, saved.find(']', list) - list);
    EXPECT_NE(unlocked.find('3'), std::string::npos) << unlocked;

    // The next level, and the same level on a fresh install with the steel blade.
    std::string fresh = TempDir("skinshop_fresh");
    for (const std::string& dir : {data, fresh}) {
        auto level = RunGame("--offscreen --size 540x960 --frames 500 --data " + dir + " --screenshot " +
                             dir + "/level.png");
        ASSERT_EQ(level.exitCode, 0) << level.output;
    }
    int gold = GoldBladePixels(data + "/level.png");
    int steel = GoldBladePixels(fresh + "/level.png");
    EXPECT_GT(gold, 500) << "the gold blade";
    EXPECT_LT(steel, 20) << "the steel blade";
}

}  // namespace

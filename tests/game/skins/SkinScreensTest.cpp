// The skin screens of the skin-shop scene as shipped (content table, window templates), on the manual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UiFixture.h"
#include "game/skins/SkinShop.h"
#include "game/skins/SkinShopDemo.h"
#include "game/skins/UISkinPopup.h"
#include "game/skins/UISkinProgress.h"
#include "kit/events/EventManager.h"
#include "kit/ui/UIManager.h"

namespace {

namespace fs = std::filesystem;
using kit::SkinSystem;

// Loads the skin-shop scene anew for each test. The constructor redirects the global asset roots
// and data folder before SetUp() builds the scene, and the destructor restores the roots and
// clears the shared state.
class SkinScreensTest : public test::UiTest {
  protected:
    // The old roots are saved in the initializer, before SetRoots replaces them. The cache is
    // cleared so that assets loaded under other roots are not reused, and the process id in the
    // folder name keeps test processes running side by side apart.
    SkinScreensTest() : m_roots(engine::Assets::Roots()) {
        kit::EventManager::Reset();
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        engine::Assets::ClearCache();
        m_dir = fs::temp_directory_path() / ("sliceway_skins_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        engine::DataFolder::Set(m_dir);
    }
    ~SkinScreensTest() override {
        // The pending reward lives outside the fixture, so one left by a test would be seen by the
        // next.
        game::SkinProgressReward().reset();
        kit::EventManager::Reset();
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
        fs::remove_all(m_dir);
    }
    // A failed ASSERT here keeps the test body from running, so the tests can use `demo` and
    // `skins` without checking them.
    void SetUp() override {
        engine::Json scene;
        engine::LoadContext ctx("scenes/skin-shop");
        ASSERT_TRUE(engine::Assets::ReadJson("scenes/skin-shop", scene, ctx));
        std::vector<engine::Template::Node> nodes;
        ASSERT_TRUE(engine::Template::ParseNodes(scene["objects"], nodes, ctx));
        engine::InstantiateNodes(nodes, runtime.ActiveScene(), "scenes/skin-shop");
        Frames(2);
        demo = runtime.ActiveScene().FindObjectOfType<game::SkinShopDemo>();
        skins = SkinSystem::Instance();
        ASSERT_TRUE(demo && skins);
    }
    game::SaveDataManager& Save() { return demo->Save(); }
    // A reference into the live save data: assigning to it sets the balance directly.
    int64_t& Coins() { return Save().Data().m_coins; }
    int UnlockedCount() const { return static_cast<int>(skins->GetUnlockedSkinIndices().size()); }
    // May return null, which the tests check before using the shop.
    kit::UISkinUnlock* OpenShop() {
        kit::UISkinUnlock* shop = game::OpenSkinShop();
        Frames(2);
        return shop;
    }
    /// Centres the sword strip on `skin`.
    void SelectSword(kit::UISkinUnlock& shop, int skin) {
        // Steps towards the skin by comparing indices and gives every scroll 30 frames to settle.
        // The limit of 30 steps ends the loop if the strip does not arrive. The ASSERT after it
        // leaves only this helper, not the calling test.
        for (int i = 0; i < 30 && shop.SelectedSkin() != skin; ++i) {
            shop.Scroll(skin > shop.SelectedSkin() ? 1 : -1);
            Frames(30);
        }
        ASSERT_EQ(shop.SelectedSkin(), skin);
    }

    fs::path m_dir;
    std::vector<fs::path> m_roots;
    // Not owned; both point at objects of the running scene.
    game::SkinShopDemo* demo = nullptr;
    SkinSystem* skins = nullptr;
};

TEST_F(SkinScreensTest, ShopBuysTheCentredSwordAndEquipsIt) {
    kit::UISkinUnlock* shop = OpenShop();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->GetCurrentCategory(), SkinSystem::kCategorySword);
    const int gold = 3;
    SelectSword(*shop, gold);
    // Taken from the content table, so the test holds when the price is changed there.
    const int64_t price = skins->GetSkinData(gold)->m_costCoins;

    // One coin below the price must leave both the skin and the balance untouched; the exact price
    // must then succeed and leave 0.
    Coins() = price - 1;
    shop->OnClickedBuyWithCoins();
    EXPECT_FALSE(skins->HasUnlockedSkin(gold)) << "one coin short";
    EXPECT_EQ(Coins(), price - 1);

    Coins() = price;
    shop->OnClickedBuyWithCoins();
    EXPECT_TRUE(skins->HasUnlockedSkin(gold));
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(skins->GetEquippedSkin(SkinSystem::kCategorySword), gold);
    EXPECT_EQ(skins->GetEquippedSkin(SkinSystem::kCategoryTrail), 0) << "the trail stays";
}

TEST_F(SkinScreensTest, RandomUnlockIsPaidOnceWhenItStarts) {
    kit::UISkinUnlock* shop = OpenShop();
    ASSERT_TRUE(shop);
    const int cat = shop->GetCurrentCategory();
    // Read before the unlock, since the price depends on how many skins are owned and is compared
    // again at the end.
    const int cost = shop->GetCurrentUnlockRandomCost(cat, 0);
    const int before = UnlockedCount();
    // After the random unlock is charged, exactly the price of skin 2 remains. The refusal of
    // BuySkin(2) below therefore cannot come from a lack of coins, only from the running unlock.
    Coins() = cost + skins->GetSkinData(2)->m_costCoins;  // enough for the random unlock and one sword more

    shop->OnClickedUnlockRandom();
    EXPECT_TRUE(shop->IsUnlockRandomRunning());
    EXPECT_EQ(Coins(), skins->GetSkinData(2)->m_costCoins) << "charged at the start";
    // While the animation runs, nothing else can spend the coins.
    shop->OnClickedUnlockRandom();
    EXPECT_FALSE(shop->BuySkin(2));
    EXPECT_EQ(Coins(), skins->GetSkinData(2)->m_costCoins);
    EXPECT_FALSE(skins->HasUnlockedSkin(2));

    // 300 frames, enough for the animation to end and hand over the skin.
    Frames(60 * 5);
    EXPECT_FALSE(shop->IsUnlockRandomRunning());
    EXPECT_EQ(UnlockedCount(), before + 1);
    EXPECT_EQ(Coins(), skins->GetSkinData(2)->m_costCoins) << "not charged again at the end";
    EXPECT_GT(shop->GetCurrentUnlockRandomCost(cat, 0), cost) << "the price rises";
}

TEST_F(SkinScreensTest, RandomUnlockClosedMidwayStillDelivers) {
    kit::UISkinUnlock* shop = OpenShop();
    ASSERT_TRUE(shop);
    Coins() = 100000;
    const int before = UnlockedCount();
    shop->OnClickedUnlockRandom();
    Frames(20);
    // No frame passes between this call and the checks, so deactivating the window has to end the
    // run and deliver the skin at once.
    shop->GetGameObject().SetActive(false);
    EXPECT_FALSE(shop->IsUnlockRandomRunning());
    EXPECT_EQ(UnlockedCount(), before + 1) << "the coins were spent: the skin is delivered";
}

TEST_F(SkinScreensTest, RandomPriceFollowsTheCurveOfTheUnlockedShare) {
    kit::UISkinUnlock* shop = OpenShop();
    ASSERT_TRUE(shop);
    auto swords = skins->GetTotalSkinIndices(SkinSystem::kCategorySword);
    // Price = curve(unlocked / (total + 1)), rounded: with 12 swords, 100 * 1/13, 2/13, 3/13.
    ASSERT_EQ(swords.size(), 12u);
    // A straight line from 0 to 100 makes the expected prices easy to work out: 7.69 rounds to 8,
    // 15.38 to 15 and 23.08 to 23. Because of the + 1, even 12 owned swords give 12/13, so the
    // curve's end is not reached.
    shop->m_unlockRandomCostCurve = engine::Curve::Linear(0, 0, 1, 100);
    struct Case {
        int unlocked, cost;
    } cases[] = {{1, 8}, {2, 15}, {3, 23}};
    for (const Case& c : cases) {
        // Unlocks add up from case to case and nothing is locked again, so the counts in the table
        // have to rise.
        for (int i = 0; i < c.unlocked; ++i) skins->UnlockSkin(swords[static_cast<size_t>(i)], "test");
        EXPECT_EQ(shop->GetCurrentUnlockRandomCost(SkinSystem::kCategorySword, 0), c.cost) << c.unlocked;
    }
}

TEST_F(SkinScreensTest, RandomUnlockSkipsVideoAndLevelSkins) {
    kit::UISkinUnlock* shop = OpenShop();
    ASSERT_TRUE(shop);
    for (int i : shop->GetSkinsForRandomUnlock()) {
        const kit::SkinData& d = *skins->GetSkinData(i);
        EXPECT_FALSE(d.HasFlag(kit::SkinFlags::WatchRV)) << i;
        // A level requirement keeps a skin out only until it is met; equality is enough to let it
        // in.
        EXPECT_LE(d.m_requiredCompletedLevelCount, Save().Data().m_numCompletedLevels) << i;
        EXPECT_FALSE(skins->HasUnlockedSkin(i)) << i;
    }
}

// The bar covers the stretch between the previous requirement and the next one. With 6 levels
// completed it runs from 5 to 10, so progress is (6 - 5) / 5 = 0.2 and the value before the win is
// 0. At exactly 5 the target is still the skin just reached, with a full bar, and not the one for
// 10.
TEST_F(SkinScreensTest, ProgressBarFillsOverWonLevels) {
    // Completed levels -> the bar after that win; the content table's requirements are 5, 10 and 15.
    struct Case {
        int completed;
        int required;  // requirement of the target
        float progress, prev;
    } cases[] = {{1, 5, 0.2f, 0.0f},
                 {4, 5, 0.8f, 0.6f},
                 {5, 5, 1.0f, 0.8f},
                 {6, 10, 0.2f, 0.0f},
                 {15, 15, 1.0f, 0.8f}};
    for (const Case& c : cases) {
        Save().Data().m_numCompletedLevels = c.completed;
        game::SkinProgressTarget t = game::ChooseSkinProgressTarget(*skins, Save());
        ASSERT_GE(t.skinIndex, 0) << c.completed;
        EXPECT_EQ(skins->GetSkinData(t.skinIndex)->m_requiredCompletedLevelCount, c.required) << c.completed;
        EXPECT_FLOAT_EQ(t.progress, c.progress) << c.completed;
        EXPECT_FLOAT_EQ(t.prevProgress, c.prev) << c.completed;
    }
}

TEST_F(SkinScreensTest, RandomBarFillsByFifthsThenPicksAnother) {
    Save().Data().m_numCompletedLevels = 40;  // every requirement passed
    int first = -1;
    for (int win = 1; win <= 5; ++win) {
        // The call is not a plain query: here each one counts as a win and moves the saved
        // progress on by a fifth, so it must be made once per win.
        game::SkinProgressTarget t = game::ChooseSkinProgressTarget(*skins, Save());
        if (win == 1) first = t.skinIndex;
        // The skin picked at the first win stays the target until its bar is full.
        EXPECT_EQ(t.skinIndex, first) << win;
        EXPECT_FLOAT_EQ(t.progress, 0.2f * static_cast<float>(win)) << win;
        EXPECT_FALSE(skins->HasUnlockedSkin(t.skinIndex));
    }
    EXPECT_EQ(Save().Data().m_skinProgress, 0.0f) << "a full bar starts empty next time";
    // Choosing a target, even with a full bar, does not leave a pending reward.
    EXPECT_FALSE(game::SkinProgressReward().has_value());
    game::SkinProgressTarget sixth = game::ChooseSkinProgressTarget(*skins, Save());
    EXPECT_GE(sixth.skinIndex, 0);
    EXPECT_FLOAT_EQ(sixth.progress, 0.2f);
    // Everything owned: no bar at all.
    game::SkinProgressReward().reset();
    Save().UnlockAllSkins();
    // -1 is the index for "no target", so callers have to test it before looking up the skin.
    EXPECT_EQ(game::ChooseSkinProgressTarget(*skins, Save()).skinIndex, -1);
}

TEST_F(SkinScreensTest, FullBarGrantsTheSkinForAVideo) {
    kit::UIManager* manager = kit::UIManager::InstanceBase();
    ASSERT_TRUE(manager);
    const int royal = 12;
    // Ties the fixed index to the content table: if the skins are reordered, the test stops here
    // instead of failing later for an unclear reason.
    ASSERT_EQ(skins->GetSkinData(royal)->m_requiredCompletedLevelCount, 10);
    auto* window = manager->AddUIElementAs<game::UISkinProgress>(
        engine::AssetRef<engine::Template>("ui/windows/skin_progress"), kit::UILifeTime::Permanent, false, 0);
    ASSERT_TRUE(window);
    // Shows the last win of a bar, from 0.8 to 1.0. The saved progress is expected to be 0 right
    // after this call, before the animation has run.
    window->Create(royal, 1.0f, 0.8f, Save());
    EXPECT_EQ(Save().Data().m_skinProgress, 0.0f);
    // Gives the bar 90 frames to reach its end; the checks on the finished state depend on it.
    Frames(90);
    EXPECT_TRUE(window->m_progressAnimFinished);
    EXPECT_EQ(window->ShownPercentage(), 100);
    engine::GameObject* full = window->m_objOn100Percent.Get();
    ASSERT_TRUE(full && full->ActiveSelf());
    auto* claim = window->m_rvButtonClaimReward.Get()->GetComponent<engine::Button>();
    ASSERT_TRUE(claim);
    // A tap only asks for a video; with none completed nothing is granted.
    claim->Press();
    Frames(2);
    EXPECT_FALSE(skins->HasUnlockedSkin(royal));
    // The completed video's reward.
    window->OnClaimReward();
    EXPECT_TRUE(skins->HasUnlockedSkin(royal));
    EXPECT_EQ(skins->GetEquippedSkin(SkinSystem::kCategorySword), royal);
    EXPECT_FALSE(window->m_reward.has_value());
}

TEST_F(SkinScreensTest, PopupOffersOnlyLockedSkinsAndNoneWhenAllAreOwned) {
    const engine::AssetRef<engine::Template> popupTemplate("ui/windows/skin_popup");
    // Everything but one skin owned: that one is offered.
    const int left = 16;
    // With a single skin left locked, the offer is determined however the popup picks among the
    // candidates.
    for (int i = 0; i < skins->Count(); ++i)
        if (i != left) skins->UnlockSkin(i, "test");
    game::UISkinPopup* popup = game::TryOpenSkinPopup(popupTemplate, Save());
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->m_reward.has_value());
    EXPECT_EQ(popup->m_reward->skinIndex, left);
    EXPECT_FALSE(game::TryOpenSkinPopup(popupTemplate, Save())) << "one popup at a time";
    popup->OnRVReward();
    EXPECT_TRUE(skins->HasUnlockedSkin(left));
    // Gives the first popup time to go away, so that the refusal below is due to nothing being
    // locked and not to a popup still open.
    Frames(60);
    EXPECT_FALSE(game::TryOpenSkinPopup(popupTemplate, Save())) << "all owned";
}

}  // namespace

/*
 * Runs the skin system against an in-memory save and a fixed table of eight skins, then checks
 * what is stored, what is charged and what reaches the event bus. The fixture resets the static
 * event manager, builds the table, seeds the save with skins 0 and 1 owned, and then creates the
 * system with a pointer to that save. Tests set up a state by writing the save's fields directly,
 * call the system, and read the outcome from the same save. The bus must be drained before the
 * announcement counters are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ui/UiFixture.h"

#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/skins/SkinSystem.h"

namespace {

using kit::SkinFlags;

// What the skin system stores, kept in memory, with the saves counted.
class MemorySave : public kit::ISkinSaveData {
  public:
    std::vector<int32_t> unlocked{0};
    // Indexed by category, with -1 for nothing equipped. SetUp puts skin 1 in category 1, while
    // category 0 starts with skin 0.
    int equipped[2] = {0, -1};
    int64_t coins = 0;
    int completed = 0;
    // One counter for each of the fixture's eight rows. The accessors do not check the index, so a
    // ninth row needs a longer vector.
    std::vector<int> watched = std::vector<int>(8, 0);
    int saves = 0;
    // Category of each skin by skin index, copied from the table in SetUp. SetEquippedSkin is
    // given a skin and no category, so it needs this to find the slot.
    std::vector<int> categories;

    bool Save() override { return ++saves > 0; }
    const std::vector<int32_t>& GetUnlockSkinIndices() const override { return unlocked; }
    // Keeps duplicates on purpose of the check: a second unlock of the same skin would leave two
    // entries, which the first test counts.
    void AddUnlockedSkinIndex(int i) override { unlocked.push_back(i); }
    int GetEquippedSkin(int category) const override {
        return category == 0 || category == 1 ? equipped[category] : -1;
    }
    void SetEquippedSkin(int i) override { equipped[categories[static_cast<size_t>(i)]] = i; }
    int64_t GetCoins() const override { return coins; }
    void AddCoins(int64_t v) override { coins += v; }
    int GetNumLevelsCompleted() const override { return completed; }
    int GetRVWatchCount(int i) const override { return watched[static_cast<size_t>(i)]; }
    void SetRVWatchCount(int i, int c) override { watched[static_cast<size_t>(i)] = c; }
};

// Counts the unlock and equip announcements that reach the bus.
struct Announcements : kit::IEventListener {
    int unlocked = 0, equipped = 0;
    void OnEvent(const kit::BaseEvent& e) override {
        if (e.As<kit::SkinUnlockedEvent>()) ++unlocked;
        if (e.As<kit::SkinEquippedEvent>()) ++equipped;
    }
    void Listen() {
        kit::EventManager::AddListener(this, kit::EventId<kit::SkinUnlockedEvent>());
        kit::EventManager::AddListener(this, kit::EventId<kit::SkinEquippedEvent>());
    }
    void Drain() { kit::EventManager::Process(1000.0f); }
};

// A row's position in the table is its skin index. The last two arguments default to 0, so coin
// rows can leave them out.
kit::SkinData Row(int category, int flags, int64_t cost, int required = 0, int rv = 0) {
    kit::SkinData d;
    d.m_category = category;
    d.m_flags = flags;
    d.m_costCoins = cost;
    d.m_requiredCompletedLevelCount = required;
    d.m_rvWatchCount = rv;
    return d;
}

class SkinSystemTest : public test::UiTest {
  protected:
    void SetUp() override {
        // The manager is static and outlives a test, so it is reset before anything here listens
        // or announces.
        kit::EventManager::Reset();
        auto table = std::make_shared<kit::SkinTable>();
        table->m_dataArray = {
            Row(0, 0, 0),                          // 0 trail, owned from the start
            Row(1, SkinFlags::BuyWithCoins, 0),    // 1 sword, the first one
            Row(1, SkinFlags::BuyWithCoins, 500),  // 2
            Row(0, SkinFlags::BuyWithCoins, 300),  // 3 trail
            Row(1, SkinFlags::None, 0, 10),        // 4 level 10
            Row(1, SkinFlags::WatchRV, 0, 0, 3),   // 5 three videos
            Row(0, SkinFlags::WatchRV, 0, 0, 0),   // 6 one video
            Row(1, SkinFlags::None, 0, 5),         // 7 level 5
        };
        for (auto& r : table->m_dataArray) save.categories.push_back(r.m_category);
        save.unlocked = {0, 1};
        save.equipped[1] = 1;
        system = &engine::GameObject::Create("Skins").AddComponent<kit::SkinSystem>();
        system->SetTable(table);
        system->Create(&save, nullptr);
        heard = Announcements{};
        heard.Listen();
    }
    // The bus was given the address of heard, which dies with the fixture, so it is reset while
    // heard still exists.
    void TearDown() override { kit::EventManager::Reset(); }
    bool Unlocked(int i) const { return system->HasUnlockedSkin(i); }

    MemorySave save;
    kit::SkinSystem* system = nullptr;
    Announcements heard;
};

TEST_F(SkinSystemTest, UnlockingSavesAndAnnouncesOnce) {
    system->UnlockSkin(3, "test");
    EXPECT_TRUE(Unlocked(3));
    EXPECT_EQ(save.saves, 1);
    // Again, outside the table, or negative: nothing.
    for (int i : {3, 8, -1}) system->UnlockSkin(i, "test");
    // Skin 3 is now owned, and 8 is the first index past the eight rows.
    EXPECT_EQ(save.saves, 1);
    heard.Drain();
    EXPECT_EQ(heard.unlocked, 1);
    EXPECT_EQ(heard.equipped, 0) << "unlocking does not equip";
    EXPECT_EQ(std::count(save.unlocked.begin(), save.unlocked.end(), 3), 1);
}

TEST_F(SkinSystemTest, BuyingChargesOnlyWhatCanBeBought) {
    struct Case {
        int skin;
        int64_t coins;
        bool bought;
        const char* why;
    } cases[] = {
        {2, 500, true, "exactly enough coins"}, {2, 499, false, "one coin short"},
        {4, 10000, false, "not for coins"},     {1, 10000, false, "already owned"},
        {9, 10000, false, "outside the table"},
    };
    for (const Case& c : cases) {
        // Each case starts again with the two owned skins, so the purchase in the first case
        // cannot affect the later ones.
        save.unlocked = {0, 1};
        save.coins = c.coins;
        EXPECT_EQ(system->BuySkin(c.skin, "skin_selection_buy"), c.bought) << c.why;
        // The row is looked up only after a purchase, so index 9 is not passed to GetSkinData.
        // Buying skin 2 with 500 coins leaves 0; with 499 the balance stays 499.
        int64_t price = c.bought ? system->GetSkinData(c.skin)->m_costCoins : 0;
        EXPECT_EQ(save.coins, c.coins - price) << c.why;
        // The bound keeps index 9 away from the ownership query. Skin 1 counts as unlocked
        // although its purchase was refused, because it was owned before.
        EXPECT_EQ(c.skin < 8 && Unlocked(c.skin), c.bought || c.skin == 1) << c.why;
    }
}

TEST_F(SkinSystemTest, EquippingKeepsEachCategoryApart) {
    save.unlocked = {0, 1, 2, 3};
    EXPECT_TRUE(system->EquipSkin(2));
    EXPECT_TRUE(system->EquipSkin(3));
    EXPECT_EQ(system->GetEquippedSkin(1), 2);
    EXPECT_EQ(system->GetEquippedSkin(0), 3);
    int saves = save.saves;
    // The equipped one again: no save, but still announced.
    EXPECT_TRUE(system->EquipSkin(3));
    EXPECT_EQ(save.saves, saves);
    // A locked skin is refused silently.
    EXPECT_FALSE(system->EquipSkin(5));
    EXPECT_EQ(system->GetEquippedSkin(1), 2);
    heard.Drain();
    // Skin 2, skin 3 and skin 3 again make three; the refused skin 5 adds none.
    EXPECT_EQ(heard.equipped, 3);
}

TEST_F(SkinSystemTest, VideosUnlockAndEquipOnTheLastOne) {
    system->AddRVWatchCount(5, "rv");
    system->AddRVWatchCount(5, "rv");
    EXPECT_FALSE(Unlocked(5));
    system->AddRVWatchCount(5, "rv");
    EXPECT_TRUE(Unlocked(5));
    // The third video also replaces sword 1, which SetUp had equipped in this category.
    EXPECT_EQ(system->GetEquippedSkin(1), 5);
    // A count of 0 still needs one video.
    system->AddRVWatchCount(6, "rv");
    EXPECT_TRUE(Unlocked(6));
    EXPECT_EQ(system->GetEquippedSkin(0), 6);
}

// The last argument, 5, is the span over which progress fills: the values fit 1 - (required -
// completed) / 5, and prev is the same for one level less, not below 0. With 6 levels done the
// target is skin 4 at level 10, so progress is 1 - 4/5 = 0.2 and prev is 0.
TEST_F(SkinSystemTest, ProgressTargetsTheNearestRequirementNotYetPassed) {
    struct Case {
        int completed;
        int skin;
        float progress, prev;
    } cases[] = {
        {0, 7, 0.0f, 0.0f}, {5, 7, 1.0f, 0.8f},  {6, 4, 0.2f, 0.0f},
        {7, 4, 0.4f, 0.2f}, {10, 4, 1.0f, 0.8f}, {11, -1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        save.completed = c.completed;
        // Seeded with -1 so that the last case shows both outputs are written even when no skin is
        // left to reach.
        float progress = -1, prev = -1;
        EXPECT_EQ(system->GetNextSkinToUnlockViaProgress(progress, prev, 5), c.skin) << c.completed;
        EXPECT_FLOAT_EQ(progress, c.progress) << c.completed;
        EXPECT_FLOAT_EQ(prev, c.prev) << c.completed;
    }
    // An unlocked requirement skin is skipped.
    save.completed = 3;
    save.unlocked.push_back(7);
    float progress, prev;
    // At 3 levels skin 7 would be nearest, but it is owned, so the search moves on to skin 4.
    EXPECT_EQ(system->GetNextSkinToUnlockViaProgress(progress, prev, 5), 4);
}

TEST_F(SkinSystemTest, LockedAndUnlockedListsByCategory) {
    EXPECT_EQ(system->GetLockedSkinIndices(0), (std::vector<int>{3, 6}));
    EXPECT_EQ(system->GetUnlockedSkinIndices(1), (std::vector<int>{1}));
    // Category 1 holds skins 1, 2, 4, 5 and 7.
    EXPECT_EQ(system->GetTotalSkinIndices(1).size(), 5u);
    // Skin 3 at 300 is the cheapest locked skin for coins. Skin 1 costs 0 but is owned, so it must
    // not make the answer true.
    save.coins = 299;
    EXPECT_FALSE(system->CanBuyAnySkin());
    save.coins = 300;
    EXPECT_TRUE(system->CanBuyAnySkin());
}

}  // namespace

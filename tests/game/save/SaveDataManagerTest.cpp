/*
 * Runs the save manager against real files in a temporary folder and checks both the record in
 * memory and the bytes on disk. The usual path sets the skin table, calls Create, then Load,
 * changes the record through `Data()`, saves, and loads again with a second manager. Files that
 * cannot be used in full leave a copy whose name starts with "Sliceway.dat.corrupt-", which the
 * tests count and compare. Currency changes go through the static event queue, so listeners see
 * nothing until it is processed. The tests of the bare record and of the counter need no folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/save/SaveDataManager.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Rows: 0 trail, 1 trail, 2 sword, 3 sword, 4 trail, 5 sword. The first sword skin is 2.
const std::vector<int32_t> kTable{0, 0, 1, 1, 0, 1};

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Lists the copies kept of damaged files. `rfind` with position 0 can match only at the start of
// the name, which makes it a prefix test. The order is whatever the directory yields, so callers
// must not rely on it.
std::vector<fs::path> Asides(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("Sliceway.dat.corrupt-", 0) == 0) out.push_back(e.path());
    return out;
}

class SaveDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::EventManager::Reset();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("sliceway_save_" + std::to_string(::getpid()));
        // Clears what a stopped run with the same id may have left. The folder is not created
        // here, so a test that places a file itself must create it first.
        fs::remove_all(dir);
        engine::DataFolder::Set(dir);
    }
    void TearDown() override {
        kit::EventManager::Reset();
        fs::remove_all(dir);
    }
    // Overwriting is needed where a test places a fixture again after a save has already written
    // the file.
    void PlaceFixture(const std::string& name) {
        fs::create_directories(dir);
        fs::copy_file(fs::path(SLICEWAY_TEST_FIXTURES) / "game/save/fixtures" / name, dir / "Sliceway.dat",
                      fs::copy_options::overwrite_existing);
    }
    // The table has to be known before Load, because repair uses it to tell swords from trails and
    // to size the watch counts. Returns whether the manager reported a new record.
    bool Load(SaveDataManager& m) {
        m.SetSkinTable(kTable);
        m.Create();
        bool isNew = false;
        m.Load(isNew);
        return isNew;
    }
    fs::path dir;
};

TEST_F(SaveDataTest, FirstStartBuildsTheNewRecord) {
    SaveDataManager m;
    EXPECT_TRUE(Load(m));
    EXPECT_EQ(m.FilePath(), dir / "Sliceway.dat");
    const SaveData& d = m.Data();
    EXPECT_EQ(d.m_coins, 0);
    EXPECT_EQ(d.m_keys, 0);
    EXPECT_TRUE(m.IsSfxOn() && m.IsMusicOn() && m.IsVibrationOn());
    // One skin of each kind to begin with: row 0 is the first trail, row 2 the first sword.
    EXPECT_EQ(d.m_unlockedGenericSkins, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(d.m_equippedSwordSkinIndex, 2);
    EXPECT_EQ(d.m_equippedTrailSkinIndex, 0);
    // One count for each of the six rows in the table.
    EXPECT_EQ(d.m_skinRVWatchCounts, std::vector<int32_t>(6, 0));
    EXPECT_FLOAT_EQ(d.m_version, 1.2f);
    EXPECT_EQ(d.m_premiumLevelIndex, -1);
    EXPECT_EQ(d.m_throwingKnifeAmmo, 5);
}

// One fixture file, whether loading it should count as a first start, and the checks on the
// repaired record.
struct LoadCase {
    const char* name;
    const char* file;
    bool isNew;
    std::function<void(const SaveData&)> check;
};
// Logs and ctest names show a case by its name rather than its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveLoadTable : public SaveDataTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SaveLoadTable, RepairsWhatTheFileLacks) {
    const LoadCase& c = GetParam();
    PlaceFixture(c.file);
    SaveDataManager m;
    // Only a file that gives no record at all counts as new; one that lacks fields or has bad
    // indices is still the player's.
    EXPECT_EQ(Load(m), c.isNew);
    c.check(m.Data());
    // A damaged file is kept aside; a readable one is left alone.
    EXPECT_EQ(Asides(dir).size(), c.isNew ? 1u : 0u);
    // Whatever was read, every watch count of the table is addressable and the equipped skins are unlocked.
    EXPECT_GE(m.Data().m_skinRVWatchCounts.size(), kTable.size());
    // Repair may move the equipped index, so the list must follow; a skin worn but not unlocked
    // would break the rule.
    for (int equipped : {m.Data().m_equippedSwordSkinIndex, m.Data().m_equippedTrailSkinIndex})
        EXPECT_NE(std::count(m.Data().m_unlockedGenericSkins.begin(), m.Data().m_unlockedGenericSkins.end(),
                             equipped),
                  0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SaveLoadTable,
    ::testing::Values(
        LoadCase{"Version0RaisedTo1_1", "version0.dat", false,
                 [](const SaveData& d) {
                     // Raised to 1.1, not to the 1.2 that a new record gets.
                     EXPECT_FLOAT_EQ(d.m_version, 1.1f);
                     EXPECT_EQ(d.m_premiumLevelIndex, -1);
                     EXPECT_EQ(d.m_equippedSwordSkinIndex, 2);
                     EXPECT_EQ(d.m_coins, 120);
                     EXPECT_EQ(d.m_levelIndex, 4);
                     EXPECT_EQ(d.m_completedTutorials, (std::vector<int32_t>{0, 1}));
                 }},
        LoadCase{"NoVersionCountsAsVersion0", "unversioned.dat", false,
                 [](const SaveData& d) {
                     EXPECT_FLOAT_EQ(d.m_version, 1.1f);
                     EXPECT_EQ(d.m_premiumLevelIndex, -1);
                     EXPECT_EQ(d.m_equippedSwordSkinIndex, 2);
                     EXPECT_EQ(d.m_levelIndex, 2);
                 }},
        LoadCase{"SwordOnATrailSkin", "sword_on_trail.dat", false,
                 [](const SaveData& d) {
                     // The file's sword index points at a trail row, so it falls back to the first
                     // sword, 2.
                     EXPECT_EQ(d.m_equippedSwordSkinIndex, 2);
                     EXPECT_EQ(d.m_equippedTrailSkinIndex, 4);
                     // The replacement sword is appended, so the order in which the other skins
                     // were unlocked stays.
                     EXPECT_EQ(d.m_unlockedGenericSkins, (std::vector<int32_t>{0, 1, 4, 2}));
                 }},
        LoadCase{"IndicesPastTheTable", "sword_past_table.dat", false,
                 [](const SaveData& d) {
                     // Indices beyond the six rows fall back to the first skin of their kind:
                     // sword 2 and trail 0.
                     EXPECT_EQ(d.m_equippedSwordSkinIndex, 2);
                     EXPECT_EQ(d.m_equippedTrailSkinIndex, 0);
                     EXPECT_EQ(d.m_unlockedGenericSkins, (std::vector<int32_t>{0, 3, 2}));
                 }},
        LoadCase{"ShortWatchCountsKeepTheirValues", "short_watch_counts.dat", false,
                 [](const SaveData& d) {
                     // The two stored counts stay in front and zeros fill the list up to six.
                     EXPECT_EQ(d.m_skinRVWatchCounts, (std::vector<int32_t>{4, 2, 0, 0, 0, 0}));
                     // Row 3 is a sword, so this equipped index is left as it was.
                     EXPECT_EQ(d.m_equippedSwordSkinIndex, 3);
                 }},
        LoadCase{"MissingLists", "missing_lists.dat", false,
                 [](const SaveData& d) {
                     EXPECT_TRUE(d.m_settings.sfxOn && d.m_settings.musicOn && d.m_settings.vibration);
                     EXPECT_TRUE(d.m_completedTutorials.empty());
                     // A missing list ends up the same as in a new record, while the fields that
                     // are present keep their values.
                     EXPECT_EQ(d.m_unlockedGenericSkins, (std::vector<int32_t>{0, 2}));
                     EXPECT_EQ(d.m_keys, 2);
                     EXPECT_EQ(d.m_levelIndex, 1);
                 }},
        LoadCase{"NullLists", "null_lists.dat", false,
                 [](const SaveData& d) {
                     // An explicit null is treated like a missing field.
                     EXPECT_TRUE(d.m_settings.sfxOn && d.m_settings.musicOn && d.m_settings.vibration);
                     EXPECT_TRUE(d.m_completedTutorials.empty());
                     EXPECT_EQ(d.m_unlockedGenericSkins, (std::vector<int32_t>{0, 2}));
                 }},
        LoadCase{"OlderLayout", "older_layout.dat", false,
                 [](const SaveData& d) {
                     EXPECT_FLOAT_EQ(d.m_version, 1.1f);  // not raised to 1.2
                     EXPECT_EQ(d.m_levelIndex, 7);
                     EXPECT_EQ(d.m_numCompletedLevels, 12);
                     EXPECT_FALSE(d.m_settings.sfxOn);
                     EXPECT_FALSE(d.m_settings.vibration);
                     EXPECT_TRUE(d.m_hasSeenPrivacyPolicy);
                     EXPECT_EQ(d.m_coins, 4321);
                     EXPECT_EQ(d.m_receivedLinkRewardsBitMask, 5);
                     EXPECT_EQ(d.m_equippedSwordSkinIndex, 5);
                     EXPECT_EQ(d.m_keys, 3);  // clamped to the chest-room key count
                     EXPECT_FLOAT_EQ(d.m_skinProgress, 0.4f);
                     EXPECT_EQ(d.m_levelCount, 0);
                     EXPECT_EQ(d.m_throwingKnifeAmmo, 5);
                     EXPECT_EQ(d.m_equippedWeaponType, WeaponType::Sword);
                 }},
        LoadCase{"Garbage", "garbage.dat", true, [](const SaveData& d) { EXPECT_EQ(d.m_levelIndex, 0); }},
        LoadCase{"NotAnObject", "not_an_object.dat", true,
                 [](const SaveData& d) { EXPECT_EQ(d.m_coins, 0); }},
        LoadCase{"EmptyFile", "empty.dat", true, [](const SaveData& d) { EXPECT_EQ(d.m_coins, 0); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Saves a record with distinctive values and compares what a second manager reads. The equipped
// skins 5 and 4 match their kinds and are in the unlocked list, so repair has no reason to alter
// anything.
TEST_F(SaveDataTest, EveryFieldRoundTrips) {
    SaveDataManager a;
    Load(a);
    SaveData& d = a.Data();
    d.m_levelIndex = 3;
    d.m_numCompletedLevels = 9;
    d.m_settings = {false, true, false, 2};
    d.m_hasSeenPrivacyPolicy = d.m_hasConsentAnalytics = d.m_hasConsentAdvertising = true;
    // 2^40 does not fit in 32 bits, so a narrowing step on the way would show.
    d.m_coins = int64_t{1} << 40;
    // Only the top bit is set, which makes the mask negative; the sign must survive the text form.
    d.m_receivedLinkRewardsBitMask = std::numeric_limits<int32_t>::min();
    d.m_unlockedSwordSkins = {7};
    d.m_equippedSwordSkinIndex = 5;
    d.m_unlockedGenericSkins = {0, 2, 5, 4};
    d.m_equippedTrailSkinIndex = 4;
    d.m_hasSeenReviewPrompt = true;
    d.m_keys = 2;
    d.m_skinProgress = 0.6f;
    // Loading must not lift 1.1 to 1.2.
    d.m_version = 1.1f;
    d.m_premiumLevelIndex = 1;
    d.m_completedTutorials = {2, 0};
    // Seven counts for a six-row table: a list that is longer than the table must not be cut.
    d.m_skinRVWatchCounts = {1, 2, 3, 4, 5, 6, 7};
    d.m_tutorialUnlockRandomCoinsAdded = true;
    d.m_throwingKnifeAmmo = 11;
    d.m_equippedWeaponType = WeaponType::Laser;
    d.m_levelCount = 40;
    d.m_levelLoop = 2;
    d.m_gameplayStartCount = 77;
    d.m_lastStartedLevelIndex = 6;
    ASSERT_TRUE(a.Save());

    SaveDataManager b;
    EXPECT_FALSE(Load(b));
    engine::Json ja, jb;
    // Comparing the encoded form covers every field the codec writes without naming them one by
    // one.
    engine::FieldCodec<SaveData>::Write(a.Data(), ja);
    engine::FieldCodec<SaveData>::Write(b.Data(), jb);
    EXPECT_EQ(ja, jb);
    EXPECT_TRUE(Asides(dir).empty());
}

TEST_F(SaveDataTest, FailedWriteKeepsThePreviousFileAndReportsFailure) {
    SaveDataManager m;
    Load(m);
    m.Data().m_coins = 10;
    ASSERT_TRUE(m.Save());
    // Taken before the failing save, as the bytes that must still be there afterwards.
    const std::string before = ReadAll(m.FilePath());

    m.Data().m_coins = 999;
    // A file-size limit makes the write fail half way, even for root.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    // Copied from the old limit so that the hard maximum stays; lowering that too could not be
    // undone without privileges.
    struct rlimit tiny = old;
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    engine::LogCapture log;
    bool ok = m.Save();
    // Limit and handler apply to the whole process, so they are put back before any check runs or
    // any other file is written.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Contains("Cannot write"));
    EXPECT_EQ(ReadAll(m.FilePath()), before);
    // The failed attempt must not leave its temporary file behind.
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // The record in memory is unchanged, so the next good save writes it.
    ASSERT_TRUE(m.Save());
    SaveDataManager again;
    Load(again);
    EXPECT_EQ(again.Data().m_coins, 999);
}

TEST_F(SaveDataTest, SaveIntoAnUnwritablePlaceFails) {
    fs::create_directories(dir);
    { std::ofstream(dir / "blocker") << "a file, not a folder"; }
    // A path below a regular file cannot be created by anyone, root included, so no permission
    // tricks are needed.
    engine::DataFolder::Set(dir / "blocker" / "inner");
    SaveDataManager m;
    Load(m);
    engine::LogCapture log;
    EXPECT_FALSE(m.Save());
    EXPECT_TRUE(log.Contains("Cannot write"));
}

// The second round puts garbage over the good save of the first, so two damaged files are set
// aside in quick succession.
TEST_F(SaveDataTest, UnreadableFileIsMovedAsideAndTheNextSaveKeepsIt) {
    engine::LogCapture log;
    for (int round = 0; round < 2; ++round) {
        PlaceFixture("garbage.dat");
        SaveDataManager m;
        EXPECT_TRUE(Load(m));
        // The file is moved, not copied: its name is free until the next save.
        EXPECT_FALSE(fs::exists(m.FilePath()));
        m.Data().m_coins = 5;
        ASSERT_TRUE(m.Save());
    }
    EXPECT_EQ(log.Count("could not be read; moved aside"), 2);
    // Two damaged files in the same second get distinct names; both keep their bytes.
    auto asides = Asides(dir);
    // ASSERT, because the loop below would pass without checking anything if the list were empty.
    ASSERT_EQ(asides.size(), 2u);
    for (auto& p : asides) EXPECT_EQ(ReadAll(p), "not json {");
}

// One unusable field falls back to its default while the rest of the record loads. Since the next
// save would overwrite the bad value, the original is copied aside first.
TEST_F(SaveDataTest, BadFieldKeepsTheRestAndACopyOfTheOriginal) {
    PlaceFixture("bad_field.dat");
    const std::string original = ReadAll(dir / "Sliceway.dat");
    engine::LogCapture log;
    SaveDataManager m;
    // Not a new record: most of the player's data is still there.
    EXPECT_FALSE(Load(m));
    EXPECT_EQ(m.Data().m_levelIndex, 6);
    EXPECT_EQ(m.Data().m_coins, 0);
    EXPECT_TRUE(log.Contains("m_coins"));
    auto asides = Asides(dir);
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(ReadAll(asides[0]), original);
}

// Copies each currency event, so the tests can look at it after delivery has finished.
class CurrencyListener : public kit::IEventListener {
  public:
    void OnEvent(const kit::BaseEvent& e) override {
        if (auto* c = e.As<kit::Event_CurrencyAdded>()) events.push_back(*c);
    }
    std::vector<kit::Event_CurrencyAdded> events;
};

// Keys stay between 0 and 3 whatever is added: 2 + 3 gives 3, and 2 - 5 gives 0. Adding the
// largest int64 to 3 would overflow a plain sum, so the clamp has to hold without computing it
// that way.
TEST_F(SaveDataTest, AddKeysClampsToTheChestRoomCount) {
    struct Case {
        int64_t start, add, keys;
    };
    const int64_t huge = std::numeric_limits<int64_t>::max();
    for (Case c : {Case{2, 3, 3}, Case{2, -5, 0}, Case{0, 1, 1}, Case{3, huge, 3}, Case{1, -huge, 0}}) {
        SCOPED_TRACE(c.add);
        // Each case starts with an empty queue, so the single event expected below is its own.
        kit::EventManager::Reset();
        CurrencyListener listener;
        kit::EventManager::AddListener(&listener, kit::EventId<kit::Event_CurrencyAdded>());
        SaveDataManager m;
        Load(m);
        m.Data().m_keys = c.start;
        m.AddKeys(c.add, 0.5f);
        EXPECT_EQ(m.Data().m_keys, c.keys);
        // `AddKeys` only queues the event; the listener is called here.
        kit::EventManager::Process(1.0f);
        // One event for each call, even when the clamp leaves the count at 3.
        ASSERT_EQ(listener.events.size(), 1u);
        EXPECT_EQ(listener.events[0].currencyType, kit::CurrencyType::Key);
        // The event carries the balance after clamping but the amount as requested: for 2 - 5 that
        // is 0 and -5.
        EXPECT_EQ(listener.events[0].data.newAmount, c.keys);
        EXPECT_EQ(listener.events[0].data.amountAdded, c.add);
        EXPECT_FLOAT_EQ(listener.events[0].data.delay, 0.5f);
        // The listener ends with this iteration, so the manager must let go of it now.
        kit::EventManager::RemoveListener(&listener, kit::EventId<kit::Event_CurrencyAdded>());
    }
}

TEST(SaveDataRecord, LinkRewardBits) {
    struct Case {
        int link;
        uint32_t mask;
    };
    // The bit is the link number modulo 32, so 33 sets bit 1, giving mask 2. Link 31 sets the sign
    // bit, which is why masks are compared as unsigned. Negative links set nothing and read as not
    // received.
    for (Case c : {Case{0, 1u}, Case{31, 0x80000000u}, Case{33, 2u}, Case{-1, 0u}, Case{-33, 0u}}) {
        SCOPED_TRACE(c.link);
        SaveData d;
        d.SetReceivedLinkReward(c.link);
        EXPECT_EQ(static_cast<uint32_t>(d.m_receivedLinkRewardsBitMask), c.mask);
        EXPECT_EQ(d.HasReceivedLinkReward(c.link), c.mask != 0);
    }
    SaveData d;
    d.SetReceivedLinkReward(1);
    EXPECT_FALSE(d.HasReceivedLinkReward(2));
}

TEST(SaveDataRecord, CompleteTutorialSkipsNegativeAndRepeated) {
    SaveData d;
    // The second 2 and the -1 are dropped; the others stay in the order they were completed, not
    // sorted.
    for (int i : {2, -1, 2, 0}) d.CompleteTutorial(i);
    EXPECT_EQ(d.m_completedTutorials, (std::vector<int32_t>{2, 0}));
}

TEST_F(SaveDataTest, RewardsOnlyForLockedSkins) {
    SaveDataManager m;
    Load(m);
    // Empties the queue before listening, so only events from the rewards below are counted.
    kit::EventManager::Reset();
    CurrencyListener listener;
    kit::EventManager::AddListener(&listener, kit::EventId<kit::Event_CurrencyAdded>());

    Reward unlocked{RewardType::Skin, 0, 2};
    EXPECT_FALSE(m.CanGiveReward(unlocked));
    // Row 40 is past the table, so there is nothing to give.
    EXPECT_FALSE(m.CanGiveReward(Reward{RewardType::Skin, 0, 40}));
    EXPECT_FALSE(m.CanGiveReward(Reward{RewardType::None, 0, -1}));
    const auto before = m.Data().m_unlockedGenericSkins;
    // Giving a skin that is already unlocked must not add it to the list twice.
    m.GiveReward(unlocked, "chest_room", 0);
    EXPECT_EQ(m.Data().m_unlockedGenericSkins, before);

    m.GiveReward(Reward{RewardType::Skin, 0, 5}, "chest_room", 0);
    // Giving a skin also equips it; row 5 is a sword, so the sword slot changes.
    EXPECT_EQ(m.Data().m_equippedSwordSkinIndex, 5);
    EXPECT_TRUE(!m.CanGiveReward(Reward{RewardType::Skin, 0, 5}));

    m.GiveReward(Reward{RewardType::Coins, 40, -1}, "floating_rv", 1.5f);
    EXPECT_EQ(m.Data().m_coins, 40);
    kit::EventManager::Process(1.0f);
    // Two skin rewards and one coin reward were given, but only the coins announce a currency
    // change.
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].currencyType, kit::CurrencyType::Coin);

    // With no locked skin left, the plain draw has nothing to return and the other one falls back
    // to coins.
    m.UnlockAllSkins();
    EXPECT_FALSE(m.GetRandomReward().has_value());
    const std::vector<int32_t> values{25, 50, 100, 150, 200};  // the configuration's defaults
    for (int i = 0; i < 20; ++i) {
        Reward r = m.GetRandomRewardOrCoins();
        EXPECT_EQ(r.type, RewardType::Coins);
        EXPECT_EQ(r.skinIndex, -1);
        EXPECT_NE(std::count(values.begin(), values.end(), r.currencyAmount), 0);
    }
    kit::EventManager::RemoveListener(&listener, kit::EventId<kit::Event_CurrencyAdded>());
}

TEST_F(SaveDataTest, RandomRewardPicksOnlyLockedSkins) {
    SaveDataManager m;
    Load(m);  // 0 and 2 unlocked
    // The draw is random, so it is repeated; rows 1, 3, 4 and 5 are the ones still locked.
    for (int i = 0; i < 50; ++i) {
        auto r = m.GetRandomReward();
        // ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->type, RewardType::Skin);
        EXPECT_TRUE(r->skinIndex == 1 || r->skinIndex == 3 || r->skinIndex == 4 || r->skinIndex == 5);
    }
}

TEST_F(SaveDataTest, SkinInterfaceRejectsUnknownCategoriesAndIndices) {
    SaveDataManager m;
    Load(m);
    kit::ISkinSaveData& skins = m;
    engine::LogCapture log;
    // Category 0 is trails and 1 is swords; for other numbers the answer is -1 and a log line.
    EXPECT_EQ(skins.GetEquippedSkin(7), -1);
    EXPECT_TRUE(log.Contains("Failed to get equipped skin index for category: 7"));
    // The caller gives no category. The table decides the slot: row 4 is a trail, row 3 a sword.
    skins.SetEquippedSkin(4);
    EXPECT_EQ(skins.GetEquippedSkin(0), 4);
    skins.SetEquippedSkin(3);
    EXPECT_EQ(skins.GetEquippedSkin(1), 3);
    // An index without a row has no category, so both slots keep their skins.
    skins.SetEquippedSkin(60);
    EXPECT_EQ(skins.GetEquippedSkin(0), 4);
    EXPECT_EQ(skins.GetEquippedSkin(1), 3);
    // 5 is the last index of the six-entry list and 6 the first one past it.
    skins.SetRVWatchCount(5, 2);
    EXPECT_EQ(skins.GetRVWatchCount(5), 2);
    skins.SetRVWatchCount(6, 9);  // past the list: refused, nothing written out of bounds
    EXPECT_EQ(skins.GetRVWatchCount(6), 0);
    EXPECT_EQ(skins.GetRVWatchCount(-1), 0);
}

// Here `SetSkinTable` is never called, which differs from setting an empty table: the manager
// brings its own, in which the first sword is row 1.
TEST_F(SaveDataTest, WithoutASkinTableTheDefaultTableIsUsed) {
    SaveDataManager m;
    m.Create();
    bool isNew = false;
    m.Load(isNew);
    EXPECT_EQ(m.SkinCount(), SaveDataManager::kDefaultSkinCount);
    EXPECT_EQ(m.Data().m_equippedSwordSkinIndex, 1);
    EXPECT_EQ(m.Data().m_skinRVWatchCounts.size(), size_t(SaveDataManager::kDefaultSkinCount));
}

TEST_F(SaveDataTest, EmptySkinTableNeverListsMinusOne) {
    SaveDataManager m;
    m.SetSkinTable({});
    m.Create();
    bool isNew = false;
    m.Load(isNew);
    // No row means no first sword, so the index is -1, and that marker must not get into the
    // unlocked list.
    EXPECT_EQ(m.Data().m_equippedSwordSkinIndex, -1);
    EXPECT_EQ(std::count(m.Data().m_unlockedGenericSkins.begin(), m.Data().m_unlockedGenericSkins.end(), -1),
              0);
}

TEST_F(SaveDataTest, UnlockedSkinsTheTableLacksStayInTheFile) {
    fs::create_directories(dir);
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // Load reads it.
        std::ofstream(dir / "Sliceway.dat") << R"({"m_version": 1.2, "m_equippedSwordSkinIndex": 2,
            "m_unlockedGenericSkins": [0, 7, 2, 30, 5]})";
    }
    engine::LogCapture log;
    SaveDataManager m;
    EXPECT_FALSE(Load(m));
    // Play sees only rows of the six-row table.
    EXPECT_EQ(m.GetUnlockSkinIndices(), (std::vector<int32_t>{0, 2, 5}));
    EXPECT_TRUE(log.Contains("past the skin table"));
    m.AddUnlockedSkinIndex(3);
    ASSERT_TRUE(m.Save());

    // A build whose table has the rows again gets them back.
    SaveDataManager bigger;
    // Two rows more than the usual table: 6 is a trail and 7 a sword.
    bigger.SetSkinTable({0, 0, 1, 1, 0, 1, 0, 1});
    bigger.Create();
    bool isNew = true;
    bigger.Load(isNew);
    // 7 has a row now and comes back after the others; 30 is still past the eight rows.
    EXPECT_EQ(bigger.GetUnlockSkinIndices(), (std::vector<int32_t>{0, 2, 5, 3, 7}));
    // Already unlocked again, so it cannot be given as a reward.
    EXPECT_FALSE(bigger.CanGiveReward(Reward{RewardType::Skin, 0, 7}));
}

TEST_F(SaveDataTest, AnEmptySkinTableLosesNoUnlockedSkin) {
    fs::create_directories(dir);
    { std::ofstream(dir / "Sliceway.dat") << R"({"m_version": 1.2, "m_unlockedGenericSkins": [0, 3, 5]})"; }
    {
        SaveDataManager broken;
        broken.SetSkinTable({});
        broken.Create();
        bool isNew = true;
        broken.Load(isNew);
        // With no rows every unlocked skin is hidden, yet the save that follows must still write
        // 0, 3 and 5.
        EXPECT_TRUE(broken.GetUnlockSkinIndices().empty());
        ASSERT_TRUE(broken.Save());
    }
    SaveDataManager m;
    Load(m);
    // The three stored skins return in order. The 2 is the first sword, equipped by repair and
    // therefore unlocked as well.
    EXPECT_EQ(m.GetUnlockSkinIndices(), (std::vector<int32_t>{0, 3, 5, 2}));
}

TEST_F(SaveDataTest, OutOfRangeNumbersAreRepairedAndTheOriginalKept) {
    fs::create_directories(dir);
    // 1e20 is above the largest int64 (about 9.2e18) as well as int32, and 1e300 is above the
    // largest float (about 3.4e38).
    const std::string original =
        R"({"m_version": 1.2, "m_levelIndex": 2, "m_coins": 1e20, "m_levelCount": 1e20, "m_skinProgress": 1e300})";
    { std::ofstream(dir / "Sliceway.dat") << original; }
    engine::LogCapture log;
    SaveDataManager m;
    EXPECT_FALSE(Load(m));
    EXPECT_EQ(m.Data().m_levelIndex, 2);
    // Numbers that are too large go to the field's limit, not to 0.
    EXPECT_EQ(m.Data().m_coins, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(m.Data().m_levelCount, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(log.Contains("/m_coins: 1e+20 is outside the field's range"));
    auto asides = Asides(dir);
    // One copy for the whole file, although several fields needed repair.
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(ReadAll(asides[0]), original);

    // A balance at the limit saturates instead of wrapping round.
    m.AddCoins(5);
    EXPECT_EQ(m.Data().m_coins, std::numeric_limits<int64_t>::max());
    // One above the minimum, so taking 5 away would pass the lower limit; it stops there.
    m.Data().m_coins = std::numeric_limits<int64_t>::min() + 1;
    m.AddCoins(-5);
    EXPECT_EQ(m.Data().m_coins, std::numeric_limits<int64_t>::min());
}

TEST_F(SaveDataTest, NewerFileKeepsItsFieldsAndIsRewrittenAsOurVersion) {
    fs::create_directories(dir);
    { std::ofstream(dir / "Sliceway.dat") << R"({"m_version": 2.0, "m_coins": 9, "m_guild": {"id": 4}})"; }
    SaveDataManager m;
    EXPECT_FALSE(Load(m));
    EXPECT_TRUE(Asides(dir).empty());  // nothing was damaged
    m.AddCoins(1);
    ASSERT_TRUE(m.Save());
    // Parsed as plain JSON, because the record type has no field for `m_guild` and could not show
    // that the save kept it.
    engine::Json j = engine::Json::parse(ReadAll(m.FilePath()));
    EXPECT_FLOAT_EQ(j["m_version"].get<float>(), SaveData::kCurrentVersion);
    EXPECT_EQ(j["m_coins"], 10);
    EXPECT_EQ(j["m_guild"]["id"], 4);
}

TEST_F(SaveDataTest, LoadRemovesTemporariesOfAnInterruptedSave) {
    fs::create_directories(dir);
    // Shaped like the name of a temporary that a save leaves when it is stopped before finishing:
    // the save's name, ".tmp", the process id and a number.
    const fs::path stale = dir / ("Sliceway.dat.tmp" + std::to_string(::getpid()) + "_0");
    { std::ofstream(stale) << "{\"m_coins\": 1"; }
    SaveDataManager m;
    Load(m);
    EXPECT_FALSE(fs::exists(stale));
}

}  // namespace

namespace {

TEST(SaveCounters, ACounterAtItsLargestValueStaysThereInsteadOfWrapping) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    // Covers an ordinary step, the last step that fits, and the limit itself, where adding one to
    // a signed int would be undefined behaviour.
    for (auto [before, after] : {std::pair{0, 1}, {41, 42}, {max - 1, max}, {max, max}}) {
        int32_t counter = before;
        game::CountUp(counter);
        EXPECT_EQ(counter, after) << before;
    }
}

}  // namespace

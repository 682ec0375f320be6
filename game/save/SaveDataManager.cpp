/*
 * Owns the in-memory save record and is the path by which it is loaded, fitted to the skin table,
 * changed and written back. Load replaces the record with the parsed file or a fresh one, then
 * hands either to Repair, which makes the skin lists, equipped skins and key balance agree with
 * the current table and game data. The order is SetSkinTable, Create, Load, because Load needs the
 * paths and Repair needs the table. Reward, currency and skin calls change memory only, so nothing
 * reaches disk until Save runs.
 */
#include "game/save/SaveDataManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "game/GameManager.h"
#include "game/Product.h"
#include "game/save/SaveRecord.h"
#include "kit/events/EventManager.h"
#include "kit/save/SaveDataFunctions.h"

namespace game {

bool SaveDataManager::s_lastSaveFailed = false;

// With this table FirstSkinOfCategory finds row 0 for trails and row 1 for swords.
std::vector<int32_t> SaveDataManager::DefaultSkinTable() {
    std::vector<int32_t> categories(kDefaultSkinCount, GameConstants::skin_category_sword);
    categories[0] = GameConstants::skin_category_trail;
    return categories;
}

// Only the table is swapped; the record is not checked against it here. Repair does that, and it
// runs only from Load.
void SaveDataManager::SetSkinTable(std::vector<int32_t> categories) {
    m_skinCategories = std::move(categories);
}

int SaveDataManager::SkinCategory(int skinIndex) const {
    // The check comes before the cast because a negative index would turn into a huge size_t.
    // Repair and CanGiveReward also rely on the -1 as their test for an index outside the table.
    if (skinIndex < 0 || skinIndex >= SkinCount()) return -1;
    return m_skinCategories[static_cast<size_t>(skinIndex)];
}

int SaveDataManager::FirstSkinOfCategory(int category) const {
    for (int i = 0; i < SkinCount(); ++i)
        if (m_skinCategories[static_cast<size_t>(i)] == category) return i;
    return -1;
}

// Searches only the list used in play, so an index that Repair carried aside counts as locked.
// Duplicates in the list do no harm here.
bool SaveDataManager::IsUnlocked(int skinIndex) const {
    const auto& list = m_saveData.m_unlockedGenericSkins;
    return std::find(list.begin(), list.end(), skinIndex) != list.end();
}

// Replaces the whole record, including unknown fields and skin indices carried over from a file.
void SaveDataManager::ResetSaveData() {
    SaveData fresh;
    m_saveData = std::move(fresh);
}

void SaveDataManager::Create() {
    kit::SaveDataFunctions::MakePaths(kProductName, m_folderPath, m_filePath);
    ResetSaveData();
}

void SaveDataManager::Load(bool& isNewInstall) {
    // Nothing of ours is saving yet, so every leftover temporary of a dead writer can go.
    kit::SaveDataFunctions::RemoveStaleTemporaries(m_filePath);
    auto file = kit::SaveDataFunctions::Load(m_filePath);
    // Three outcomes: Ok uses the parsed record, Unreadable moves the file aside first, and any
    // other status goes straight to a fresh record without an error line.
    if (file.status == kit::SaveDataFunctions::LoadStatus::Ok) {
        SaveParseResult parsed = ReadSaveRecord(std::move(file.json), m_filePath.string());
        for (const auto& line : parsed.repairs) engine::LogWarning("Save file: {0}", line);
        if (!parsed.fieldErrors.empty() || !parsed.repairs.empty()) {
            // Keep the original beside it, since the next save drops or changes those values.
            for (const auto& e : parsed.fieldErrors) engine::LogWarning("Save file: {0}", e);
            auto copy = kit::SaveDataFunctions::CopyAside(m_filePath);
            engine::LogWarning(
                "Save file {0} had unreadable or out-of-range fields (defaults or clamped values used); "
                "original kept as {1}",
                m_filePath.string(), copy.string());
        }
        // ReadSaveRecord sets this only for a version above kCurrentVersion, and has by then
        // lowered the record's own version to kCurrentVersion.
        if (parsed.newerVersion > 0)
            engine::LogInfo(
                "Save file {0} was written by version {1}; its unknown fields are kept, and it is "
                "saved as version {2}",
                m_filePath.string(), parsed.newerVersion, SaveData::kCurrentVersion);
        m_saveData = std::move(parsed.record);
        isNewInstall = false;
    } else {
        if (file.status == kit::SaveDataFunctions::LoadStatus::Unreadable) {
            // Keep the unreadable file for inspection instead of overwriting it with the next save.
            auto aside = kit::SaveDataFunctions::MoveAside(m_filePath);
            engine::LogError("Save file {0} could not be read; moved aside to {1} ({2})", m_filePath.string(),
                             aside.string(), file.error);
        }
        ResetSaveData();
        isNewInstall = true;
    }
    // A fresh record needs this too: its watch counts must cover the table and its equipped skins
    // must be valid and unlocked.
    Repair();
}

// Works once per loaded record. A second pass with the same table would clear the carried-aside
// skins without finding them again, since the first pass took them out of the unlocked list.
void SaveDataManager::Repair() {
    SaveData& d = m_saveData;
    // The upgrades are separate ifs in rising order, so an old record passes through each one it
    // lacks: version 0 becomes 1.0 and then 1.1, while 1.0 takes only the second step.
    if (d.m_version < 1.0f) {
        d.m_version = 1.0f;
        d.m_premiumLevelIndex = -1;  // records from before premium levels hold 0 there
    }
    if (d.m_version < 1.1f) {
        d.m_version = 1.1f;
        // Replaces the equipped sword even if the older record held a valid one.
        SetEquippedSwordSkinToFirst();
    }

    // Play sees only rows of the table the game has now. Rows it lacks (a newer table, or a table that failed
    // to load) stay in the file: they are carried aside and written back. A negative index is no skin at all.
    const int count = SkinCount();
    // With a table of 24 rows, a list of -1, 3 and 30 ends with 3 in play, 30 carried aside and -1
    // dropped. WriteSaveRecord later appends 30 to the written list again.
    auto& unlocked = d.m_unlockedGenericSkins;
    size_t negatives =
        static_cast<size_t>(std::count_if(unlocked.begin(), unlocked.end(), [](int i) { return i < 0; }));
    std::erase_if(unlocked, [](int i) { return i < 0; });
    if (negatives > 0) engine::LogWarning("Save file: dropped {0} negative unlocked skin indices", negatives);
    d.m_unknownUnlockedSkins.clear();
    for (int i : unlocked)
        if (i >= count) d.m_unknownUnlockedSkins.push_back(i);
    std::erase_if(unlocked, [&](int i) { return i >= count; });
    if (!d.m_unknownUnlockedSkins.empty())
        engine::LogWarning(
            "Save file: {0} unlocked skin indices are past the skin table of {1}; kept in the file, "
            "unused in play",
            static_cast<int>(d.m_unknownUnlockedSkins.size()), count);

    // The list only grows. Counts beyond a shorter table stay in place and are saved again.
    if (static_cast<int>(d.m_skinRVWatchCounts.size()) < count)
        d.m_skinRVWatchCounts.resize(static_cast<size_t>(count), 0);

    // SkinCategory gives -1 for an index outside the table, so this catches missing rows as well
    // as skins of the wrong category.
    if (SkinCategory(d.m_equippedSwordSkinIndex) != GameConstants::skin_category_sword)
        SetEquippedSwordSkinToFirst();

    if (SkinCategory(d.m_equippedTrailSkinIndex) != GameConstants::skin_category_trail) {
        int first = FirstSkinOfCategory(GameConstants::skin_category_trail);
        engine::LogWarning("Save file: equipped trail skin {0} is not a trail skin; using {1}",
                           d.m_equippedTrailSkinIndex, first);
        d.m_equippedTrailSkinIndex = first;
    }
    // An equipped skin is always an unlocked one, whatever list the file held.
    for (int equipped : {d.m_equippedTrailSkinIndex, d.m_equippedSwordSkinIndex})
        if (equipped >= 0 && !IsUnlocked(equipped)) d.m_unlockedGenericSkins.push_back(equipped);

    // The limit comes from game data and may be lower than when the file was written: 5 saved keys
    // under a limit of 3 become 3.
    d.m_keys = std::clamp<int64_t>(d.m_keys, 0, GameManager::Data().m_numKeysForChestRoom);
}

bool SaveDataManager::Save() {
    std::vector<std::string> repairs;
    // WriteSaveRecord repairs its own copy, so a non-finite value stays in memory and is reported
    // again at the next save.
    engine::Json j = WriteSaveRecord(m_saveData, &repairs);
    for (const auto& line : repairs) engine::LogWarning("Save record: {0}", line);
    // Assigned on each call, so a successful save also clears an earlier failure.
    s_lastSaveFailed = !kit::SaveDataFunctions::Save(j, m_folderPath, m_filePath);
    return !s_lastSaveFailed;
}

void SaveDataManager::SetEquippedSwordSkinToFirst() {
    int first = FirstSkinOfCategory(GameConstants::skin_category_sword);
    m_saveData.m_equippedSwordSkinIndex = first;
    // -1 (no sword skin in the table) is not a skin and is never listed as unlocked.
    if (first >= 0 && !IsUnlocked(first)) m_saveData.m_unlockedGenericSkins.push_back(first);
}

// Both callers update the record first, so newAmount is the balance after the change.
void SaveDataManager::SendCurrencyAddedEvent(kit::CurrencyType type, int64_t newAmount, int64_t amountAdded,
                                             float delay) {
    auto e = std::make_unique<kit::Event_CurrencyAdded>();
    e->currencyType = type;
    e->data = {newAmount, amountAdded, delay};
    kit::EventManager::QueueEvent(std::move(e));
}

void SaveDataManager::AddCoins(int64_t value, float delay) {
    // Saturate: a balance near the limit (a repaired file) must not wrap round.
    int64_t sum = 0;
    // The builtin returns true on overflow, which needs both operands to have the same sign, so
    // the sign of value tells which limit was passed. Adding 10 to a balance 5 below the maximum
    // gives the maximum.
    if (__builtin_add_overflow(m_saveData.m_coins, value, &sum))
        sum = value > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    m_saveData.m_coins = sum;
    // Reports the requested value even when the balance saturated and moved by less.
    SendCurrencyAddedEvent(kit::CurrencyType::Coin, m_saveData.m_coins, value, delay);
}

void SaveDataManager::AddKeys(int64_t value, float delay) {
    // Saturate before clamping so a huge value cannot wrap round.
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    // Each operand is held within plus or minus 2147483647, so the sum always fits in 64 bits.
    // With 2 keys and a cap of 3, adding 5 gives 7 and then 3; adding -5 gives -3 and then 0.
    int64_t sum =
        std::clamp<int64_t>(m_saveData.m_keys, -kLimit, kLimit) + std::clamp(value, -kLimit, kLimit);
    // std::clamp needs its lower bound not to exceed the upper one, so a negative setting is
    // treated as 0.
    int64_t cap = std::max<int64_t>(0, GameManager::Data().m_numKeysForChestRoom);
    m_saveData.m_keys = std::clamp<int64_t>(sum, 0, cap);
    SendCurrencyAddedEvent(kit::CurrencyType::Key, m_saveData.m_keys, value, delay);
}

std::optional<Reward> SaveDataManager::GetRandomReward() const {
    std::vector<int> locked;
    for (int i = 0; i < SkinCount(); ++i)
        if (!IsUnlocked(i)) locked.push_back(i);
    // Leaves before Pick, which needs at least one element to choose from.
    if (locked.empty()) return std::nullopt;
    Reward r;
    r.type = RewardType::Skin;
    r.skinIndex = engine::Random::Pick(locked);
    return r;
}

Reward SaveDataManager::GetRandomRewardOrCoins() const {
    auto skin = GetRandomReward();
    // The skin has already been picked by now, so a random draw is spent on it even when coins
    // win. With every skin unlocked there is no toss and the result is coins.
    if (skin && engine::Random::Range(0, 2) == 0) return *skin;
    Reward r;
    r.type = RewardType::Coins;
    r.skinIndex = -1;
    const auto& values = GameManager::Data().m_floatingRewardCoinValues;
    if (values.empty())
        engine::LogWarning("No floating reward coin values configured; giving 0 coins");
    else
        r.currencyAmount = engine::Random::Pick(values);
    return r;
}

bool SaveDataManager::CanGiveReward(const Reward& reward) const {
    switch (reward.type) {
        case RewardType::None:
            return false;
        case RewardType::Skin:
            return SkinCategory(reward.skinIndex) >= 0 && !IsUnlocked(reward.skinIndex);
        // Types not listed above pass, so GiveReward reaches its own default branch and logs them.
        default:
            return true;
    }
}

void SaveDataManager::GiveReward(const Reward& reward, const std::string& unlockSource, float coinDelay) {
    // A refused reward is dropped silently. A skin already unlocked is therefore not equipped
    // again by a second grant.
    if (!CanGiveReward(reward)) return;
    switch (reward.type) {
        case RewardType::Coins:
            AddCoins(reward.currencyAmount, coinDelay);
            break;
        case RewardType::Skin:
            // The pointer is not owned, so the unlocker must outlive its use here or be reset to
            // null. In the direct branch AddUnlockedSkinIndex appends without looking for
            // duplicates, and the CanGiveReward check above is what rules them out.
            if (m_skinUnlocker) {
                m_skinUnlocker->UnlockSkin(reward.skinIndex, unlockSource);
                m_skinUnlocker->EquipSkin(reward.skinIndex);
            } else {
                AddUnlockedSkinIndex(reward.skinIndex);
                SetEquippedSkin(reward.skinIndex);
            }
            break;
        default:
            engine::LogError("invalid reward type: {0}", static_cast<int>(reward.type));
            break;
    }
}

// Writes to the list directly, bypassing the skin unlocker, and leaves the equipped skins as they
// are.
void SaveDataManager::UnlockAllSkins() {
    for (int i = 0; i < SkinCount(); ++i)
        if (!IsUnlocked(i)) m_saveData.m_unlockedGenericSkins.push_back(i);
}

void SaveDataManager::UnlockAll() {
    UnlockAllSkins();
    // Without a GameManager instance the tutorials are skipped, but the remaining flags are still
    // set.
    if (GameManager* gm = GameManager::Instance()) {
        for (const auto& tutorial : GameManager::Data().m_tutorialObjDatas)
            gm->CompleteTutorialIfActive(tutorial.id);
    }
    m_saveData.m_hasSeenReviewPrompt = true;
    // An assignment, not a minimum: a higher count is lowered to 1000.
    m_saveData.m_numCompletedLevels = 1000;
}

// A result of -1 can also mean that no skin of a valid category is equipped; only an unknown
// category is logged.
int SaveDataManager::GetEquippedSkin(int category) const {
    if (category == GameConstants::skin_category_trail) return m_saveData.m_equippedTrailSkinIndex;
    if (category == GameConstants::skin_category_sword) return m_saveData.m_equippedSwordSkinIndex;
    engine::LogError("Failed to get equipped skin index for category: {0}", category);
    return -1;
}

// The index alone decides which slot changes. Whether the skin is unlocked is not checked, so
// callers must see to that. Both error branches leave the record unchanged.
void SaveDataManager::SetEquippedSkin(int skinIndex) {
    int category = SkinCategory(skinIndex);
    if (category == GameConstants::skin_category_trail) {
        m_saveData.m_equippedTrailSkinIndex = skinIndex;
    } else if (category == GameConstants::skin_category_sword) {
        m_saveData.m_equippedSwordSkinIndex = skinIndex;
    } else if (category < 0) {
        engine::LogError("Failed to set equipped skin: index {0} is outside the skin table", skinIndex);
    } else {
        engine::LogError("Failed to set equipped skin index for category: {0}", category);
    }
}

int SaveDataManager::GetRVWatchCount(int skinIndex) const {
    const auto& counts = m_saveData.m_skinRVWatchCounts;
    // Bounded by the stored list, not the table; after Load the list has at least one entry per
    // table row.
    if (skinIndex < 0 || skinIndex >= static_cast<int>(counts.size())) {
        engine::LogError("No watch count for skin index {0}", skinIndex);
        return 0;
    }
    return counts[static_cast<size_t>(skinIndex)];
}

void SaveDataManager::SetRVWatchCount(int skinIndex, int count) {
    auto& counts = m_saveData.m_skinRVWatchCounts;
    // A bad index is logged and ignored; the list is never extended here.
    if (skinIndex < 0 || skinIndex >= static_cast<int>(counts.size())) {
        engine::LogError("No watch count for skin index {0}", skinIndex);
        return;
    }
    counts[static_cast<size_t>(skinIndex)] = count;
}

}  // namespace game

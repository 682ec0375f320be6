/*
 * Answers which skins are unlocked, affordable and equipped by combining table rows with the save,
 * and carries out the changes. Buying and video rewards both end in UnlockSkin, which writes the
 * save first and then queues its event; EquipSkin works the same way. Create has to supply the
 * save before use: without one, no skin counts as unlocked and changes are refused. Row indices
 * are checked through GetSkinData, which gives null outside the table.
 */
#include "kit/skins/SkinSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SkinSystem);

namespace {
engine::Ref<SkinSystem> s_instance;
}

SkinSystem* SkinSystem::Instance() {
    return s_instance.Get();
}

// The latest call wins. An earlier instance that is destroyed afterwards does not clear the slot,
// because OnDestroy compares identity first.
void SkinSystem::Create(ISkinSaveData* saveData, ISettings* settings) {
    s_instance.Reset(this);
    m_saveData = saveData;
    m_settings = settings;
}

void SkinSystem::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

// A table set in code comes first, then the asset. If neither is there, a static empty table is
// returned, so Count() is 0 and every index is out of range.
const SkinTable& SkinSystem::Table() const {
    static const SkinTable empty;
    if (m_table) return *m_table;
    auto loaded = m_skinTable.Get();
    return loaded ? *loaded : empty;
}

// The pointer leads into the table's own array, so it must not be kept after the table is
// replaced.
const SkinData* SkinSystem::GetSkinData(int skinIndex) const {
    const SkinTable& t = Table();
    return t.Contains(skinIndex) ? &t.m_dataArray[static_cast<size_t>(skinIndex)] : nullptr;
}

bool SkinSystem::HasUnlockedSkin(int skinIndex) const {
    if (!m_saveData) return false;
    const auto& list = m_saveData->GetUnlockSkinIndices();
    return std::find(list.begin(), list.end(), skinIndex) != list.end();
}

void SkinSystem::UnlockSkin(int skinIndex, const std::string& unlockSource) {
    // Repeated or unknown unlocks stop here, so a skin is saved and announced once.
    if (!m_saveData || !GetSkinData(skinIndex) || HasUnlockedSkin(skinIndex)) return;
    m_saveData->AddUnlockedSkinIndex(skinIndex);
    m_saveData->Save();
    auto e = std::make_unique<SkinUnlockedEvent>();
    e->skinIndex = skinIndex;
    e->unlockSource = unlockSource;
    EventManager::QueueEvent(std::move(e));
}

bool SkinSystem::CanBuySkinWithCoins(int skinIndex) const {
    const SkinData* d = GetSkinData(skinIndex);
    // The price is compared with >=, so a balance of exactly 500 buys a skin that costs 500.
    return d && m_saveData && !HasUnlockedSkin(skinIndex) && d->HasFlag(SkinFlags::BuyWithCoins) &&
           m_saveData->GetCoins() >= d->m_costCoins;
}

bool SkinSystem::BuySkin(int skinIndex, const std::string& unlockSource) {
    if (!CanBuySkinWithCoins(skinIndex)) return false;
    // The check above has ruled out the cases in which UnlockSkin returns early, so coins are not
    // taken without an unlock. UnlockSkin's save also stores the new balance.
    m_saveData->AddCoins(-GetSkinData(skinIndex)->m_costCoins);
    UnlockSkin(skinIndex, unlockSource);
    return true;
}

bool SkinSystem::EquipSkin(int skinIndex) {
    const SkinData* d = GetSkinData(skinIndex);
    if (!d || !m_saveData || !HasUnlockedSkin(skinIndex)) return false;
    if (m_saveData->GetEquippedSkin(d->m_category) != skinIndex) {
        m_saveData->SetEquippedSkin(skinIndex);
        m_saveData->Save();
    }
    auto e = std::make_unique<SkinEquippedEvent>();
    e->skinIndex = skinIndex;
    EventManager::QueueEvent(std::move(e));
    return true;
}

int SkinSystem::GetEquippedSkin(int category) const {
    return m_saveData ? m_saveData->GetEquippedSkin(category) : -1;
}

// Videos watched so far, from the save. The method of the same name on SkinData gives the number
// needed.
int SkinSystem::GetRVWatchCount(int skinIndex) const {
    return m_saveData && GetSkinData(skinIndex) ? m_saveData->GetRVWatchCount(skinIndex) : 0;
}

void SkinSystem::AddRVWatchCount(int skinIndex, const std::string& unlockSource) {
    const SkinData* d = GetSkinData(skinIndex);
    if (!d || !m_saveData) return;
    int count = m_saveData->GetRVWatchCount(skinIndex) + 1;
    m_saveData->SetRVWatchCount(skinIndex, count);
    // With 3 videos needed and 2 recorded, this call makes it 3 and unlocks the skin. For a skin
    // that is already unlocked, UnlockSkin does nothing and EquipSkin still equips it.
    if (count >= d->GetRVWatchCount()) {
        UnlockSkin(skinIndex, unlockSource);
        EquipSkin(skinIndex);
    }
}

// The index is not checked, so callers must stay within Count(). A negative category or
// sub-category works as a wildcard.
bool SkinSystem::Matches(int index, int category, int subCategory) const {
    const SkinData& d = Table().m_dataArray[static_cast<size_t>(index)];
    return (category < 0 || d.m_category == category) && (subCategory < 0 || d.m_subCategory == subCategory);
}

std::vector<int> SkinSystem::GetLockedSkinIndices(int category, int subCategory) const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (Matches(i, category, subCategory) && !HasUnlockedSkin(i)) out.push_back(i);
    return out;
}

std::vector<int> SkinSystem::GetUnlockedSkinIndices(int category, int subCategory) const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (Matches(i, category, subCategory) && HasUnlockedSkin(i)) out.push_back(i);
    return out;
}

std::vector<int> SkinSystem::GetTotalSkinIndices(int category, int subCategory) const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (Matches(i, category, subCategory)) out.push_back(i);
    return out;
}

const std::vector<int32_t>& SkinSystem::GetUnlockedSkinIndices() const {
    static const std::vector<int32_t> none;
    return m_saveData ? m_saveData->GetUnlockSkinIndices() : none;
}

bool SkinSystem::CanBuyAnySkin() const {
    for (int i = 0; i < Count(); ++i)
        if (CanBuySkinWithCoins(i)) return true;
    return false;
}

int SkinSystem::GetNextSkinToUnlockViaProgress(float& progress, float& prevProgress, int levelStep) const {
    progress = 0;
    prevProgress = 0;
    if (!m_saveData) return -1;
    // The step is a divisor below; zero would make the modulo undefined.
    if (levelStep < 1) {
        engine::LogError("Skin progress level step {0} must be at least 1", levelStep);
        return -1;
    }
    const int completed = m_saveData->GetNumLevelsCompleted();
    int best = -1;
    for (int i = 0; i < Count(); ++i) {
        int required = Table().m_dataArray[static_cast<size_t>(i)].m_requiredCompletedLevelCount;
        // A requirement equal to the completed count still qualifies, so the skin can be shown
        // with a full bar on the very level that reaches it. One level later it drops out.
        if (required < 1 || completed > required || HasUnlockedSkin(i)) continue;
        if (best < 0 ||
            required < Table().m_dataArray[static_cast<size_t>(best)].m_requiredCompletedLevelCount)
            best = i;
    }
    if (best < 0) return -1;
    const int step = levelStep;
    // A finished step shows as full instead of empty. With a step of 5, 5 completed levels give
    // progress 1.0 and prevProgress 0.8; 6 give 0.2 and 0. With no completed level both are 0.
    progress = completed >= 1 && completed % step == 0
                   ? 1.0f
                   : static_cast<float>(completed % step) / static_cast<float>(step);
    prevProgress = static_cast<float>(std::max(completed - 1, 0) % step) / static_cast<float>(step);
    return best;
}

}  // namespace kit

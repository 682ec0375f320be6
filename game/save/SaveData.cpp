/*
 * Updates and reads the link reward mask and the tutorial list; repeating a setter with the same
 * index changes nothing further.
 */
#include "game/save/SaveData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

void SaveData::SetReceivedLinkReward(int linkIndex) {
    if (linkIndex < 0) {
        engine::LogError("Invalid link reward index: {0}", linkIndex);
        return;
    }
    // Works on unsigned bits because bit 31 is the sign bit of the stored value. Index 33 lands on
    // bit 1, which it shares with index 1.
    uint32_t mask = static_cast<uint32_t>(m_receivedLinkRewardsBitMask);
    mask |= 1u << (linkIndex % kLinkRewardBits);
    m_receivedLinkRewardsBitMask = static_cast<int32_t>(mask);
}

bool SaveData::HasReceivedLinkReward(int linkIndex) const {
    if (linkIndex < 0) return false;
    return (static_cast<uint32_t>(m_receivedLinkRewardsBitMask) >> (linkIndex % kLinkRewardBits)) & 1u;
}

void SaveData::CompleteTutorial(int index) {
    if (index < 0) return;
    if (std::find(m_completedTutorials.begin(), m_completedTutorials.end(), index) !=
        m_completedTutorials.end())
        return;
    m_completedTutorials.push_back(index);
}

}  // namespace game

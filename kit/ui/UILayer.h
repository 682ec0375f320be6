#pragma once
// The stacking layers of the game's elements: higher layers draw on top. The consent window and its banner
// use the manager's m_privacyPolicyLayer (10000), above all of these.
#include <cstdint>

namespace kit {

enum class UILayer : int32_t {
    BlackBackground = -1,
    Default = 0,
    WeaponSelection = 1,
    PopupWindow = 2,
    FloatingRV = 3,
    RewardReceived = 4,
    MessageBox = 5,
};

constexpr int LayerValue(UILayer layer) {
    return static_cast<int>(layer);
}

}  // namespace kit

#pragma once
// What the screen flow calls on the windows that later screens bring (chest room, skin progress, popups,
// the floating rewarded button). The flow finds them through these interfaces on the window's object, so
// it builds and runs before those screens exist; a template whose root lacks the interface is logged.
#include <functional>

#include "game/save/SaveData.h"

namespace game {

class ISkinProgressWindow {
  public:
    virtual ~ISkinProgressWindow() = default;
    virtual void Create(int skinIndex, float progress, float prevProgress) = 0;
};

class IFloatingRewardButton {
  public:
    virtual ~IFloatingRewardButton() = default;
    virtual void Create(const Reward& reward, std::function<void()> onReceivedReward) = 0;
};

class IRewardReceivedWindow {
  public:
    virtual ~IRewardReceivedWindow() = default;
    virtual void Create(const Reward& reward) = 0;
};

class IPremiumLevelWindow {
  public:
    virtual ~IPremiumLevelWindow() = default;
    virtual void Create(int levelIndexPremium) = 0;
};

class ISkinPopupWindow {
  public:
    virtual ~ISkinPopupWindow() = default;
    virtual void Create(const Reward& reward) = 0;
};

}  // namespace game

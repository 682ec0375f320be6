#pragma once

#include <functional>

namespace engine {
class Button;
}

namespace kit {

/// What a screen holds when it offers a reward for a video. The screen never talks to the advertising
/// wrapper: it creates the button with its callbacks and only says whether it wants it tappable.
class IRewardedAdButton {
  public:
    using Callback = std::function<void()>;
    virtual ~IRewardedAdButton() = default;
    /// `onReceivedReward` is required; `onClicked` and `onClosed` may be empty.
    virtual void Create(Callback onReceivedReward, Callback onClicked, Callback onClosed) = 0;
    /// The owner's wish; the button may still stay non-interactable while no video may be shown.
    virtual void SetInteractable(bool interactable) = 0;
    virtual engine::Button* GetButton() = 0;
};

}  // namespace kit

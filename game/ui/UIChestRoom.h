#pragma once
// The chest room, opened before the win screen while the player holds a full set of keys. Each tap on a
// closed chest spends one key and opens it; at most one chest holds a skin, the others coins drawn without
// repetition from the configured list. With the keys gone, a rewarded video refills them, or the close button
// fades in after a wait and leaves. The room is filled anew each time it is enabled. Timers run on unscaled
// time. Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiImage.h"
#include "game/save/SaveData.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIWindow.h"

namespace kit {
class IRewardedAdButton;
}

namespace game {

class RewardDisplay;

class UIChestElement : public engine::Component {
  public:
    using Callback = std::function<void(UIChestElement&)>;

    int32_t m_Index = 0;
    engine::Ref<engine::Button> m_button;
    engine::Ref<engine::Animator> m_animator;
    std::vector<engine::Ref<engine::GameObject>> m_lockObjs;
    std::vector<engine::Ref<engine::GameObject>> m_unlockedObjs;

    static void Reflect(engine::TypeBuilder<UIChestElement>& t);

    void Create(int index, const Reward& reward, Callback callback);
    const Reward& GetReward() const { return m_Reward; }
    /// True once the first lock object is hidden.
    bool Opened() const;
    /// Opening plays the "open" trigger, a pop and the sound "open_chest".
    void SetOpened(bool opened);
    void OnClicked();

  private:
    Reward m_Reward;
    Callback m_callback;
    engine::Ref<RewardDisplay> m_rewardDisplay;
    bool m_init = true;
};

class UIChestRoom : public kit::UIWindow {
  public:
    std::vector<engine::Ref<UIChestElement>> m_chestElements;
    std::vector<engine::Ref<engine::GameObject>> m_keys;
    engine::Ref<engine::Button> m_buttonClose;
    std::vector<engine::Ref<engine::Graphic>> m_buttonCloseGraphics;
    /// An object carrying a rewarded button.
    engine::Ref<engine::GameObject> m_rvButtonGetKeys;
    engine::Ref<engine::UiImage> m_imgTopPrice, m_imgTopPriceSword;
    engine::Ref<engine::GameObject> m_objTopPrice, m_objAllSkinsUnlocked;
    float m_timeCloseAppears = 5;
    float m_closeLerpTime = 1;

    static void Reflect(engine::TypeBuilder<UIChestRoom>& t);

    /// The rewards of one visit, in chest order: chest `skinSlot` holds `skin` when there is one, the others
    /// coin values drawn without repetition. Once the list runs dry (a content error) the rest hold its
    /// smallest value, so no key buys an empty chest; with no values at all, a level's coins.
    static std::vector<Reward> DrawRewards(int chestCount, const std::optional<Reward>& skin, int skinSlot,
                                           std::vector<int32_t> coinValues);

    void OnClickedOpen(UIChestElement& element);
    void OnClickedClose();
    void OnAdRewardGetKeys();
    bool IsAbleToOpen() const;
    /// Only stores the flag: the chests stay tappable whatever the manager marks.
    void SetInteractable(bool interactable) override { Interactable = interactable; }

    const std::vector<int>& OpenedChestIndices() const { return m_openedChestIndices; }
    const kit::Timer& CloseAppearTimer() const { return m_closeAppearTimer; }
    bool CloseIsLerping() const { return m_closeTimerIsLerping; }
    kit::IRewardedAdButton* KeysButton() const;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    void Fill();
    void RefreshKeys();
    void ResetCloseButton();
    void StepCloseButton();
    int64_t SavedKeys() const;

    std::vector<int> m_openedChestIndices;
    kit::Timer m_closeAppearTimer;
    bool m_closeTimerIsLerping = false;
};

}  // namespace game

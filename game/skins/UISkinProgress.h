#pragma once
// The skin progress window that opens over the win screen: a bar filling towards one skin over won levels,
// the skin claimed for a rewarded video once the bar is full, and its own block with the level's coins.
// Also the rule that picks the bar's target when the win screen opens.
#include <optional>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/save/SaveDataManager.h"
#include "game/ui/GameUIWindows.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/skins/SkinSystem.h"
#include "kit/ui/UIWindow.h"

namespace game {

struct SkinProgressSkinIcon {
    engine::Ref<engine::GameObject> m_object;  ///< shown only for the target's category
    engine::Ref<engine::RawImage> m_imageSkinIconOutline;
    engine::Ref<engine::RawImage> m_imageSkinIconBlack;
    static void Reflect(engine::TypeBuilder<SkinProgressSkinIcon>& t) {
        t.Field("m_object", &SkinProgressSkinIcon::m_object)
            .Field("m_imageSkinIconOutline", &SkinProgressSkinIcon::m_imageSkinIconOutline)
            .Field("m_imageSkinIconBlack", &SkinProgressSkinIcon::m_imageSkinIconBlack);
    }
};

struct SkinProgressTarget {
    int skinIndex = -1;  ///< -1: no skin progress window this time
    float progress = 0, prevProgress = 0;
};

/// Levels per filled bar.
inline constexpr int kSkinProgressLevelStep = 5;
/// Fill a random target gains per win.
inline constexpr float kSkinProgressRandomStep = 0.2f;

/// The bar's target and fill after the latest win: the next skin with a level requirement, unless a random
/// locked skin is being filled (it keeps priority until full) or none is left, when a random locked skin
/// fills by a fifth per win. Updates the saved fill of a random bar; a full bar resets it to 0.
SkinProgressTarget ChooseSkinProgressTarget(const kit::SkinSystem& skins, SaveDataManager& save);
/// The random skin being filled, kept for the run only.
std::optional<Reward>& SkinProgressReward();

class UISkinProgress : public kit::UIWindow, public ISkinProgressWindow {
  public:
    engine::Ref<engine::GameObject> m_rvButtonClaimReward;  ///< carries an IRewardedAdButton
    std::vector<engine::Ref<engine::Button>> m_buttonsClose;
    std::vector<engine::Ref<engine::UiImage>> m_progressImages;
    std::vector<int32_t> m_progressReverse;  ///< per image, 1: it shows the empty part
    SkinProgressSkinIcon m_swordSkinIcon, m_trailSkinIcon;
    engine::Ref<engine::Text> m_textSkinName;
    float m_fillDuration = 1.0f;
    engine::Ref<engine::GameObject> m_objOn100Percent;
    engine::Ref<engine::Text> m_textPercentage;
    engine::Ref<engine::GameObject> m_collectedCoinsObj;
    engine::Ref<engine::Text> m_textCollectedCoins;
    /// The win screen whose continue runs when this window goes away.
    std::string m_winScreenName = "WinScreen";
    /// Without an animator to end the window after a claim, it closes this long after.
    float m_closeDelayAfterClaim = 1.2f;

    std::optional<Reward> m_reward;
    bool m_is100Percent = false;
    bool m_progressAnimFinished = false;

    static void Reflect(engine::TypeBuilder<UISkinProgress>& t);

    /// Shows the bar moving from `prevProgress` to `progress` towards `skinIndex`, stores the fill and saves.
    void Create(int skinIndex, float progress, float prevProgress, SaveDataManager& save);
    /// The screen flow's call: the running game's save, and the coins the level collected.
    void Create(int skinIndex, float progress, float prevProgress) override;
    /// The coins of the level, shown in the window's coin block.
    void SetCollectedCoins(int64_t coins);
    /// Removes the window and continues the win screen when it is open.
    void RemoveThisUI();
    void OnCloseClicked();
    void OnClaimReward();
    /// The percentage shown now.
    int ShownPercentage() const { return m_shownPercentage; }

  protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void OnProgressAnimFinished();
    void Fire(const char* trigger);
    kit::IRewardedAdButton* m_claimButton = nullptr;
    SaveDataManager* m_save = nullptr;
    float m_from = 0, m_to = 0, m_elapsed = 0;
    int m_shownPercentage = 0;
    bool m_claimed = false;
    float m_claimedFor = 0;
    std::vector<std::pair<engine::Ref<engine::Button>, uint64_t>> m_listeners;
};

}  // namespace game

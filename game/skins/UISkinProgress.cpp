/*
 * Fills a bar towards the next skin after a level and lets the player claim the skin.
 * ChooseSkinProgressTarget picks the skin and the two ends of the bar, Create resets the window
 * and saves the record, and OnUpdate moves the bar until OnProgressAnimFinished allows closing.
 * OnClaimReward grants the skin and switches OnUpdate to a closing timer. RemoveThisUI is the
 * common exit, and it also tells the win screen to continue.
 */
#include "game/skins/UISkinProgress.h"

#include "game/level/LevelManager.h"

#include "game/GameManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiEvent.h"
#include "kit/skins/SkinPreview.h"
#include "kit/skins/SkinUi.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UISkinProgress);
// Registered by name because the close animation ends by calling it.
ENGINE_REGISTER_METHOD(game::UISkinProgress, RemoveThisUI);

// The random target lives outside any window, so the same skin stays the goal over several levels.
// It is held in memory only, while its fill is in the save record.
std::optional<Reward>& SkinProgressReward() {
    static std::optional<Reward> s_skinProgressReward;
    return s_skinProgressReward;
}

// Each call moves a random target one step further, so call it once per level won. A pending
// random target wins over the skin system's own choice until its bar is full or it goes stale. The
// returned skinIndex stays negative when neither source has a skin.
SkinProgressTarget ChooseSkinProgressTarget(const kit::SkinSystem& skins, SaveDataManager& save) {
    SkinProgressTarget target;
    target.skinIndex =
        skins.GetNextSkinToUnlockViaProgress(target.progress, target.prevProgress, kSkinProgressLevelStep);
    std::optional<Reward>& random = SkinProgressReward();
    // A random target whose skin got unlocked elsewhere (shop, chest) is stale: pick again.
    if (random && !save.CanGiveReward(*random)) random.reset();
    if (target.skinIndex < 0 && !random) random = save.GetRandomReward();
    if (random) {
        // A reference into the save record: assigning to fill changes the saved progress directly.
        float& fill = save.Data().m_skinProgress;
        target.skinIndex = random->skinIndex;
        target.prevProgress = fill;
        // With a step of 0.2, a saved fill of 0.4 gives prevProgress 0.4 and progress 0.6.
        fill = std::clamp(fill + kSkinProgressRandomStep, 0.0f, 1.0f);
        // Five float steps of 0.2 can land a hair below 1: that is a full bar.
        if (fill > 1.0f - 1e-4f) fill = 1.0f;
        target.progress = fill;
        // The target already holds progress 1, so the window still shows a full bar while the
        // record starts again at 0 for the next random skin.
        if (fill == 1.0f) {
            random.reset();
            fill = 0;
        }
    }
    return target;
}

// Takes the record from the game manager and the coins from the current level, or 0 coins without
// a level. Without a game manager the window is not set up, and OnUpdate then leaves the bar
// alone.
void UISkinProgress::Create(int skinIndex, float progress, float prevProgress) {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        engine::LogError("skin progress without a game manager: nothing to save into");
        return;
    }
    Create(skinIndex, progress, prevProgress, gm->SaveData());
    const LevelManager* level = LevelManager::Instance();
    SetCollectedCoins(level ? level->m_collectedCoins : 0);
}

void UISkinProgress::Reflect(engine::TypeBuilder<UISkinProgress>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_rvButtonClaimReward", &UISkinProgress::m_rvButtonClaimReward)
        .Field("m_buttonsClose", &UISkinProgress::m_buttonsClose)
        .Field("m_progressImages", &UISkinProgress::m_progressImages)
        .Field("m_progressReverse", &UISkinProgress::m_progressReverse)
        .Field("m_swordSkinIcon", &UISkinProgress::m_swordSkinIcon)
        .Field("m_trailSkinIcon", &UISkinProgress::m_trailSkinIcon)
        .Field("m_textSkinName", &UISkinProgress::m_textSkinName)
        .Field("m_fillDuration", &UISkinProgress::m_fillDuration)
        .Field("m_objOn100Percent", &UISkinProgress::m_objOn100Percent)
        .Field("m_textPercentage", &UISkinProgress::m_textPercentage)
        .Field("m_collectedCoinsObj", &UISkinProgress::m_collectedCoinsObj)
        .Field("m_textCollectedCoins", &UISkinProgress::m_textCollectedCoins)
        .Field("m_winScreenName", &UISkinProgress::m_winScreenName)
        .Field("m_closeDelayAfterClaim", &UISkinProgress::m_closeDelayAfterClaim);
}

void UISkinProgress::OnCreate() {
    UIWindow::OnCreate();
    engine::Ref<UISkinProgress> self(this);
    if ((m_claimButton = kit::FindRewardedButton(m_rvButtonClaimReward.Get())))
        m_claimButton->Create(
            [self] {
                if (auto* w = self.Get()) w->OnClaimReward();
            },
            {}, {});
    // Each button is stored with its listener id, so OnDestroy can remove exactly these listeners
    // from the buttons that still exist.
    for (auto& b : m_buttonsClose)
        if (engine::Button* button = b.Get())
            m_listeners.emplace_back(b, button->onClick.AddListener([self] {
                if (auto* w = self.Get()) w->OnCloseClicked();
            }));
}

void UISkinProgress::OnDestroy() {
    for (auto& [b, id] : m_listeners)
        if (auto* button = b.Get()) button->onClick.RemoveListener(id);
    m_listeners.clear();
}

// Puts every part of the window back to its starting state, so it also works on a window that was
// used before. The save manager is kept by pointer and must outlive the window's use of it.
void UISkinProgress::Create(int skinIndex, float progress, float prevProgress, SaveDataManager& save) {
    m_save = &save;
    if (m_claimButton) m_claimButton->SetInteractable(true);
    progress = std::clamp(progress, 0.0f, 1.0f);
    prevProgress = std::clamp(prevProgress, 0.0f, 1.0f);
    save.Data().m_skinProgress = progress;
    // The exact comparison holds because clamp returns exactly 1 for anything at or above it, and
    // ChooseSkinProgressTarget rounds a nearly full bar up to 1.
    m_is100Percent = progress == 1.0f;
    m_reward.reset();
    kit::SkinSystem* skins = kit::SkinSystem::Instance();
    const kit::SkinData* row = skins ? skins->GetSkinData(skinIndex) : nullptr;
    // A negative index leaves no reward, and OnClaimReward then returns at once.
    if (skinIndex >= 0) m_reward = Reward{RewardType::Skin, 0, skinIndex};
    // Both icons are hidden first, so that only the one for the skin's category shows, or none
    // when the row is missing.
    for (SkinProgressSkinIcon* icon : {&m_swordSkinIcon, &m_trailSkinIcon})
        if (auto* o = icon->m_object.Get()) o->SetActive(false);
    if (row) {
        SkinProgressSkinIcon& icon =
            row->m_category == kit::SkinSystem::kCategorySword ? m_swordSkinIcon : m_trailSkinIcon;
        if (auto* o = icon.m_object.Get()) o->SetActive(true);
        engine::RenderTexturePtr preview = kit::SkinPreviewStudio::Get().Preview(skinIndex, *row);
        for (auto* img : {icon.m_imageSkinIconOutline.Get(), icon.m_imageSkinIconBlack.Get()})
            if (img) img->m_texture = preview;
        if (auto* t = m_textSkinName.Get()) t->SetText(row->DisplayName());
    }
    m_from = prevProgress;
    m_to = progress;
    m_elapsed = 0;
    m_shownPercentage = static_cast<int>(std::lround(prevProgress * 100));
    m_progressAnimFinished = false;
    m_claimed = false;
    for (size_t i = 0; i < m_progressImages.size(); ++i)
        if (auto* img = m_progressImages[i].Get()) {
            // The flag list may be shorter than the image list; images past its end are not
            // reversed. A reversed image shows the remainder: at progress 0.4 it is filled to 0.6.
            bool reverse = i < m_progressReverse.size() && m_progressReverse[i] != 0;
            img->SetFillAmount(reverse ? 1 - prevProgress : prevProgress);
        }
    // A full bar is saved as 0, so the next skin starts empty; m_to keeps the 1 for the animation.
    // This must come before Save below.
    if (m_is100Percent) save.Data().m_skinProgress = 0;
    if (auto* o = m_objOn100Percent.Get()) o->SetActive(false);
    if (auto* t = m_textPercentage.Get()) t->GetGameObject().SetActive(true);
    if (auto* o = m_collectedCoinsObj.Get()) o->SetActive(true);
    for (auto& b : m_buttonsClose)
        if (auto* button = b.Get()) button->GetGameObject().SetActive(true);
    save.Save();
}

void UISkinProgress::SetCollectedCoins(int64_t coins) {
    if (auto* t = m_textCollectedCoins.Get()) t->SetText(engine::Format("+{0:n0}", coins));
}

// Runs in one of two phases: after a claim it only counts towards closing, before that it fills
// the bar. Unscaled time keeps both going while the game's time scale is 0.
void UISkinProgress::OnUpdate() {
    UIWindow::OnUpdate();
    float dt = engine::Time::UnscaledDeltaTime();
    if (m_claimed) {
        m_claimedFor += dt;
        // The timer closes the window only when there is no animator; with one, removal is left to
        // the animation.
        if (m_claimedFor >= m_closeDelayAfterClaim && !m_engineAnimator) RemoveThisUI();
        return;
    }
    if (m_progressAnimFinished || !m_save) return;
    m_elapsed += dt;
    // A duration of 0 or less completes the bar on the first update and avoids a division by zero.
    float t = m_fillDuration > 0 ? std::min(m_elapsed / m_fillDuration, 1.0f) : 1.0f;
    // From 0.4 to 0.6, halfway through the duration, the value is 0.5 and the text reads 50%.
    float value = m_from + (m_to - m_from) * t;
    for (size_t i = 0; i < m_progressImages.size(); ++i)
        if (auto* img = m_progressImages[i].Get()) {
            bool reverse = i < m_progressReverse.size() && m_progressReverse[i] != 0;
            img->SetFillAmount(reverse ? 1 - value : value);
        }
    m_shownPercentage = static_cast<int>(std::lround(value * 100));
    if (auto* text = m_textPercentage.Get()) text->SetText(engine::Format("{0}%", m_shownPercentage));
    if (t >= 1.0f) OnProgressAnimFinished();
}

void UISkinProgress::Fire(const char* trigger) {
    if (auto* a = m_engineAnimator.Get()) a->SetTrigger(trigger);
}

// Setting the flag stops the fill in OnUpdate and lets OnCloseClicked react. The rest applies to a
// full bar only: the percentage gives way to the object for 100 percent.
void UISkinProgress::OnProgressAnimFinished() {
    m_progressAnimFinished = true;
    if (!m_is100Percent) return;
    if (auto* o = m_objOn100Percent.Get()) o->SetActive(true);
    if (auto* t = m_textPercentage.Get()) t->GetGameObject().SetActive(false);
    Fire("full");
}

void UISkinProgress::OnCloseClicked() {
    // Clicks are ignored while the bar is still filling.
    if (!m_progressAnimFinished) return;
    // The close animation ends with RemoveThisUI; without an animator it happens now.
    if (m_engineAnimator)
        Fire("close");
    else
        RemoveThisUI();
}

// The reward is cleared at the end, so a second call before the next Create grants nothing.
void UISkinProgress::OnClaimReward() {
    if (!m_reward) return;
    kit::SkinSystem* skins = kit::SkinSystem::Instance();
    if (!m_save) engine::LogError("ERROR: SaveDataManager == null");
    if (!m_claimButton) engine::LogError("ERROR: m_rvButtonClaimReward == null");
    if (m_buttonsClose.empty()) engine::LogError("ERROR: m_buttonsClose is empty");
    if (!skins) engine::LogError("ERROR: !SkinSystem.Instance");
    if (m_save) {
        // Granted first, then equipped, then saved, so that one write holds both changes.
        m_save->GiveReward(*m_reward, "rv_skin_progress", 0);
        if (m_reward->type == RewardType::Skin)
            m_save->SetEquippedSkin(m_reward->skinIndex);
        else
            engine::LogError("invalid skin progress reward");
        m_save->Save();
    }
    if (m_claimButton) m_claimButton->SetInteractable(false);
    Fire("claimed");
    // The close buttons are hidden because the window now closes by itself, by the timer or the
    // animation.
    for (auto& b : m_buttonsClose)
        if (auto* button = b.Get()) button->GetGameObject().SetActive(false);
    m_reward.reset();
    m_claimed = true;
    m_claimedFor = 0;
}

// Without a UI manager the object is destroyed directly and no win screen is looked up.
void UISkinProgress::RemoveThisUI() {
    kit::UIManager* manager = kit::UIManager::InstanceBase();
    if (!manager) {
        engine::Destroy(GetGameObject());
        return;
    }
    manager->RemoveUIElement(this);
    // The win screen is reached by element name and method name, so this code does not depend on
    // its type. It is told to continue only when it exists and is active.
    if (kit::UIElement* win = manager->GetUIElement(m_winScreenName);
        win && win->GetGameObject().ActiveInHierarchy())
        engine::MethodRegistry::Invoke(win->GetGameObject(), "Continue");
}

}  // namespace game

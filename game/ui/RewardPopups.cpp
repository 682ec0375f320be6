/*
 * Drives two popups that hold the game paused: one offers a premium level through a rewarded ad
 * button, the other announces a received reward and closes after a delay. Create fills a popup and
 * takes its pause hold, so it has to be called before the popup does its work. Closing goes
 * through RemoveElement, and the hold is given back when the close starts, or at destruction at
 * the latest. RewardDisplay draws the reward itself as an icon, a coin text or nothing.
 */
#include "game/ui/RewardPopups.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/time/TimeScaleManager.h"
#include "kit/ui/NumberFormat.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_ENUM(game::RewardType, {{"None", -1}, {"Coins", 0}, {"Skin", 1}});
ENGINE_REGISTER_COMPONENT(game::RewardDisplay);
ENGINE_REGISTER_COMPONENT(game::UIPremiumLevel);
ENGINE_REGISTER_COMPONENT(game::UIRewardReceived);
ENGINE_REGISTER_METHOD(game::UIPremiumLevel, OnClickedClose);

// With no UI manager running, the element closes and destroys itself, so a popup can be dismissed
// either way.
void RemoveElement(kit::UIElement& element) {
    if (kit::UIManager* ui = kit::UIManager::InstanceBase())
        ui->RemoveUIElement(&element);
    else
        element.StartClose(kit::UIElement::FinalAction::DestroySelf);
}

void PlayUISound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlaySound(name);
}

// The flag lets one holder add at most one Pause, however often Take is called.
void PauseHold::Take() {
    if (m_held) return;
    m_held = true;
    kit::TimeScaleManager::Pause();
}

// Does nothing unless the hold is taken. The popups rely on this: several of their exit paths
// release the same hold, and a second Unpause would break the balance with Pause.
void PauseHold::Release() {
    if (!m_held) return;
    m_held = false;
    kit::TimeScaleManager::Unpause();
}

// RewardDisplay ---------------------------------------------------------------------------------------------

void RewardDisplay::Reflect(engine::TypeBuilder<RewardDisplay>& t) {
    t.Field("m_textRewardName", &RewardDisplay::m_textRewardName)
        .Field("m_imageReward", &RewardDisplay::m_imageReward)
        .Field("m_coinFormatString", &RewardDisplay::m_coinFormatString);
}

void RewardDisplay::Create(const Reward& reward) {
    m_reward = reward;
    Refresh();
}

// Each case sets the active state of both objects, because the same display can be given another
// reward and must undo what the last one hid.
void RewardDisplay::Refresh() {
    engine::Text* text = m_textRewardName.Get();
    engine::UiImage* image = m_imageReward.Get();
    // Remembers the last id so that an unchanged icon is not loaded again. Without an image
    // nothing is remembered, and an empty id clears the sprite.
    auto setSprite = [&](const std::string& id) {
        if (!image || id == m_shownSprite) return;
        m_shownSprite = id;
        image->SetSprite(id.empty() ? nullptr : engine::Assets::Load<engine::Sprite>(id));
    };
    switch (m_reward.type) {
        case RewardType::None:
            if (text) text->GetGameObject().SetActive(false);
            if (image) image->GetGameObject().SetActive(false);
            break;
        case RewardType::Skin:
            setSprite(s_skinIcon ? s_skinIcon(m_reward.skinIndex) : std::string());
            if (image) image->GetGameObject().SetActive(true);
            if (text) text->GetGameObject().SetActive(false);
            break;
        case RewardType::Coins: {
            if (text) {
                text->GetGameObject().SetActive(true);
                text->SetText(engine::Format(m_coinFormatString, m_reward.currencyAmount));
            }
            const auto& icons = GameManager::Data().m_currencyIcons;
            // Without a configured coin icon the authored sprite stays.
            if (!icons.empty()) setSprite(icons[static_cast<size_t>(kit::CurrencyType::Coin)]);
            if (image) image->GetGameObject().SetActive(true);
            break;
        }
    }
}

// UIPremiumLevel --------------------------------------------------------------------------------------------

void UIPremiumLevel::Reflect(engine::TypeBuilder<UIPremiumLevel>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_buttonRV", &UIPremiumLevel::m_buttonRV)
        .Field("m_buttonClose", &UIPremiumLevel::m_buttonClose)
        .Field("m_LevelHeader", &UIPremiumLevel::m_LevelHeader)
        .Field("m_thumbnailImage", &UIPremiumLevel::m_thumbnailImage)
        .Field("m_levelIndexText", &UIPremiumLevel::m_levelIndexText)
        .Field("m_coinRewardText", &UIPremiumLevel::m_coinRewardText);
}

kit::IRewardedAdButton* UIPremiumLevel::RVButton() const {
    engine::GameObject* go = m_buttonRV.Get();
    return go ? go->GetComponent<kit::IRewardedAdButton>() : nullptr;
}

void UIPremiumLevel::OnCreate() {
    UIWindow::OnCreate();
    if (kit::IRewardedAdButton* rv = RVButton()) rv->Create([this] { OnRVReward(); }, {}, {});
    if (auto* b = m_buttonClose.Get()) b->onClick.AddListener([this] { OnClickedClose(); });
}

// An index outside the premium list leaves the authored header and thumbnail in place, but the
// number, coin reward and pause are still applied.
void UIPremiumLevel::Create(int levelIndexPremium) {
    m_levelIndexPremium = levelIndexPremium;
    GameManager* gm = GameManager::Instance();
    if (gm && levelIndexPremium >= 0 && levelIndexPremium < static_cast<int>(gm->m_premiumLevels.size())) {
        const PremiumLevel& level = gm->m_premiumLevels[static_cast<size_t>(levelIndexPremium)];
        if (auto* text = m_LevelHeader.Get()) text->SetText(level.m_headerText);
        if (auto* image = m_thumbnailImage.Get(); image && !level.m_icon.empty())
            image->SetSprite(engine::Assets::Load<engine::Sprite>(level.m_icon));
    }
    // The index counts from zero and the label from one: index 0 shows "#1".
    if (auto* text = m_levelIndexText.Get()) text->SetText(engine::Format("#{0}", levelIndexPremium + 1));
    if (auto* text = m_coinRewardText.Get())
        text->SetText(kit::FormatLongNumber(GameManager::Data().GetCoinRewardPremiumLvl()));
    m_pause.Take();
}

void UIPremiumLevel::OnRVReward() {
    // The pause goes first: the level is built by the load below and must not start frozen.
    m_pause.Release();
    if (GameManager* gm = GameManager::Instance()) gm->EnterPremiumLevel(m_levelIndexPremium);
    // This leads to another release of the pause, which has no effect because the hold was already
    // given back above.
    Remove();
}

void UIPremiumLevel::OnClickedClose() {
    PlayUISound("button_click");
    Remove();
}

void UIPremiumLevel::Remove() {
    RemoveElement(*this);
}

// Time resumes as soon as the close begins, without waiting for the window to be destroyed.
void UIPremiumLevel::StartClose(FinalAction finalAction) {
    UIWindow::StartClose(finalAction);
    m_pause.Release();
}

// Covers a window destroyed without StartClose, which would otherwise leave the game paused.
void UIPremiumLevel::OnDestroy() {
    m_pause.Release();
}

// UIRewardReceived ------------------------------------------------------------------------------------------

void UIRewardReceived::Reflect(engine::TypeBuilder<UIRewardReceived>& t) {
    t.Field("m_closeTime", &UIRewardReceived::m_closeTime);
}

// A missing RewardDisplay is only logged. The timer and the pause still start, so the popup closes
// by itself and gives the pause back.
void UIRewardReceived::Create(const Reward& reward) {
    if (auto* display = GetComponent<RewardDisplay>())
        display->Create(reward);
    else
        engine::LogWarning("\"{0}\" has no RewardDisplay", GetGameObject().Name());
    m_closeTimer.Start(m_closeTime);
    m_pause.Take();
}

void UIRewardReceived::OnUpdate() {
    // Unscaled: the popup itself holds the game paused.
    m_closeTimer.UpdateUnscaled();
    if (m_closeTimer.Elapsed()) {
        // Stopped before the removal, since the popup may still be updated while it closes.
        m_closeTimer.Stop();
        RemoveElement(*this);
    }
}

void UIRewardReceived::StartClose(FinalAction finalAction) {
    UIElement::StartClose(finalAction);
    m_pause.Release();
}

// Last chance to give the pause back if the popup is destroyed without closing first.
void UIRewardReceived::OnDestroy() {
    m_pause.Release();
}

}  // namespace game

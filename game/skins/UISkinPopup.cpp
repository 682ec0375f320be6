/*
 * Offers one skin and pauses the game meanwhile. TryOpenSkinPopup picks the reward and passes it
 * to Create, which fills the window and pauses; the window then goes away through the close button
 * or OnRVReward. StartClose and OnDestroy can both end the pause, and m_paused makes sure that
 * only the first of them does.
 */
#include "game/skins/UISkinPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/skins/SkinPreview.h"
#include "kit/skins/SkinSystem.h"
#include "kit/skins/SkinUi.h"
#include "kit/time/TimeScaleManager.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UISkinPopup);

void UISkinPopup::Reflect(engine::TypeBuilder<UISkinPopup>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_buttonRV", &UISkinPopup::m_buttonRV)
        .Field("m_buttonClose", &UISkinPopup::m_buttonClose)
        .Field("m_imageSkinIcon", &UISkinPopup::m_imageSkinIcon)
        .Field("m_textSkinName", &UISkinPopup::m_textSkinName);
}

void UISkinPopup::OnCreate() {
    UIWindow::OnCreate();
    engine::Ref<UISkinPopup> self(this);
    if (auto* rv = kit::FindRewardedButton(m_buttonRV.Get()))
        rv->Create(
            [self] {
                if (auto* p = self.Get()) p->OnRVReward();
            },
            {}, {});
    // The listener id is kept so that OnDestroy can remove it. Closing goes through the UI manager
    // when there is one; otherwise the popup closes and destroys itself.
    if (auto* b = m_buttonClose.Get())
        m_closeListener = b->onClick.AddListener([self] {
            kit::UIManager* manager = kit::UIManager::InstanceBase();
            if (auto* p = self.Get()) {
                if (manager)
                    manager->RemoveUIElement(p);
                else
                    p->StartClose(FinalAction::DestroySelf);
            }
        });
}

void UISkinPopup::OnDestroy() {
    if (auto* b = m_buttonClose.Get(); b && m_closeListener) b->onClick.RemoveListener(m_closeListener);
    // A popup destroyed without closing must not leave the game paused.
    if (m_paused) kit::TimeScaleManager::Unpause();
    m_paused = false;
}

void UISkinPopup::Create(const Reward& reward) {
    m_reward = reward;
    kit::SkinSystem* skins = kit::SkinSystem::Instance();
    // Without a skin system or a matching row the icon and name keep what the template holds, but
    // the game is still paused.
    if (const kit::SkinData* row = skins ? skins->GetSkinData(reward.skinIndex) : nullptr) {
        if (auto* img = m_imageSkinIcon.Get())
            img->m_texture = kit::SkinPreviewStudio::Get().Preview(reward.skinIndex, *row);
        if (auto* t = m_textSkinName.Get()) t->SetText(row->DisplayName());
    }
    // A second Create on the same popup must not pause again, since only one Unpause follows.
    if (!m_paused) {
        kit::TimeScaleManager::Pause();
        m_paused = true;
    }
}

void UISkinPopup::StartClose(FinalAction finalAction) {
    // Read before the base call, which may change it; a repeated StartClose then leaves the pause
    // alone.
    bool wasClosing = IsClosing;
    UIWindow::StartClose(finalAction);
    if (!wasClosing && m_paused) {
        kit::TimeScaleManager::Unpause();
        m_paused = false;
    }
}

// The skin is unlocked before it is equipped. The popup is removed even when there is no skin
// system to receive the skin.
void UISkinPopup::OnRVReward() {
    if (!m_reward) return;
    if (kit::SkinSystem* skins = kit::SkinSystem::Instance()) {
        skins->UnlockSkin(m_reward->skinIndex, "skin_popup");
        skins->EquipSkin(m_reward->skinIndex);
    }
    if (kit::UIManager* manager = kit::UIManager::InstanceBase()) manager->RemoveUIElement(this);
}

UISkinPopup* TryOpenSkinPopup(const engine::AssetRef<engine::Template>& tmpl, SaveDataManager& save) {
    kit::UIManager* manager = kit::UIManager::InstanceBase();
    auto t = tmpl.Get();
    if (!manager || !t) return nullptr;
    // Only a popup that is visible and not closing blocks a new one; a hidden or closing one does
    // not.
    if (kit::UIElement* open = manager->GetUIElement(t->Name());
        open && open->GetGameObject().ActiveInHierarchy() && !open->IsClosing)
        return nullptr;
    // No reward means there is nothing left to offer, so no window is created and the game is not
    // paused.
    std::optional<Reward> reward = save.GetRandomReward();
    if (!reward) return nullptr;
    auto* popup = manager->AddUIElementAs<UISkinPopup>(tmpl, kit::UILifeTime::Permanent, false,
                                                       kit::LayerValue(kit::UILayer::PopupWindow));
    if (popup) popup->Create(*reward);
    return popup;
}

}  // namespace game

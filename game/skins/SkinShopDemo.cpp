/*
 * Runs the skin windows over a save record owned by this component. OnCreate loads the record and
 * builds the skin system on it, then OnStart starts the UI manager and connects the buttons. The
 * progress and offer windows get the same m_save, which is why OnDestroy detaches the skin system
 * from it.
 */
#include "game/skins/SkinShopDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/skins/GameSkins.h"
#include "game/skins/SkinShop.h"
#include "game/skins/UISkinPopup.h"
#include "game/skins/UISkinProgress.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SkinShopDemo);

// The order matters: the skin table goes in before Load, which uses it to repair equipped skins,
// and the skin system comes last because it works on the loaded record.
void SkinShopDemo::OnCreate() {
    PrepareSkinSave(m_save);
    m_save.Create();
    bool isNewInstall = false;
    m_save.Load(isNewInstall);
    if (isNewInstall) m_save.Save();
    CreateSkinSystem(GetGameObject(), m_save);
}

void SkinShopDemo::OnDestroy() {
    // The skin system outlives this component by a moment: it must not reach the record afterwards.
    if (auto* skins = GetComponent<kit::SkinSystem>()) skins->Detach();
}

void SkinShopDemo::OnStart() {
    auto* manager = GetComponent<kit::UIManager>();
    if (!manager) {
        engine::LogError("SkinShopDemo needs a UIManager on its object");
        return;
    }
    manager->Init(&m_save, nullptr, kit::LayerValue(kit::UILayer::MessageBox),
                  kit::LayerValue(kit::UILayer::PopupWindow), kit::LayerValue(kit::UILayer::BlackBackground));
    // The listeners hold a Ref instead of a bare pointer and check it on each click, so a click
    // does nothing once the component is gone.
    engine::Ref<SkinShopDemo> self(this);
    if (auto* b = m_shopButton.Get()) b->onClick.AddListener([] { OpenSkinShop(); });
    if (auto* b = m_progressButton.Get())
        b->onClick.AddListener([self] {
            if (auto* d = self.Get()) d->OpenProgress();
        });
    if (auto* b = m_popupButton.Get())
        b->onClick.AddListener([self] {
            if (auto* d = self.Get()) d->OpenPopup();
        });
}

void SkinShopDemo::OpenProgress() {
    kit::UIManager* manager = kit::UIManager::InstanceBase();
    kit::SkinSystem* skins = kit::SkinSystem::Instance();
    // Checked before the level is counted, so an unset template leaves the record unchanged.
    if (!manager || !skins || m_skinProgressTemplate.Empty()) return;
    // One more level won, as the win screen would count it.
    m_save.Data().m_numCompletedLevels += 1;
    SkinProgressTarget target = ChooseSkinProgressTarget(*skins, m_save);
    if (target.skinIndex < 0) return;
    auto* window = manager->AddUIElementAs<UISkinProgress>(m_skinProgressTemplate, kit::UILifeTime::Permanent,
                                                           false, kit::LayerValue(kit::UILayer::Default));
    if (!window) return;
    // This overload takes the record directly and does not set the coin text, so the coins are set
    // separately below.
    window->Create(target.skinIndex, target.progress, target.prevProgress, m_save);
    window->SetCollectedCoins(GameManager::Data().m_coinsOnWin);
}

void SkinShopDemo::OpenPopup() {
    if (m_skinPopupTemplate.Empty()) return;
    TryOpenSkinPopup(m_skinPopupTemplate, m_save);
}

}  // namespace game

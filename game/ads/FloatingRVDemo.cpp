/*
 * Polls each frame until the UI manager exists and its consent step is done, then makes a single
 * attempt to open the offer. m_opened is set before that attempt, so a failed creation is not
 * repeated every frame.
 */
#include "game/ads/FloatingRVDemo.h"

#include "engine/core/Log.h"
#include "game/ads/FloatingRV.h"
#include "kit/ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(game::FloatingRVDemo);

namespace game {

void FloatingRVDemo::OnUpdate() {
    kit::UIManager* ui = kit::UIManager::InstanceBase();
    if (m_opened || !ui || !ui->IsPrivacyPolicyDone()) return;
    m_opened = true;
    auto* offer = ui->AddUIElementAs<FloatingRV>(m_floatingRVTemplate, kit::UILifeTime::Permanent, false,
                                                 kit::LayerValue(kit::UILayer::FloatingRV));
    if (!offer) return;
    Reward reward;
    reward.currencyAmount = m_coins;
    offer->Create(
        reward, [](const Reward& r) { engine::LogInfo("Floating offer paid {0} coins", r.currencyAmount); });
}

}  // namespace game

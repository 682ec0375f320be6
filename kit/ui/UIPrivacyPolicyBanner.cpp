/*
 * Works out the banner's visibility afresh on every update instead of listening for consent
 * changes. Create and the lifecycle methods all go through Refresh, so the banner copes with
 * Create coming before or after the others.
 */
#include "kit/ui/UIPrivacyPolicyBanner.h"

#include "engine/core/GameObject.h"
#include "kit/ui/UIManager.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIPrivacyPolicyBanner);

void UIPrivacyPolicyBanner::Create(IPrivacyPolicyIsIngame* query, IPrivacyPolicySaveData* saveData) {
    m_interface = query;
    m_saveData = saveData;
    Refresh();
}

void UIPrivacyPolicyBanner::OnCreate() {
    if (engine::Button* b = m_buttonOpenPrivacyPolicy.Get())
        m_listener = b->onClick.AddListener([] {
            if (UIManager* ui = UIManager::InstanceBase())
                ui->ShowPrivacyPolicy(true, PrivacyPolicyState::DataSettingsManager);
        });
    Refresh();
}

void UIPrivacyPolicyBanner::OnDestroy() {
    // An id of 0 means that no listener was added.
    if (engine::Button* b = m_buttonOpenPrivacyPolicy.Get(); b && m_listener)
        b->onClick.RemoveListener(m_listener);
}

void UIPrivacyPolicyBanner::Refresh() {
    engine::GameObject* banner = m_bannerObjToEnable.Get();
    if (!banner) return;
    UIManager* ui = UIManager::InstanceBase();
    // Without save data the consents count as not given, so the banner still shows once the flow
    // is done.
    bool allGiven =
        m_saveData && m_saveData->HasUserConsentAdvertising() && m_saveData->HasUserConsentAnalytics();
    bool show = ui && ui->IsPrivacyPolicyDone() && !allGiven;
    if (banner->ActiveSelf() != show) banner->SetActive(show);
}

}  // namespace kit

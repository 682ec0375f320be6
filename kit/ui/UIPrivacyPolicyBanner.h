#pragma once
// The small consent banner: visible once the consent flow is done while not both consents are given; its
// button reopens the consent window on the data-settings page. Lives for the whole run.
#include "engine/ui/Button.h"
#include "kit/save/IPrivacyPolicySaveData.h"
#include "kit/ui/IPrivacyPolicyIsIngame.h"
#include "kit/ui/UIElement.h"

namespace kit {

class UIPrivacyPolicyBanner : public UIElement {
  public:
    engine::Ref<engine::GameObject> m_bannerObjToEnable;
    engine::Ref<engine::Button> m_buttonOpenPrivacyPolicy;
    /// Kept, not consulted.
    IPrivacyPolicyIsIngame* m_interface = nullptr;
    IPrivacyPolicySaveData* m_saveData = nullptr;

    static void Reflect(engine::TypeBuilder<UIPrivacyPolicyBanner>& t) {
        t.Field("m_bannerObjToEnable", &UIPrivacyPolicyBanner::m_bannerObjToEnable)
            .Field("m_buttonOpenPrivacyPolicy", &UIPrivacyPolicyBanner::m_buttonOpenPrivacyPolicy);
    }

    /// Both must outlive the banner; either may be null.
    void Create(IPrivacyPolicyIsIngame* query, IPrivacyPolicySaveData* saveData);

  protected:
    void OnCreate() override;
    void OnStart() override { Refresh(); }
    void OnUpdate() override { Refresh(); }
    void OnDestroy() override;

  private:
    void Refresh();
    uint64_t m_listener = 0;
};

}  // namespace kit

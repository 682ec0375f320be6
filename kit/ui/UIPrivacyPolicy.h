#pragma once
// The consent window: asks for consent to analytics and to personalised advertising on four pages
// (welcome, how we use your data, data settings, the warning when a consent is missing), stores both
// answers and the completed flag through IPrivacyPolicySaveData, and passes the advertising answer to the
// advertising SDK. The one-page variant has no toggles: any accept or close grants both consents.
// Opened by UIManager::ShowPrivacyPolicy, which calls Enable each time it shows it. Main thread only.
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "kit/save/IPrivacyPolicySaveData.h"
#include "kit/ui/UIManager.h"
#include "kit/ui/UIWindow.h"

namespace kit {

struct PrivacyPolicyLink {
    std::string text;  ///< label; the url when empty
    std::string url;
    static void Reflect(engine::TypeBuilder<PrivacyPolicyLink>& t) {
        t.Field("text", &PrivacyPolicyLink::text).Field("url", &PrivacyPolicyLink::url);
    }
};

class UIPrivacyPolicy : public UIWindow {
  public:
    using Buttons = std::vector<engine::Ref<engine::Button>>;

    /// A button with a text below it; one per link, labelled and opening its url when tapped.
    engine::AssetRef<engine::Template> m_linkButtonTemplate;
    std::vector<PrivacyPolicyLink> m_privacyPolicyLinks;
    bool m_singleState = false;
    /// The pages, indexed by PrivacyPolicyState.
    std::vector<engine::Ref<engine::GameObject>> m_stateObjs;
    engine::Ref<engine::Toggle> m_toggleAcceptAnalytics;
    engine::Ref<engine::Toggle> m_toggleAcceptAdvertising;
    Buttons m_buttonsAccept, m_buttonsAcceptAll, m_buttonsClose, m_buttonsHowWeUseYourData,
        m_buttonsManageDataSettings;
    engine::Ref<engine::RectTransform> m_linksParent;
    PrivacyPolicyState m_state = PrivacyPolicyState::Invalid;
    IPrivacyPolicySaveData* m_saveData = nullptr;

    static void Reflect(engine::TypeBuilder<UIPrivacyPolicy>& t) {
        t.Base<UIWindow>()
            .Field("m_linkButtonTemplate", &UIPrivacyPolicy::m_linkButtonTemplate)
            .Field("m_privacyPolicyLinks", &UIPrivacyPolicy::m_privacyPolicyLinks)
            .Field("m_singleState", &UIPrivacyPolicy::m_singleState)
            .Field("m_stateObjs", &UIPrivacyPolicy::m_stateObjs)
            .Field("m_toggleAcceptAnalytics", &UIPrivacyPolicy::m_toggleAcceptAnalytics)
            .Field("m_toggleAcceptAdvertising", &UIPrivacyPolicy::m_toggleAcceptAdvertising)
            .Field("m_buttonsAccept", &UIPrivacyPolicy::m_buttonsAccept)
            .Field("m_buttonsAcceptAll", &UIPrivacyPolicy::m_buttonsAcceptAll)
            .Field("m_buttonsClose", &UIPrivacyPolicy::m_buttonsClose)
            .Field("m_buttonsHowWeUseYourData", &UIPrivacyPolicy::m_buttonsHowWeUseYourData)
            .Field("m_buttonsManageDataSettings", &UIPrivacyPolicy::m_buttonsManageDataSettings)
            .Field("m_linksParent", &UIPrivacyPolicy::m_linksParent);
    }

    /// Each time the window is shown. Without `forceShow`, a window completed before with both consents
    /// given deactivates itself at once; otherwise it shows `state`.
    void Enable(IPrivacyPolicySaveData* saveData, bool forceShow, PrivacyPolicyState state);
    bool HasAllConsents() const;
    void ChangeState(PrivacyPolicyState newState);

    void OnClickedAccept();
    void OnClickedAcceptAll();
    void OnClickedClose();

    void StartClose(FinalAction finalAction) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void SetConsents();
    void Deactivate();
    void ShowPage(PrivacyPolicyState state, bool show);
    void Hook(Buttons& buttons, std::function<void()> fn);

    std::vector<std::pair<engine::Ref<engine::Button>, uint64_t>> m_listeners;
    std::vector<std::pair<engine::Ref<engine::Toggle>, uint64_t>> m_toggleListeners;
};

}  // namespace kit

/*
 * Drives a set of consent pages as a small state machine and writes the toggles' answers to the
 * save data. OnCreate wires the buttons and shows the first page; Enable then supplies the save
 * data and loads the stored answers into the toggles. The button handlers store the consents first
 * and then either close the window or move to another page. m_saveData is a borrowed pointer and
 * may be null; the window then still works, but the answers are not kept.
 */
#include "kit/ui/UIPrivacyPolicy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"
#include "kit/ads/AdManager.h"
#include "kit/audio/BaseAudioManager2D.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIPrivacyPolicy);
ENGINE_REGISTER_RECORD(kit::PrivacyPolicyLink);

namespace {
void PlayToggleSound() {
    if (auto* audio = BaseAudioManager2D::InstanceBase()) audio->PlaySound("toggle");
}
}  // namespace

// Empty references are skipped. Each listener id is kept with its button so that OnDestroy can
// remove it; the callbacks capture `this` and must not outlive the window.
void UIPrivacyPolicy::Hook(Buttons& buttons, std::function<void()> fn) {
    for (auto& ref : buttons)
        if (engine::Button* b = ref.Get()) m_listeners.emplace_back(ref, b->onClick.AddListener(fn));
}

void UIPrivacyPolicy::OnCreate() {
    UIWindow::OnCreate();
    if (!m_singleState) {
        for (auto* toggle : {m_toggleAcceptAnalytics.Get(), m_toggleAcceptAdvertising.Get()}) {
            if (!toggle) continue;
            // Set before the listener is added, so that setting up the window plays no toggle
            // sound.
            toggle->SetIsOn(true);
            m_toggleListeners.emplace_back(
                *toggle, toggle->onValueChanged.AddListener([](bool) { PlayToggleSound(); }));
        }
        Hook(m_buttonsAccept, [this] { OnClickedAccept(); });
        Hook(m_buttonsHowWeUseYourData, [this] { ChangeState(PrivacyPolicyState::HowWeUseYourData); });
        Hook(m_buttonsManageDataSettings, [this] { ChangeState(PrivacyPolicyState::DataSettingsManager); });
        const engine::Template* link =
            m_linkButtonTemplate.Empty() ? nullptr : m_linkButtonTemplate.Get().get();
        if (!link && !m_privacyPolicyLinks.empty())
            engine::LogError("privacy policy: no link button template for {0} link(s)",
                             m_privacyPolicyLinks.size());
        for (const PrivacyPolicyLink& entry : m_privacyPolicyLinks) {
            if (!link) break;
            engine::Transform* parent = m_linksParent ? &m_linksParent->GetTransform() : &GetTransform();
            engine::GameObject& go = engine::Instantiate(*link, parent);
            if (auto* label = go.GetComponentInChildren<engine::Text>(true))
                label->SetText(entry.text.empty() ? entry.url : entry.text);
            // The url is copied into the callback, which then does not depend on the link list
            // staying unchanged.
            if (auto* button = go.GetComponent<engine::Button>())
                m_listeners.emplace_back(*button, button->onClick.AddListener(
                                                      [url = entry.url] { engine::UrlOpener::Open(url); }));
        }
    }
    Hook(m_buttonsAcceptAll, [this] { OnClickedAcceptAll(); });
    Hook(m_buttonsClose, [this] { OnClickedClose(); });
    // Starting from Invalid keeps the ChangeState below from being dropped as a repeat and gives
    // it no previous page to hide. In single-state mode ChangeState shows no page, so objects
    // listed in m_stateObjs stay hidden.
    m_state = PrivacyPolicyState::Invalid;
    for (auto& page : m_stateObjs)
        if (auto* go = page.Get()) go->SetActive(false);
    ChangeState(PrivacyPolicyState::Welcome);
}

void UIPrivacyPolicy::OnDestroy() {
    for (auto& [button, id] : m_listeners)
        if (engine::Button* b = button.Get()) b->onClick.RemoveListener(id);
    for (auto& [toggle, id] : m_toggleListeners)
        if (engine::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    m_listeners.clear();
    m_toggleListeners.clear();
}

void UIPrivacyPolicy::ShowPage(PrivacyPolicyState state, bool show) {
    auto index = static_cast<int>(state);
    // A state with no entry in m_stateObjs shows nothing instead of reading outside the list.
    if (index < 0 || index >= static_cast<int>(m_stateObjs.size())) return;
    if (auto* go = m_stateObjs[static_cast<size_t>(index)].Get()) go->SetActive(show);
}

void UIPrivacyPolicy::ChangeState(PrivacyPolicyState newState) {
    if (newState == m_state) return;
    PrivacyPolicyState previous = m_state;
    m_state = newState;
    if (m_singleState) return;
    if (previous != PrivacyPolicyState::Invalid) ShowPage(previous, false);
    ShowPage(newState, true);
}

void UIPrivacyPolicy::Enable(IPrivacyPolicySaveData* saveData, bool forceShow, PrivacyPolicyState state) {
    m_saveData = saveData;
    // The stored answers go in before the HasAllConsents call below, which reads the toggles and
    // not the save data. Setting them without notification keeps the toggle sound from playing.
    if (!m_singleState && saveData) {
        if (auto* t = m_toggleAcceptAnalytics.Get())
            t->SetIsOnWithoutNotify(saveData->HasUserConsentAnalytics());
        if (auto* t = m_toggleAcceptAdvertising.Get())
            t->SetIsOnWithoutNotify(saveData->HasUserConsentAdvertising());
    }
    if (!forceShow && HasAllConsents() && saveData && saveData->HasSeenPrivacyPolicy()) {
        Deactivate();
        return;
    }
    ChangeState(state);
}

// A missing toggle counts as no consent, so a multi-page window lacking one does not skip itself
// in Enable.
bool UIPrivacyPolicy::HasAllConsents() const {
    if (m_singleState) return true;
    const engine::Toggle* analytics = m_toggleAcceptAnalytics.Get();
    const engine::Toggle* advertising = m_toggleAcceptAdvertising.Get();
    return analytics && advertising && analytics->IsOn() && advertising->IsOn();
}

void UIPrivacyPolicy::SetConsents() {
    if (!m_saveData) {
        engine::LogError("privacy policy: no consent storage; the answers are not kept");
        return;
    }
    if (m_singleState) {
        m_saveData->SetHasUserConsentAdvertising(true);
        m_saveData->SetHasUserConsentAnalytics(true);
    } else {
        const engine::Toggle* analytics = m_toggleAcceptAnalytics.Get();
        const engine::Toggle* advertising = m_toggleAcceptAdvertising.Get();
        m_saveData->SetHasUserConsentAdvertising(advertising && advertising->IsOn());
        m_saveData->SetHasUserConsentAnalytics(analytics && analytics->IsOn());
    }
    m_saveData->Save();
    // The answer is read back from the save data, so the advertising side gets what the storage
    // reports.
    AdManager::SetHasUserConsent(m_saveData->HasUserConsentAdvertising());
}

void UIPrivacyPolicy::Deactivate() {
    if (UIManager* ui = UIManager::InstanceBase())
        ui->DeactivateUIElement(this);
    else
        StartClose(FinalAction::DisableSelf);
}

// The stored answers decide here, so without save data this leads to the warning page even when
// both toggles are on.
void UIPrivacyPolicy::OnClickedAccept() {
    SetConsents();
    if (m_saveData && m_saveData->HasUserConsentAdvertising() && m_saveData->HasUserConsentAnalytics())
        Deactivate();
    else
        ChangeState(PrivacyPolicyState::DataSettingsWarning);
}

// The toggles are switched on first because SetConsents reads them.
void UIPrivacyPolicy::OnClickedAcceptAll() {
    if (!m_singleState)
        for (auto* toggle : {m_toggleAcceptAnalytics.Get(), m_toggleAcceptAdvertising.Get()})
            if (toggle) toggle->SetIsOn(true);
    SetConsents();
    Deactivate();
}

// Stores the toggles as they stand and, unlike accepting, closes without the warning page when one
// of them is off.
void UIPrivacyPolicy::OnClickedClose() {
    SetConsents();
    Deactivate();
}

void UIPrivacyPolicy::StartClose(FinalAction finalAction) {
    // Read before the base call, which may change it; a repeated call on a window that is already
    // closing then does not save again.
    bool wasClosing = IsClosing;
    UIWindow::StartClose(finalAction);
    if (wasClosing || !m_saveData) return;
    m_saveData->SetHasSeenPrivacyPolicy(true);
    m_saveData->Save();
}

}  // namespace kit

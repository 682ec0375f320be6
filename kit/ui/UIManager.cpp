/*
 * Creates, stacks, blocks and closes the UI elements under one parent. Elements are built from
 * templates, remembered by template name in m_elementMap and sorted by layer among the children
 * from m_startChildIndex on. Opening and closing both report to OnElementStateChanged, which
 * counts popups and shows or hides the black background. Init must run before elements are added,
 * since it sets the parent, the start index and the layers, and it also starts the privacy policy
 * flow. Message boxes are elements too, with a count and queued events on top.
 */
#include "kit/ui/UIManager.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "kit/ads/AdManager.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/ui/UIPrivacyPolicy.h"
#include "kit/ui/UIPrivacyPolicyBanner.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIManager);
ENGINE_REGISTER_ENUM(kit::PrivacyPolicyState, {{"Invalid", -1},
                                               {"Welcome", 0},
                                               {"HowWeUseYourData", 1},
                                               {"DataSettingsManager", 2},
                                               {"DataSettingsWarning", 3}});

// Set by Init, not by construction, so it is empty until Init has run.
engine::Ref<UIManager> UIManager::s_instance;

UIManager::~UIManager() = default;

void UIManager::OnCreate() {
    m_numOpenMessageBoxes = 0;
}

void UIManager::Init(IPrivacyPolicySaveData* consentStorage, IPrivacyPolicyIsIngame* ingame,
                     int messageBoxLayer, int popupWindowLayer, int blackBackgroundLayer) {
    s_instance.Reset(this);
    m_canvas.Reset(GetComponent<engine::Canvas>());
    // Elements go into the safe area when there is one, else directly under the manager. This has
    // to be settled before the children are counted below.
    if (UISafeArea* safe = m_safeAreaChild.Get())
        m_parentOfElements.Reset(&safe->GetGameObject());
    else
        m_parentOfElements.Reset(&GetGameObject());
    if (auto* runtime = engine::Runtime::TryCurrent())
        m_sceneChanged = runtime->Scenes().activeSceneChanged.Connect(
            [this](engine::Scene*, engine::Scene*) { OnActiveSceneChanged(); });
    // Children already present are never sorted, blocked or removed: with 2 of them, managed
    // elements begin at index 2.
    m_startChildIndex = ParentOfElements()->ChildCount();
    m_privacyPolicySaveData = consentStorage;
    m_privacyPolicyIsIngame = ingame;
    // The layers must be set before the privacy window opens below, because OnElementStateChanged
    // compares against them.
    m_messageBoxLayer = messageBoxLayer;
    m_popupWindowLayer = popupWindowLayer;
    m_blackBackgroundLayer = blackBackgroundLayer;

    if (m_privacyPolicyTemplate.Empty()) {
        engine::LogWarning("no privacy policy window template assigned");
        m_isPrivacyPolicyDone = true;
        return;
    }
    if (!AdManager::ShouldShowPrivacyPolicy()) {
        m_isPrivacyPolicyDone = true;
        return;
    }
    ShowPrivacyPolicy(false, PrivacyPolicyState::Welcome);
    if (!m_privacyPolicyBannerTemplate.Empty()) {
        UIElement* banner =
            AddUIElement(m_privacyPolicyBannerTemplate, UILifeTime::Permanent, false, m_privacyPolicyLayer);
        m_privacyPolicyBanner.Reset(banner);
        if (auto* b = dynamic_cast<UIPrivacyPolicyBanner*>(banner)) b->Create(ingame, consentStorage);
    }
    // Without a window to wait for, the flow cannot finish by itself.
    if (!m_privacyPolicy) m_isPrivacyPolicyDone = true;
}

engine::Transform* UIManager::ParentOfElements() const {
    engine::GameObject* go = m_parentOfElements.Get();
    return go ? &go->GetTransform() : &GetTransform();
}

void UIManager::OnUpdate() {
    // No callback reports the window closing, so each update checks whether it has gone inactive.
    // Once the flag is set the check is skipped.
    if (!m_isPrivacyPolicyDone && m_privacyPolicy && !IsPrivacyPolicyWindowActive())
        m_isPrivacyPolicyDone = true;
}

UIWindow* UIManager::ShowPrivacyPolicy(bool forceShow, PrivacyPolicyState state) {
    UIElement* element =
        ActivateUniqueUIElement(m_privacyPolicyTemplate, UILifeTime::Permanent, false, m_privacyPolicyLayer);
    // A template whose element is not a UIWindow is still shown, but it is not tracked and null is
    // returned.
    auto* window = dynamic_cast<UIWindow*>(element);
    if (element && !window)
        engine::LogError("privacy policy template \"{0}\" is not a window", m_privacyPolicyTemplate.Id());
    m_privacyPolicy.Reset(window);
    if (window)
        engine::LogInfo("privacy policy window opened (force {0}, page {1})", forceShow ? "on" : "off",
                        static_cast<int>(state));
    // Enable comes after activation, so the page and storage are applied to a window that is
    // already open, whether new or reused.
    if (auto* policy = dynamic_cast<UIPrivacyPolicy*>(window))
        policy->Enable(m_privacyPolicySaveData, forceShow, state);
    return window;
}

bool UIManager::IsPrivacyPolicyWindowActive() const {
    UIWindow* w = m_privacyPolicy.Get();
    return w && w->IsActiveAndEnabled();
}

// Null when the child does not exist or carries no UIElement; callers loop over raw child indices
// and depend on this.
UIElement* UIManager::ElementAt(int childIndex) const {
    engine::Transform* child = ParentOfElements()->GetChild(childIndex);
    return child ? child->GetGameObject().GetComponent<UIElement>() : nullptr;
}

UIElement* UIManager::AddUIElementInternal(const engine::Template& tmpl, UILifeTime lifeTime,
                                           const engine::Vec3* anchoredPosition,
                                           bool setOtherElementsNonInteractable, int layer) {
    engine::GameObject& go = engine::Instantiate(tmpl, ParentOfElements());
    auto* element = go.GetComponent<UIElement>();
    if (!element) {
        // Everything under the parent from the start index on is an element: keep it that way.
        engine::LogError("template \"{0}\" has no UIElement on its root", tmpl.Id());
        // Switched off first, so the rejected object is not active while its destruction is
        // pending.
        go.SetActive(false);
        engine::Destroy(go);
        return nullptr;
    }
    element->Construct(tmpl.Name(), lifeTime, layer);
    if (auto* rt = engine::RectTransform::Of(go); rt && anchoredPosition)
        rt->SetAnchoredPosition3D(*anchoredPosition);
    // The map keeps the first live element of each template. Further copies are shown but not
    // entered, so GetUIElement goes on returning the first.
    auto it = m_elementMap.find(tmpl.Name());
    if (it == m_elementMap.end() || !it->second) m_elementMap[tmpl.Name()].Reset(element);
    // Sorting must come before blocking: the sibling index read below is the upper end of the
    // range to block.
    UpdateSiblingIndex(element);
    if (setOtherElementsNonInteractable)
        SetElementsNonInteractable(element, element->GetTransform().GetSiblingIndex());
    return element;
}

UIElement* UIManager::AddUIElement(const engine::Template& tmpl, UILifeTime lifeTime,
                                   bool setOtherElementsNonInteractable, int layer) {
    UIElement* element =
        AddUIElementInternal(tmpl, lifeTime, nullptr, setOtherElementsNonInteractable, layer);
    // Reported only after a successful build, so a failed template never raises the popup count.
    if (element) OnElementStateChanged(element, true);
    return element;
}

UIElement* UIManager::AddUIElement(const engine::Template& tmpl, UILifeTime lifeTime,
                                   engine::Vec3 anchoredPosition, bool setOtherElementsNonInteractable,
                                   int layer) {
    UIElement* element =
        AddUIElementInternal(tmpl, lifeTime, &anchoredPosition, setOtherElementsNonInteractable, layer);
    if (element) OnElementStateChanged(element, true);
    return element;
}

namespace {
// Tells an unset reference from one that fails to load, so the log shows which it was; both give
// null.
const engine::Template* LoadTemplate(const engine::AssetRef<engine::Template>& ref) {
    if (ref.Empty()) {
        engine::LogError("UI element template is not set");
        return nullptr;
    }
    const engine::Template* tmpl = ref.Get().get();
    if (!tmpl) engine::LogError("UI element template \"{0}\" cannot be loaded", ref.Id());
    return tmpl;
}
}  // namespace

UIElement* UIManager::AddUIElement(const TemplateRef& tmpl, UILifeTime lifeTime,
                                   bool setOtherElementsNonInteractable, int layer) {
    const engine::Template* t = LoadTemplate(tmpl);
    return t ? AddUIElement(*t, lifeTime, setOtherElementsNonInteractable, layer) : nullptr;
}

UIElement* UIManager::ActivateUniqueUIElement(const TemplateRef& tmpl, UILifeTime lifeTime,
                                              bool setOtherElementsNonInteractable, int layer) {
    const engine::Template* t = LoadTemplate(tmpl);
    return t ? ActivateUniqueUIElement(*t, lifeTime, setOtherElementsNonInteractable, layer) : nullptr;
}

UIElement* UIManager::ActivateUniqueUIElement(const engine::Template& tmpl, UILifeTime lifeTime,
                                              bool setOtherElementsNonInteractable, int layer) {
    UIElement* element = GetUIElement(tmpl.Name());
    bool justAdded = false;
    if (element) {
        // Reusing an element sets it up again, as the new call may bring another life time or
        // layer.
        element->Construct(tmpl.Name(), lifeTime, layer);
        engine::GameObject& go = element->GetGameObject();
        // Switching off and on makes an element that is already active go through activation
        // again.
        go.SetActive(false);
        go.SetActive(true);
        element->SetInteractable(true);
        OnElementStateChanged(element, true);
    } else {
        // Passes false for blocking because both branches share the sorting and blocking below.
        element = AddUIElement(tmpl, lifeTime, false, layer);
        if (!element) return nullptr;
        justAdded = true;
    }
    UpdateSiblingIndex(element);
    if (setOtherElementsNonInteractable)
        SetElementsNonInteractable(element, element->GetTransform().GetSiblingIndex());
    OnUniqueElementActivated(element, lifeTime, justAdded);
    return element;
}

UIElement* UIManager::GetUIElement(const std::string& templateName) const {
    auto it = m_elementMap.find(templateName);
    if (it == m_elementMap.end()) return nullptr;
    UIElement* element = it->second.Get();
    // An element marked Removed may still be playing its close, so it counts as absent and a new
    // copy can be made.
    return element && !element->Removed ? element : nullptr;
}

// Restores layer order among the managed children, then raises the given element to the top of its
// own layer. Null just sorts.
void UIManager::UpdateSiblingIndex(UIElement* element) {
    engine::Transform* parent = ParentOfElements();
    std::vector<UIElement*> sorted;
    for (int i = m_startChildIndex; i < parent->ChildCount(); ++i) {
        if (UIElement* e = ElementAt(i)) {
            e->PrevIndex = i;
            sorted.push_back(e);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const UIElement* a, const UIElement* b) {
        // Within a layer the previous sibling order decides, so elements not being raised keep
        // their relative places.
        return a->Layer != b->Layer ? a->Layer < b->Layer : a->PrevIndex < b->PrevIndex;
    });
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i]->GetTransform().SetSiblingIndex(m_startChildIndex + static_cast<int>(i));
    if (!element) return;
    auto own = std::find(sorted.begin(), sorted.end(), element);
    if (own == sorted.end()) return;
    // Searching from the element's own place finds the first one of a higher layer; without one,
    // the element can go last.
    auto above =
        std::find_if(own, sorted.end(), [&](const UIElement* e) { return e->Layer > element->Layer; });
    if (above == sorted.end()) {
        element->GetTransform().SetAsLastSibling();
    } else {
        int p = static_cast<int>(above - sorted.begin());
        // Start index 0 and layers A0, B2, C2, D5: raising B finds D at p = 3, so B goes to index
        // 2 and the order becomes A, C, B, D. The 1 is taken off because B leaves its lower place,
        // which moves C and D down by one.
        element->GetTransform().SetSiblingIndex(std::max(0, m_startChildIndex + p - 1));
    }
}

// Blocks the active elements below the sibling index end; those stacked above stay usable.
// HasDisabledOthers tells RemoveInternal that there is something to undo.
void UIManager::SetElementsNonInteractable(UIElement* newElement, int end) {
    newElement->HasDisabledOthers = true;
    for (int i = m_startChildIndex; i < end; ++i) {
        UIElement* e = ElementAt(i);
        if (e && e != newElement && e->GetGameObject().ActiveSelf()) e->SetInteractable(false);
    }
}

// Shared closing path: input is cut first, then the close starts with the given final action, then
// the popup count is updated.
void UIManager::RemoveInternal(UIElement* element, UIElement::FinalAction finalAction) {
    element->SetInteractable(false);
    element->StartClose(finalAction);
    OnElementStateChanged(element, false);
    if (!element->HasDisabledOthers) return;
    // Gives input back downwards, nearest first. Closing and inactive elements are skipped so that
    // they do not come back to life.
    for (int i = element->GetTransform().GetSiblingIndex() - 1; i >= m_startChildIndex; --i) {
        UIElement* e = ElementAt(i);
        if (!e || !e->GetGameObject().ActiveSelf() || e->Removed || e->IsClosing) continue;
        e->SetInteractable(true);
        // Stops after an element that blocks others itself. With A, then B and C each blocking
        // those below, closing C frees B but leaves A blocked until B closes.
        if (e->HasDisabledOthers) break;
    }
}

// Closes without forgetting: the element stays in m_elementMap, so ActivateUniqueUIElement can
// show it again. One that is already closing, inactive or marked for destruction is left alone.
void UIManager::DeactivateUIElement(UIElement* element) {
    if (!element || element->GetGameObject().IsDestroyRequested() || !element->GetGameObject().ActiveSelf() ||
        element->IsClosing)
        return;
    RemoveInternal(element, UIElement::FinalAction::DisableSelf);
}

void UIManager::RemoveUIElement(UIElement* element) {
    if (!element || element->Removed) return;
    // The map is keyed by template name, so this lookup depends on the object still bearing that
    // name.
    auto it = m_elementMap.find(element->GetGameObject().Name());
    if (it != m_elementMap.end()) m_elementMap.erase(it);
    // Set before the close begins, so a second call returns early and GetUIElement no longer finds
    // the element.
    element->Removed = true;
    RemoveInternal(element, UIElement::FinalAction::DestroySelf);
}

void UIManager::OnElementStateChanged(UIElement* element, bool isOpening) {
    if (!element) return;
    if (!m_privacyPolicyBannerTemplate.Empty()) {
        // The banner is shown without counting as a popup, even though its layer is high enough.
        if (const engine::Template* banner = m_privacyPolicyBannerTemplate.Get().get();
            banner && element->GetGameObject().Name() == banner->Name())
            return;
    }
    // The background's own activation comes back through here, so its layer has to lie below
    // m_popupWindowLayer or it would be counted as a popup.
    if (element->Layer < m_popupWindowLayer) return;
    if (isOpening) {
        // An element re-activated while open is counted once, so the count falls back to 0 when it closes.
        if (element->m_countedAsPopup) return;
        element->m_countedAsPopup = true;
        // Only the step from 0 to 1 opens the background; a second popup just raises the count to
        // 2. The count goes up before the nested activation call runs.
        if (m_popupWindowCount++ == 0 && !m_blackBackgroundTemplate.Empty())
            m_blackBackground.Reset(ActivateUniqueUIElement(m_blackBackgroundTemplate, UILifeTime::Permanent,
                                                            false, m_blackBackgroundLayer));
        return;
    }
    if (!element->m_countedAsPopup) return;
    element->m_countedAsPopup = false;
    // Compares the count before the decrement: going from 2 to 1 keeps the background, going from
    // 1 to 0 closes it.
    if (m_popupWindowCount-- == 1 && !m_blackBackgroundTemplate.Empty()) {
        DeactivateUIElement(m_blackBackground.Get());
        m_blackBackground.Reset();
    }
    if (m_popupWindowCount < 0) {
        engine::LogError("popup window count < 0");
        m_popupWindowCount = 0;
    }
}

// Removes the elements bound to the old scene at once, without StartClose; those with another life
// time stay.
void UIManager::OnActiveSceneChanged() {
    engine::Transform* parent = ParentOfElements();
    for (int i = m_startChildIndex; i < parent->ChildCount(); ++i) {
        UIElement* e = ElementAt(i);
        if (!e || e->LifeTime != UILifeTime::CurrentScene || e->GetGameObject().IsDestroyRequested())
            continue;
        auto it = m_elementMap.find(e->GetGameObject().Name());
        // Drops the entry only if it points at this element, since another copy of the template
        // may own it.
        if (it != m_elementMap.end() && it->second == e) m_elementMap.erase(it);
        e->Removed = true;
        // A destroyed popup no longer stands in the way of play.
        OnElementStateChanged(e, false);
        engine::Destroy(e->GetGameObject());
    }
}

UIMessageBox* UIManager::OpenMessageBox(const std::string& title, const std::string& message,
                                        int responseMask, OnMessageBoxCallback callback, std::any userData,
                                        bool isError) {
    // Adds a new box each time instead of reusing one, so boxes can stack, each blocking what lies
    // below. Being permanent, a box outlives a scene change.
    auto* box =
        AddUIElementAs<UIMessageBox>(m_messageBoxTemplate, UILifeTime::Permanent, true, m_messageBoxLayer);
    if (!box) {
        engine::LogError("message box \"{0}\" cannot be opened: no message box template", title);
        return nullptr;
    }
    box->SetTitle(title);
    box->SetMessage(message);
    box->SetResponseMask(responseMask);
    box->OnClickedCallback = std::move(callback);
    box->UserData = std::move(userData);
    box->SetIsError(isError);
    auto e = std::make_unique<MessageBoxEvent>();
    e->isOpening = true;
    e->isError = isError;
    // Read back from the box, so the event carries the mask the box really holds.
    e->responseMask = box->ResponseMask();
    EventManager::QueueEvent(std::move(e));
    ++m_numOpenMessageBoxes;
    return box;
}

void UIManager::CloseMessageBox(UIMessageBox* box) {
    // A second close of the same box returns here, before the count could drop twice.
    if (!box || box->Removed) return;
    --m_numOpenMessageBoxes;
    RemoveUIElement(box);
    auto e = std::make_unique<MessageBoxEvent>();
    e->isOpening = false;
    // The box is read after its removal has begun, so it must still exist when RemoveUIElement
    // returns.
    e->isError = box->IsError;
    e->responseMask = box->ResponseMask();
    EventManager::QueueEvent(std::move(e));
}

}  // namespace kit

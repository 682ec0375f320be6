#pragma once
// The window manager: every screen, popup and overlay is a UIElement made from a template under one
// parent (the safe-area child, else the canvas), and registered under the template's name.
//
// Stacking: children of the parent from the index it had at Init on are elements, sorted by Layer
// ascending (later children draw on top); within a layer the element opened or re-activated last is on top.
// Modality: an element added with the make-others-non-interactable flag disables the buttons of every
// active element below it; closing it re-enables them down to the previous such element.
// Popups: elements at or above the popup layer are counted (PopupWindowCount); while the count is above 0
// the black background, if its template is set, is shown on its own layer. Each open element counts once,
// however often it is re-activated, and stops counting when its close starts or it is removed.
// Scene changes destroy the elements whose lifetime is CurrentScene.
//
// Failures (a missing or broken template, a template without a UIElement on its root) are logged and give
// null. Main thread only; window state events are dispatched synchronously, message-box events queued.
#include <any>
#include <functional>
#include <map>
#include <string>

#include "engine/content/Template.h"
#include "engine/core/Signal.h"
#include "engine/ui/Canvas.h"
#include "kit/save/IPrivacyPolicySaveData.h"
#include "kit/ui/IPrivacyPolicyIsIngame.h"
#include "kit/ui/UIElement.h"
#include "kit/ui/UILayer.h"
#include "kit/ui/UIMessageBox.h"
#include "kit/ui/UISafeArea.h"
#include "kit/ui/UIWindow.h"

namespace kit {

/// The pages of the consent window; Invalid before the first is shown.
enum class PrivacyPolicyState : int32_t {
    Invalid = -1,
    Welcome = 0,
    HowWeUseYourData = 1,
    DataSettingsManager = 2,
    DataSettingsWarning = 3,
};

class UIManager : public engine::Component {
  public:
    using TemplateRef = engine::AssetRef<engine::Template>;

    TemplateRef m_messageBoxTemplate;
    /// Consent window (a UIWindow); when empty the consent flow counts as done.
    TemplateRef m_privacyPolicyTemplate;
    TemplateRef m_privacyPolicyBannerTemplate;
    int m_privacyPolicyLayer = 10000;
    /// A UIEmptyElement shown behind popups; optional.
    TemplateRef m_blackBackgroundTemplate;
    engine::Ref<UISafeArea> m_safeAreaChild;

    static void Reflect(engine::TypeBuilder<UIManager>& t) {
        t.Field("m_messageBoxTemplate", &UIManager::m_messageBoxTemplate)
            .Field("m_privacyPolicyTemplate", &UIManager::m_privacyPolicyTemplate)
            .Field("m_privacyPolicyBannerTemplate", &UIManager::m_privacyPolicyBannerTemplate)
            .Field("m_privacyPolicyLayer", &UIManager::m_privacyPolicyLayer)
            .Field("m_blackBackgroundTemplate", &UIManager::m_blackBackgroundTemplate)
            .Field("m_safeAreaChild", &UIManager::m_safeAreaChild);
    }

    ~UIManager() override;

    /// Makes this the manager, takes the canvas and the parent of elements, and starts the consent flow.
    /// `consentStorage` and `ingame` must outlive the manager; either may be null.
    virtual void Init(IPrivacyPolicySaveData* consentStorage, IPrivacyPolicyIsIngame* ingame,
                      int messageBoxLayer, int popupWindowLayer, int blackBackgroundLayer);

    /// A new element from `tmpl`, at the template's own anchored position. The first copy of a template is
    /// registered under its name; later copies are not.
    UIElement* AddUIElement(const engine::Template& tmpl, UILifeTime lifeTime,
                            bool setOtherElementsNonInteractable, int layer);
    UIElement* AddUIElement(const engine::Template& tmpl, UILifeTime lifeTime, engine::Vec3 anchoredPosition,
                            bool setOtherElementsNonInteractable, int layer);
    UIElement* AddUIElement(const TemplateRef& tmpl, UILifeTime lifeTime,
                            bool setOtherElementsNonInteractable, int layer);
    /// The registered element of `tmpl`, re-opened (flags rebuilt, open animation replayed) and brought to
    /// the top of its layer; made when there is none.
    UIElement* ActivateUniqueUIElement(const engine::Template& tmpl, UILifeTime lifeTime,
                                       bool setOtherElementsNonInteractable, int layer);
    UIElement* ActivateUniqueUIElement(const TemplateRef& tmpl, UILifeTime lifeTime,
                                       bool setOtherElementsNonInteractable, int layer);
    template <class T>
    T* AddUIElementAs(const TemplateRef& tmpl, UILifeTime lifeTime, bool setOthersNonInteractable,
                      int layer) {
        return dynamic_cast<T*>(AddUIElement(tmpl, lifeTime, setOthersNonInteractable, layer));
    }
    template <class T>
    T* ActivateUniqueUIElementAs(const TemplateRef& tmpl, UILifeTime lifeTime, bool setOthersNonInteractable,
                                 int layer) {
        return dynamic_cast<T*>(ActivateUniqueUIElement(tmpl, lifeTime, setOthersNonInteractable, layer));
    }
    /// The registered element, or null when there is none or it was removed.
    UIElement* GetUIElement(const std::string& templateName) const;

    /// Closes, then deactivates; the element stays registered. Ignored for a missing, inactive or closing
    /// element.
    virtual void DeactivateUIElement(UIElement* element);
    /// Takes the element out of the registry, closes it, then destroys it. A second call is ignored.
    virtual void RemoveUIElement(UIElement* element);

    /// A message box on the message-box layer with everything below made non-interactable; null when its
    /// template is missing. `responseMask` is a set of MessageBoxResponse flags.
    virtual UIMessageBox* OpenMessageBox(const std::string& title, const std::string& message,
                                         int responseMask, OnMessageBoxCallback callback, std::any userData,
                                         bool isError);
    /// Ignored for null and for a box already closed.
    virtual void CloseMessageBox(UIMessageBox* box);

    /// The consent window, made or re-opened on the consent layer and enabled with the consent storage
    /// (a UIPrivacyPolicy); null when its template is missing.
    UIWindow* ShowPrivacyPolicy(bool forceShow, PrivacyPolicyState state);
    bool IsPrivacyPolicyWindowActive() const;

    /// Counts popups and shows or hides the black background.
    virtual void OnElementStateChanged(UIElement* element, bool isOpening);

    static UIManager* InstanceBase() { return s_instance.Get(); }

    engine::Canvas* Canvas() const { return m_canvas.Get(); }
    int NumOpenMessageBoxes() const { return m_numOpenMessageBoxes; }
    bool IsPrivacyPolicyDone() const { return m_isPrivacyPolicyDone; }
    int PopupWindowCount() const { return m_popupWindowCount; }
    engine::Transform* ParentOfElements() const;
    int StartChildIndex() const { return m_startChildIndex; }
    int MessageBoxLayer() const { return m_messageBoxLayer; }
    int PopupWindowLayer() const { return m_popupWindowLayer; }

  protected:
    void OnCreate() override;
    void OnStart() override {}
    void OnUpdate() override;
    virtual void OnActiveSceneChanged();
    virtual void RemoveInternal(UIElement* element, UIElement::FinalAction finalAction);
    virtual void OnUniqueElementActivated(UIElement* element, UILifeTime lifeTime, bool justAdded) {}
    virtual UIElement* AddUIElementInternal(const engine::Template& tmpl, UILifeTime lifeTime,
                                            const engine::Vec3* anchoredPosition,
                                            bool setOtherElementsNonInteractable, int layer);

    /// Re-stacks the elements by layer and puts `element` on top of its own layer.
    void UpdateSiblingIndex(UIElement* element);
    /// Disables every active element below child index `end` except `newElement`.
    void SetElementsNonInteractable(UIElement* newElement, int end);

    static engine::Ref<UIManager> s_instance;
    std::map<std::string, engine::Ref<UIElement>> m_elementMap;
    engine::Ref<UIElement> m_blackBackground;
    engine::Ref<UIWindow> m_privacyPolicy;
    engine::Ref<UIElement> m_privacyPolicyBanner;
    engine::Ref<engine::GameObject> m_parentOfElements;
    int m_startChildIndex = 0;
    int m_messageBoxLayer = LayerValue(UILayer::MessageBox);
    int m_popupWindowLayer = LayerValue(UILayer::PopupWindow);
    int m_blackBackgroundLayer = LayerValue(UILayer::BlackBackground);
    IPrivacyPolicySaveData* m_privacyPolicySaveData = nullptr;
    IPrivacyPolicyIsIngame* m_privacyPolicyIsIngame = nullptr;

  private:
    UIElement* ElementAt(int childIndex) const;

    engine::Ref<engine::Canvas> m_canvas;
    int m_numOpenMessageBoxes = 0;
    bool m_isPrivacyPolicyDone = false;
    int m_popupWindowCount = 0;
    engine::Connection m_sceneChanged;
};

}  // namespace kit

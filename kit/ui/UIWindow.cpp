/*
 * Takes a window from open to closed. OnEnable starts the opening animation and announces it;
 * StartClose stores a final action, starts the closing animation and announces that; OnUpdate
 * carries the action out once no animation is playing. OnUpdate also turns a tap outside the
 * window into a request to the UIManager. Separately, SpawnUIElements fills a grid with template
 * copies, which the window tracks and by default destroys when it is disabled.
 */
#include "kit/ui/UIWindow.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/ui/UIManager.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIWindow);
ENGINE_REGISTER_ENUM(kit::WndOutOfBoundsReaction, {{"None", 0}, {"Disable", 1}, {"Destroy", 2}});
ENGINE_REGISTER_ENUM(kit::WndAnimationType, {{"None", 0}, {"WindowAnimator", 1}, {"EngineAnimator", 2}});

void UIWindow::OnCreate() {
    m_windowAnimator.Reset(GetComponent<UIWindowAnimator>());
    m_engineAnimator.Reset(GetComponent<engine::Animator>());
    m_transform.Reset(engine::RectTransform::Of(GetGameObject()));
    // These three are overwritten on creation, so a caller must set its own values after OnCreate
    // has run.
    OutOfBoundsReaction = WndOutOfBoundsReaction::None;
    AutoDestroySpawnedElementsOnDisable = true;
    SoundsEnabled = true;
}

void UIWindow::OnEnable() {
    if (m_animationType == WndAnimationType::WindowAnimator) {
        if (auto* a = m_windowAnimator.Get()) a->PlayAnimation(0, FinalAction::None);
    } else if (m_animationType == WndAnimationType::EngineAnimator) {
        if (auto* a = m_engineAnimator.Get(); a && !m_isOpenAnimParamName.empty())
            a->SetBool(m_isOpenAnimParamName, true);
    }
    // Drops a close that was cut short by disabling the window. A leftover IsClosing would make
    // the next StartClose return at once.
    m_finalAction = FinalAction::None;
    IsClosing = false;
    // A press that began before the window opened must not count as a tap outside it.
    m_mouseLastClickedPosition.reset();
    SendStateEvent(true);
}

void UIWindow::OnDisable() {
    if (AutoDestroySpawnedElementsOnDisable) DespawnUIElements();
}

void UIWindow::SendStateEvent(bool isOpening) const {
    UIWindowStateEvent e;
    e.isOpening = isOpening;
    e.soundsEnabled = SoundsEnabled;
    e.windowName = GetGameObject().Name();
    EventManager::ProcessEventNow(e);
}

void UIWindow::StartClose(FinalAction finalAction) {
    // The first close wins: a later call with another final action changes nothing while this one
    // is under way.
    if (IsClosing) return;
    // An inactive window gets no updates to finish a close, so destruction happens right here and
    // a disable has nothing left to do. No animation is played and no event is sent.
    if (!GetGameObject().ActiveInHierarchy()) {
        if (finalAction == FinalAction::DestroySelf) engine::Destroy(GetGameObject());
        return;
    }
    m_finalAction = finalAction;
    if (m_animationType == WndAnimationType::WindowAnimator) {
        if (auto* a = m_windowAnimator.Get())
            a->PlayAnimation(m_windowAnimatorCloseAnimIndex, FinalAction::None);
    } else if (m_animationType == WndAnimationType::EngineAnimator) {
        if (auto* a = m_engineAnimator.Get(); a && !m_isOpenAnimParamName.empty())
            a->SetBool(m_isOpenAnimParamName, false);
    }
    // Set before the event goes out, so a handler that calls StartClose again is turned away.
    IsClosing = true;
    SendStateEvent(false);
    // Without an animation the window closes within this call. If an animation type is set but its
    // animator is missing, the next update finds nothing playing and finishes the close.
    if (m_animationType == WndAnimationType::None) ExecuteFinalAction();
}

void UIWindow::OnUpdate() {
    // The tap is judged by where the press began, not by where it ended, so a drag from inside the
    // window to the outside does not close it.
    if (engine::Input::GetPointerDown()) m_mouseLastClickedPosition = engine::Input::PointerPosition();
    if (OutOfBoundsReaction != WndOutOfBoundsReaction::None && !IsClosing && Interactable &&
        engine::Input::GetPointerUp() && m_mouseLastClickedPosition) {
        engine::RectTransform* rt = m_transform.Get();
        // A window without a rect counts as tapped outside.
        if (!rt || !rt->ContainsScreenPoint(*m_mouseLastClickedPosition)) {
            if (UIManager* manager = UIManager::InstanceBase()) {
                if (OutOfBoundsReaction == WndOutOfBoundsReaction::Disable)
                    manager->DeactivateUIElement(this);
                else
                    manager->RemoveUIElement(this);
            }
            return;
        }
    }
    if (m_finalAction != FinalAction::None && !IsPlayingAnimation()) ExecuteFinalAction();
}

void UIWindow::ExecuteFinalAction() {
    IsClosing = false;
    // The action is taken out of the field before it runs, so it cannot run twice if deactivating
    // calls back into the window.
    FinalAction action = m_finalAction;
    m_finalAction = FinalAction::None;
    if (action == FinalAction::DestroySelf)
        engine::Destroy(GetGameObject());
    else if (action == FinalAction::DisableSelf)
        GetGameObject().SetActive(false);
}

bool UIWindow::IsPlayingAnimation() const {
    switch (m_animationType) {
        case WndAnimationType::WindowAnimator: {
            UIWindowAnimator* a = m_windowAnimator.Get();
            return a && a->IsPlayingAnimation();
        }
        case WndAnimationType::EngineAnimator: {
            engine::Animator* a = m_engineAnimator.Get();
            if (!a) return false;
            engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
            bool inTransition = a->IsInTransition(0);
            // Resting in the named idle state on layer 0 counts as finished, so a closing clip has
            // to lead back to that state before the final action can run.
            if (info.IsName(m_idleStateName) && !inTransition) return false;
            // All zeros means the animator reports no state; treating that as playing would hold a
            // close open for good.
            if (info.nameHash == 0 && info.fullPathHash == 0 && info.length == 0) return false;
            return true;
        }
        case WndAnimationType::None:
            break;
    }
    return false;
}

bool UIWindow::IsAnimatorAtClipEnd() const {
    if (m_animationType != WndAnimationType::EngineAnimator) return false;
    engine::Animator* a = m_engineAnimator.Get();
    if (!a) return false;
    // Slightly under 1, so rounding cannot hide the end of the clip.
    return a->GetCurrentAnimatorStateInfo(0).normalizedTime >= 0.999f && !a->IsInTransition(0);
}

void UIWindow::SpawnUIElements(const engine::Template& elementTemplate, engine::Vec2 originPosition,
                               engine::Vec2 offsetBetweenItems, int numElements,
                               int numElementsPerRowOverwrite, bool optimalNumElementsPerRow,
                               engine::Transform* parentTransform, bool useTemplateOriginPosition) {
    int perRow = 1;
    if (optimalNumElementsPerRow) {
        // Width 350 with a step of 100.7 gives 350 / 100 = 3 per row. A step below 1 truncates to
        // 0 and keeps one per row, and a negative step is raised to one by the max.
        float offsetX = std::trunc(offsetBetweenItems.x);
        if (std::fabs(offsetBetweenItems.x) > std::numeric_limits<float>::denorm_min() && offsetX != 0.0f) {
            float width = m_transform ? m_transform->Size().x : 0.0f;
            perRow = std::max(1, static_cast<int>(width / offsetX));
        }
    } else {
        perRow = numElementsPerRowOverwrite < 2 ? 1 : numElementsPerRowOverwrite;
    }
    engine::Transform* parent = parentTransform ? parentTransform : &GetTransform();
    int placed = 0;
    for (int i = 0; i < numElements; ++i) {
        // Skipped indices leave no gap, because the grid position follows placed while
        // InitializeUIElement still receives the original index. With 3 per row, the fifth copy
        // (placed 4) goes to column 1, row 1.
        if (!ShouldSpawnUIElement(i)) continue;
        engine::GameObject& copy = engine::Instantiate(elementTemplate, parent);
        engine::RectTransform* rt = engine::RectTransform::Of(copy);
        engine::Vec2 origin = originPosition;
        // Read from the fresh copy before it is moved, so it is the template's own position.
        if (useTemplateOriginPosition && rt) origin = rt->AnchoredPosition();
        if (rt)
            rt->SetAnchoredPosition({origin.x + offsetBetweenItems.x * static_cast<float>(placed % perRow),
                                     origin.y - offsetBetweenItems.y * static_cast<float>(placed / perRow)});
        ++placed;
        InitializeUIElement(copy, i);
        m_windowElements.emplace_back(copy);
    }
}

void UIWindow::DespawnUIElements() {
    // Elements already destroyed elsewhere come back null and are skipped.
    for (auto& e : m_windowElements)
        if (auto* go = e.Get()) engine::Destroy(*go);
    m_windowElements.clear();
}

}  // namespace kit

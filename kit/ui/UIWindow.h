#pragma once
// Base of every window: plays its open animation when enabled and its close animation in StartClose, then
// runs the final action (deactivate or destroy) once the animation has finished; reacts to taps outside
// its rectangle; spawns grids of child elements.
//
// Window state events go out synchronously (ProcessEventNow), so listeners run inside the enable hook and
// inside StartClose. Animations run on unscaled time. A subclass that overrides a hook calls the base one.
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Template.h"
#include "engine/ui/RectTransform.h"
#include "kit/ui/UIElement.h"
#include "kit/ui/UIWindowAnimator.h"

namespace kit {

/// What a tap outside the window does.
enum class WndOutOfBoundsReaction : int32_t { None = 0, Disable = 1, Destroy = 2 };
/// Which animation drives opening and closing.
enum class WndAnimationType : int32_t { None = 0, WindowAnimator = 1, EngineAnimator = 2 };

class UIWindow : public UIElement {
  public:
    // Set when created; subclasses change them in their own creation hook.
    WndOutOfBoundsReaction OutOfBoundsReaction = WndOutOfBoundsReaction::None;
    bool AutoDestroySpawnedElementsOnDisable = true;
    /// Copied into the window state events; window sounds play only when set.
    bool SoundsEnabled = true;

    WndAnimationType m_animationType = WndAnimationType::None;
    int m_windowAnimatorCloseAnimIndex = 1;
    /// Engine animator bool that is true while the window is open.
    std::string m_isOpenAnimParamName = "IsOpen";
    /// Engine animator state in which the window is at rest.
    std::string m_idleStateName = "Idle";

    static void Reflect(engine::TypeBuilder<UIWindow>& t) {
        t.Field("m_animationType", &UIWindow::m_animationType)
            .Field("m_windowAnimatorCloseAnimIndex", &UIWindow::m_windowAnimatorCloseAnimIndex)
            .Field("m_isOpenAnimParamName", &UIWindow::m_isOpenAnimParamName)
            .Field("m_idleStateName", &UIWindow::m_idleStateName);
    }

    /// Ignored while closing. An inactive window is destroyed at once for DestroySelf and left alone
    /// otherwise. With animation type None the final action runs inside this call.
    void StartClose(FinalAction finalAction) override;

    /// Lays `numElements` copies of `elementTemplate` out in rows under `parentTransform` (the window when
    /// null), from `originPosition` (or the template's own anchored position) right by offset.x and down by
    /// offset.y. Per row: `numElementsPerRowOverwrite` (1 below 2), or with `optimalNumElementsPerRow` as
    /// many as the window's width holds. The copies are destroyed by DespawnUIElements.
    void SpawnUIElements(const engine::Template& elementTemplate, engine::Vec2 originPosition,
                         engine::Vec2 offsetBetweenItems, int numElements, int numElementsPerRowOverwrite,
                         bool optimalNumElementsPerRow, engine::Transform* parentTransform,
                         bool useTemplateOriginPosition);
    void DespawnUIElements();
    const std::vector<engine::Ref<engine::GameObject>>& SpawnedElements() const { return m_windowElements; }

    /// The open or close animation is still running.
    bool IsPlayingAnimation() const;
    /// EngineAnimator only: layer 0's state has reached its end and no transition runs.
    bool IsAnimatorAtClipEnd() const;

    FinalAction PendingFinalAction() const { return m_finalAction; }
    UIWindowAnimator* WindowAnimator() const { return m_windowAnimator.Get(); }

  protected:
    void OnCreate() override;
    void OnStart() override {}
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnLateUpdate() override {}
    virtual bool ShouldSpawnUIElement(int index) { return true; }
    virtual void InitializeUIElement(engine::GameObject& element, int index) {}

    void ExecuteFinalAction();
    void SendStateEvent(bool isOpening) const;

    engine::Ref<UIWindowAnimator> m_windowAnimator;
    engine::Ref<engine::Animator> m_engineAnimator;
    engine::Ref<engine::RectTransform> m_transform;
    std::vector<engine::Ref<engine::GameObject>> m_windowElements;
    /// Where the last press since the window opened began; empty until one begins.
    std::optional<engine::Vec2> m_mouseLastClickedPosition;
    FinalAction m_finalAction = FinalAction::None;
};

}  // namespace kit

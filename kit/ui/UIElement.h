#pragma once
// Base of every element the UI manager opens: a screen, popup, strip or overlay under its canvas.
//
// The manager calls Construct right after creating (or re-activating) the element, then stacks it by
// Layer. The fields are the manager's bookkeeping; screens read them but leave writing to the manager.
// Main thread only.
#include <string>

#include "engine/content/Reflection.h"
#include "kit/ui/UIWindowAnimator.h"

namespace kit {

enum class UILifeTime : int32_t { Permanent = 0, CurrentScene = 1 };

class UIManager;

class UIElement : public engine::Component {
  public:
    using FinalAction = UIWindowAnimator::FinalAction;

    /// Whether the element survives a change of the active scene.
    UILifeTime LifeTime = UILifeTime::Permanent;
    /// Taken out of the registry for good.
    bool Removed = false;
    /// This element made the elements below it non-interactable when it opened.
    bool HasDisabledOthers = false;
    /// Stacking layer (a UILayer value or the consent layer).
    int Layer = 0;
    /// Its buttons accept input.
    bool Interactable = true;
    /// A close has been started and has not finished.
    bool IsClosing = false;
    /// Scratch for re-stacking: the child index before the last sort.
    int PrevIndex = 0;

    /// Resets the flags, renames the object to `name` and stores the lifetime and layer.
    virtual void Construct(const std::string& name, UILifeTime lifeTime, int layer);
    /// Sets the interactable flag of every button below, inactive ones included.
    virtual void SetInteractable(bool interactable);
    /// DestroySelf destroys the object (at the end of the frame), DisableSelf deactivates it, None and Loop
    /// do nothing. Windows first play their close animation.
    virtual void StartClose(FinalAction finalAction);

  private:
    friend class UIManager;
    bool m_countedAsPopup = false;  // the manager's popup count includes this element
};

/// An element that adds nothing (the popup background).
class UIEmptyElement : public UIElement {};

}  // namespace kit

#pragma once
// Pointer notifications the event system sends to components of UI objects. A component implements the
// interfaces it cares about (Component stays its first base); each notification goes to every active and
// enabled handler component of the first object, from the hit object up through its ancestors, that has
// one.
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class GameObject;

/// The primary pointer as the event system sees it for one press. Positions are screen pixels.
struct PointerEventData {
    Vec2 position{0};
    /// Movement since the previous notification.
    Vec2 delta{0};
    /// Where the press began.
    Vec2 pressPosition{0};
    /// Object under the pointer (the topmost raycast target), if any.
    Ref<GameObject> pointerCurrentRaycast;
    /// Object that received the press (the down handler, or failing that the click handler).
    Ref<GameObject> pointerPress;
    /// Object that receives the drag.
    Ref<GameObject> pointerDrag;
    /// Object the pointer is over (enter/exit).
    Ref<GameObject> pointerEnter;
    bool dragging = false;
    bool eligibleForClick = false;
    /// Set by a handler to mark the event as consumed (informational).
    bool used = false;
    /// Seconds of unscaled time when the press began.
    float pressTime = 0;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    /// Sent to the object that received the press, wherever the pointer is released.
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    /// Press and release on the same object, without a drag in between.
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    /// On the press, to the object that would receive a drag (a scroll rect stops coasting).
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    /// Once the pointer has moved past the drag threshold from the press position.
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    /// Every frame the pointer moves while dragging. Having this interface makes an object a drag target.
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace engine

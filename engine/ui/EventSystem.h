#pragma once
// Routes the primary pointer to UI objects: finds the topmost raycast target under it and sends press,
// release, click, enter/exit and drag notifications (PointerEvents.h).
//
// One per scene (place it on the canvas object or beside it). Each frame, in its per-frame hook, it lays out
// the canvases and processes the pointer state of engine::Input for that frame.
//
// Rules:
// - Topmost: later in hierarchy order wins, and canvases with a higher sorting order win over lower ones.
//   A hit needs an active, enabled graphic with raycastTarget, inside every Mask above it, under no
//   CanvasGroup that has blocksRaycasts off.
// - A press goes to the first object from the hit upwards with a down handler (else one with a click
//   handler); the drag target is the first object upwards with a drag handler, so a drag that starts on a
//   button inside a scroll rect moves the scroll rect.
// - Dragging starts once the pointer is m_dragThreshold pixels from the press position. If the drag target
//   is not the pressed object, the press is released then and no click follows.
// - Click: release over an object whose click handler is the pressed object, with no drag in between.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;
template <class T>
class TypeBuilder;

/// The pointer for one frame.
struct PointerFrame {
    Vec2 position{0};
    bool wentDown = false;
    bool wentUp = false;
    bool held = false;
    /// A finger: nothing stays hovered once it lifts.
    bool touch = false;
};

class EventSystem final : public Component {
  public:
    /// Pixels the pointer moves from the press position before a drag begins.
    float m_dragThreshold = 10.0f;
    static void Reflect(TypeBuilder<EventSystem>& t);

    /// The enabled event system of the active scene (or the persistent one), if any.
    static EventSystem* Current();

    /// Processes one frame of pointer input (the per-frame hook calls it with engine::Input's state).
    void Process(const PointerFrame& frame);
    /// Stops reading engine::Input each frame (tests drive Process themselves).
    void SetReadsInput(bool reads) { m_readsInput = reads; }

    /// Topmost raycast target graphic under a screen point, or null. Canvases should be laid out.
    static Graphic* RaycastTop(Vec2 screen);
    /// Every raycast target under the point, topmost first.
    static void RaycastAll(Vec2 screen, std::vector<Graphic*>& out);
    /// The pointer is over a raycast target (as of the last processed frame).
    bool IsPointerOverGameObject() const;
    const PointerEventData& Pointer() const { return m_data; }
    bool IsPressed() const { return m_pressed; }

  protected:
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Losing focus ends a press: its release may never arrive.
    void OnApplicationFocus(bool focused) override;

  private:
    void Press(Vec2 position);
    void Release(Vec2 position);
    void Move(Vec2 position);
    void UpdateEnter(GameObject* hit);
    void CancelPress();

    PointerEventData m_data;
    bool m_pressed = false;
    bool m_readsInput = true;
    Vec2 m_lastPosition{0};
    bool m_havePosition = false;
};

}  // namespace engine

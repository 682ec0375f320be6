/*
 * Turns the pointer's state into notifications on UI objects. OnUpdate lays out the canvases and
 * hands the sampled input to Process, which raycasts, updates hover and then runs press, move and
 * release in that order. A raycast yields a graphic, and FindHandler climbs from its object to the
 * nearest one able to handle the event. m_data keeps the press, drag and hover targets between
 * frames and is what handlers receive. Targets are read back through their refs after handlers
 * have run, since a handler may destroy objects or disable this system.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::EventSystem);

namespace {

// Holds systems in the order they were enabled, which is the order Current searches. The local
// static is built on the first call, so it does not depend on initialisation order across files.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// The first object from `from` upwards with an active, enabled component implementing H.
template <class H>
GameObject* FindHandler(GameObject* from) {
    // Starts at the object itself, then climbs its parents; a null start gives null. A disabled
    // handler does not stop the climb, so its event goes to an ancestor instead.
    for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        for (auto& c : go.Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) return &go;
    }
    return nullptr;
}

// Calls every handler H on `target`. Handlers may destroy or disable each other while this runs.
template <class H, class F>
void Send(GameObject* target, F&& call) {
    if (!target) return;
    // Handlers are gathered into refs first, because a call may add or remove components and upset
    // a loop running over Components().
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->Components())
        if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (auto& ref : handlers) {
        Component* c = ref.Get();
        // Checked right before the call: a handler earlier in this list may have disabled or
        // destroyed this one.
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
        call(*dynamic_cast<H*>(c));
    }
}

// Visits a parent before its children, so hits are appended in drawing order. `blocks` carries the
// combined CanvasGroup state down the tree.
void RaycastNode(RectTransform& rt, Vec2 p, bool blocks, std::vector<Graphic*>& out) {
    UiNodeCache& node = rt.Node();
    // Groups combine with AND: under a parent that is off, a child group that is on still takes no
    // hits, unless it ignores parent groups and so starts afresh from its own flag.
    if (CanvasGroup* group = node.group.Get(); group && group->Enabled())
        blocks = group->m_ignoreParentGroups ? group->m_blocksRaycasts : blocks && group->m_blocksRaycasts;
    // A mask hides hits outside it for itself and everything below (the same bounds it clips drawing to).
    if (Mask* mask = node.mask.Get(); mask && mask->Enabled() && !rt.ScreenRectNoRefresh().Contains(p))
        return;
    // A miss here does not end the walk, because children may reach outside their parent's
    // rectangle.
    if (Graphic* g = node.graphic.Get(); g && blocks && g->Enabled() && g->RaycastTarget() && g->Raycast(p))
        out.push_back(g);
    for (Transform* child : rt.GetTransform().Children()) {
        GameObject& go = child->GetGameObject();
        if (!go.ActiveSelf()) continue;
        // A child without a RectTransform ends the walk on that branch, including whatever lies
        // below it.
        if (RectTransform* crt = RectTransform::Of(go)) RaycastNode(*crt, p, blocks, out);
    }
}

GameObject* ObjectOf(Graphic* g) {
    return g ? &g->GetGameObject() : nullptr;
}

}  // namespace

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) {
    t.Field("m_dragThreshold", &EventSystem::m_dragThreshold);
}

EventSystem* EventSystem::Current() {
    for (auto& ref : Systems())
        if (EventSystem* s = ref.Get(); s && s->IsActiveAndEnabled()) return s;
    return nullptr;
}

void EventSystem::RaycastAll(Vec2 screen, std::vector<Graphic*>& out) {
    out.clear();
    for (Canvas* canvas : Canvas::All())
        if (RectTransform* rt = canvas->GetRectTransform()) RaycastNode(*rt, screen, true, out);
    // One reversal handles both orders: canvas A with a1, a2 followed by canvas B with b1 becomes
    // b1, a2, a1.
    std::reverse(out.begin(), out.end());  // drawn last is on top
}

Graphic* EventSystem::RaycastTop(Vec2 screen) {
    std::vector<Graphic*> hits;
    RaycastAll(screen, hits);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject() const {
    // Reads the raycast result rather than the hover target, so a graphic with no enter handler
    // counts too.
    return static_cast<bool>(m_data.pointerCurrentRaycast);
}

void EventSystem::OnEnable() {
    auto& systems = Systems();
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
    if (std::find(systems.begin(), systems.end(), this) == systems.end()) systems.emplace_back(this);
}

void EventSystem::OnDisable() {
    // Runs while m_data still holds its targets, so the pressed and hovered objects get their
    // closing notifications before the system leaves the list.
    CancelPress();
    UpdateEnter(nullptr);
    // Makes the next processed frame start with a zero delta instead of a jump from the old
    // position.
    m_havePosition = false;
    std::erase_if(Systems(), [this](const Ref<EventSystem>& s) { return !s || s.Get() == this; });
}

void EventSystem::OnApplicationFocus(bool focused) {
    if (!focused) CancelPress();
}

void EventSystem::OnUpdate() {
    // With several systems enabled, just the current one reads input, so a press is not sent
    // twice.
    if (!m_readsInput || Current() != this) return;
    // The raycast tests rectangles without refreshing them, so layout has to come first.
    for (Canvas* canvas : Canvas::All()) canvas->UpdateLayout();
    PointerFrame frame;
    frame.position = Input::PointerPosition();
    frame.wentDown = Input::GetPointerDown();
    frame.wentUp = Input::GetPointerUp();
    frame.held = Input::GetPointer();
    frame.touch = Input::PointerIsTouch();
    Process(frame);
}

void EventSystem::Process(const PointerFrame& frame) {
    Vec2 previous = m_havePosition ? m_lastPosition : frame.position;
    m_lastPosition = frame.position;
    m_havePosition = true;
    m_data.position = frame.position;
    m_data.delta = frame.position - previous;

    GameObject* hit = ObjectOf(RaycastTop(frame.position));
    m_data.pointerCurrentRaycast.Reset(hit);
    // A finger that is neither down nor held must not start a hover.
    if (!frame.touch || frame.held || frame.wentDown) UpdateEnter(hit);

    // Press, move, release is a fixed order, so a tap that goes down and up within one frame still
    // completes. Press zeroes the delta, which keeps the jump to the press point from counting as
    // movement.
    if (frame.wentDown) Press(frame.position);
    if (m_pressed && m_data.delta != Vec2(0)) Move(frame.position);
    if (frame.wentUp && m_pressed) Release(frame.position);
    if (frame.touch && !frame.held) UpdateEnter(nullptr);
}

void EventSystem::UpdateEnter(GameObject* hit) {
    GameObject* target = FindHandler<IPointerEnterHandler>(hit);
    GameObject* current = m_data.pointerEnter.Get();
    // Compares handler objects, not raw hits, so moving between two children of one button sends
    // nothing.
    if (target == current) return;
    if (current) Send<IPointerExitHandler>(current, [&](IPointerExitHandler& h) { h.OnPointerExit(m_data); });
    // Changed between the two sends: exit handlers still see the old target, enter handlers the
    // new one.
    m_data.pointerEnter.Reset(target);
    if (target)
        Send<IPointerEnterHandler>(target, [&](IPointerEnterHandler& h) { h.OnPointerEnter(m_data); });
}

void EventSystem::Press(Vec2 position) {
    if (m_pressed) CancelPress();  // a press without its release (focus loss)
    m_data.pressPosition = position;
    m_data.delta = Vec2(0);
    m_data.dragging = false;
    m_data.eligibleForClick = true;
    m_data.used = false;
    m_data.pressTime = Time::UnscaledTime();
    m_pressed = true;

    GameObject* hit = m_data.pointerCurrentRaycast.Get();
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    GameObject* drag = FindHandler<IDragHandler>(hit);
    m_data.pointerPress.Reset(press);
    m_data.pointerDrag.Reset(drag);
    if (drag)
        Send<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(m_data); });
    // Without a down handler, the nearest click handler becomes the pressed object, so that
    // Release can match it against its click target.
    if (press)
        Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(m_data); });
    else
        m_data.pointerPress.Reset(FindHandler<IPointerClickHandler>(hit));
}

void EventSystem::Move(Vec2 position) {
    GameObject* drag = m_data.pointerDrag.Get();
    if (!drag) return;
    if (!m_data.dragging) {
        float threshold = std::max(0.0f, m_dragThreshold);
        // With a threshold of 10, a move of 6 across and 8 down has length 10, which is not below
        // it, so the drag begins.
        if (glm::length(position - m_data.pressPosition) < threshold) return;
        m_data.dragging = true;
        Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(m_data); });
        GameObject* press = m_data.pointerPress.Get();
        if (press != drag) {
            // The drag belongs to an ancestor (a scroll rect under a button): the press ends without a click.
            if (press) Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(m_data); });
            m_data.eligibleForClick = false;
            m_data.pointerPress.Reset();
        }
    }
    // Read again because OnBeginDrag may have destroyed the target or disabled this system, which
    // clears the press. The first OnDrag follows in the same frame as OnBeginDrag.
    if (GameObject* target = m_data.pointerDrag.Get(); target && m_data.dragging)
        Send<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(m_data); });
}

void EventSystem::Release(Vec2 position) {
    m_data.position = position;
    GameObject* press = m_data.pointerPress.Get();
    if (press) Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(m_data); });
    // Searched from what is under the pointer now, so letting go elsewhere finds a different
    // object or none, and no click is sent.
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(m_data.pointerCurrentRaycast.Get());
    if (press && press == clickTarget && m_data.eligibleForClick)
        Send<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(m_data); });
    if (GameObject* drag = m_data.pointerDrag.Get(); drag && m_data.dragging)
        Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(m_data); });
    // Cleared after the sends, so that the up, click and end-drag handlers still see the state of
    // the press.
    m_pressed = false;
    m_data.dragging = false;
    m_data.eligibleForClick = false;
    m_data.pointerPress.Reset();
    m_data.pointerDrag.Reset();
}

void EventSystem::CancelPress() {
    // Ends a press like Release but without a click. The guard makes a second call, such as
    // disabling after focus loss, send nothing.
    if (!m_pressed) return;
    if (GameObject* press = m_data.pointerPress.Get())
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(m_data); });
    if (GameObject* drag = m_data.pointerDrag.Get(); drag && m_data.dragging)
        Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(m_data); });
    m_pressed = false;
    m_data.dragging = false;
    m_data.eligibleForClick = false;
    m_data.pointerPress.Reset();
    m_data.pointerDrag.Reset();
}

}  // namespace engine

/*
 * Sends pointer input through the event system and checks which element reacts and in what order.
 * Tests build boxes on a canvas, run a frame, then inject single pointer events or use Tap and
 * Gesture. Recorder components write "name:event" into one log shared by the objects of a test, so
 * a single comparison covers the receivers, the order and the absence of extra events. On top of
 * that come the controls: buttons, toggles, scroll views and event triggers with their state,
 * colours and callbacks. Injected events are handled when the next frame runs, so checks come
 * after Frames().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEventTrigger.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using test::UiTest;

namespace {

/// Records every pointer notification it gets as "name:event".
class PointerRecorder final : public Component,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IPointerClickHandler,
                              public IBeginDragHandler,
                              public IDragHandler,
                              public IEndDragHandler {
  public:
    // Owned by the test and set right after the component is added; it has to be there before the
    // first event, as Add writes through it.
    std::vector<std::string>* log = nullptr;
    // One entry for each drag step, so the size also tells how many steps were reported.
    std::vector<Vec2> dragDeltas;
    Vec2 pressPosition{0};
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData& e) override {
        // Kept from the begin event to show that it carries the place of the press and not the
        // place where the threshold was passed.
        pressPosition = e.pressPosition;
        Add("begin");
    }
    void OnDrag(PointerEventData& e) override {
        dragDeltas.push_back(e.delta);
        Add("drag");
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }

  private:
    // The object's name in front keeps entries of different objects apart in the shared log.
    void Add(const char* what) { log->push_back(GetGameObject().Name() + ":" + what); }
};

/// Handles clicks only (no drag interface), like a plain button.
class ClickRecorder final : public Component,
                            public IPointerClickHandler,
                            public IPointerDownHandler,
                            public IPointerUpHandler {
  public:
    // Has to be set before the first event, as the handlers write through it.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { log->push_back(GetGameObject().Name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back(GetGameObject().Name() + ":up"); }
    void OnPointerClick(PointerEventData&) override { log->push_back(GetGameObject().Name() + ":click"); }
};

using Log = std::vector<std::string>;

class InteractionTest : public UiTest {
  protected:
    InteractionTest() : canvas(MakeCanvas()) {}
    // Adds an image because raycasts return graphics; a bare rectangle would never be hit.
    RectTransform& Box(Transform& parent, const std::string& name, Vec2 pos, Vec2 size) {
        RectTransform& rt = MakeBox(parent, name, pos, size);
        AddImage(rt);
        return rt;
    }
    // Screen position of the element's centre, which Tap, Gesture and InjectPointer take. The
    // tests ask for it after a first frame has run.
    Vec2 Centre(RectTransform& rt) { return rt.ScreenRect().center(); }
    Canvas& canvas;
};

TEST_F(InteractionTest, TopmostRaycastTargetWins) {
    Transform& root = canvas.GetTransform();
    RectTransform& back = Box(root, "back", {0, 0}, {400, 400});
    RectTransform& front = Box(root, "front", {0, 0}, {200, 200});
    Frames(1);
    Vec2 centre{960, 540};
    // Casts again on each call, so the checks below see a changed setting at once, without a frame
    // in between.
    auto top = [&] {
        return EventSystem::RaycastTop(centre) ? &EventSystem::RaycastTop(centre)->GetGameObject() : nullptr;
    };
    EXPECT_EQ(top(), &front.GetGameObject());  // later sibling draws on top
    // 150 is outside front, which reaches 100 from the centre, but inside back, which reaches 200.
    // The ray falls through to the element behind.
    EXPECT_EQ(EventSystem::RaycastTop({960 + 150, 540}), back.GetGameObject().GetComponent<Graphic>());

    front.GetGameObject().GetComponent<Graphic>()->SetRaycastTarget(false);
    EXPECT_EQ(top(), &back.GetGameObject());
    front.GetGameObject().GetComponent<Graphic>()->SetRaycastTarget(true);
    auto& group = front.GetGameObject().AddComponent<CanvasGroup>();
    // The group makes front transparent to the pointer although its graphic still accepts
    // raycasts.
    group.m_blocksRaycasts = false;
    EXPECT_EQ(top(), &back.GetGameObject());
    group.m_blocksRaycasts = true;
    // The first sibling is drawn first and so lies at the bottom, which puts back on top.
    front.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(top(), &back.GetGameObject());
    back.GetGameObject().SetActive(false);
    EXPECT_EQ(top(), &front.GetGameObject());

    std::vector<Graphic*> all;
    back.GetGameObject().SetActive(true);
    // Hits come in order from the top down, so back is first after the reordering above.
    EventSystem::RaycastAll(centre, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(&all[0]->GetGameObject(), &back.GetGameObject());
}

TEST_F(InteractionTest, MaskHidesHitsOutsideIt) {
    Transform& root = canvas.GetTransform();
    RectTransform& below = Box(root, "below", {0, 0}, {800, 800});
    // The mask reaches 50 units from the centre, its content 300 and the element below 400. The
    // points at 30 and 200 therefore fall inside and outside the mask, but both inside the
    // content.
    RectTransform& viewport = Box(root, "viewport", {0, 0}, {100, 100});
    viewport.GetGameObject().AddComponent<Mask>();
    RectTransform& content = Box(viewport.GetTransform(), "content", {0, 0}, {600, 600});
    Frames(1);
    EXPECT_EQ(&EventSystem::RaycastTop({960 + 30, 540})->GetGameObject(), &content.GetGameObject());
    // Inside the content but outside the mask: the content is hidden there, the element below is hit.
    EXPECT_EQ(&EventSystem::RaycastTop({960 + 200, 540})->GetGameObject(), &below.GetGameObject());
    // A mask stops hits even when its own graphic does not take them.
    viewport.GetGameObject().GetComponent<Graphic>()->SetRaycastTarget(false);
    EXPECT_EQ(&EventSystem::RaycastTop({960 + 200, 540})->GetGameObject(), &below.GetGameObject());
}

TEST_F(InteractionTest, WindowScaledToZeroDepthStillGetsClicks) {
    RectTransform& window = Box(canvas.GetTransform(), "window", {0, 0}, {600, 400});
    // A scale of zero on z makes the full 3D transform impossible to invert. Hit testing has to
    // manage with x and y alone.
    window.GetTransform().SetLocalScale({1.2f, 1.2f, 0.0f});  // mid open animation
    RectTransform& buttonRect = Box(window.GetTransform(), "button", {100, -50}, {200, 80});
    auto& button = buttonRect.GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Frames(1);
    // The offset (100, -50) times 1.2 gives (120, -60).
    Tap({960 + 120, 540 - 60});  // the button's centre after the 1.2 scale
    EXPECT_EQ(clicks, 1);
    // The scaled window reaches 360 to the left of the centre, while the button covers 0 to 240 on
    // the right.
    Tap({960 - 250, 540});  // inside the window, outside the button
    EXPECT_EQ(clicks, 1);
}

TEST_F(InteractionTest, ClickNeedsDownAndUpOnTheSameElement) {
    Log log;
    Transform& root = canvas.GetTransform();
    RectTransform& a = Box(root, "a", {-300, 0}, {200, 200});
    RectTransform& b = Box(root, "b", {300, 0}, {200, 200});
    // Has a graphic but no handlers, so events on it go up to a. It also covers the centre of a,
    // where several presses below land.
    RectTransform& aChild = Box(a.GetTransform(), "aChild", {0, 0}, {50, 50});
    a.GetGameObject().AddComponent<ClickRecorder>().log = &log;
    b.GetGameObject().AddComponent<ClickRecorder>().log = &log;
    Frames(1);
    struct Case {
        const char* name;
        Vec2 from, to;
        Log expected;
    };
    // What counts is the element that handles the event, not the graphic that was hit. In the
    // third case the press lands on aChild and the release 60 units away on a itself, and a still
    // gets its click. The element that was pressed gets the up event wherever the pointer is
    // released, and b gets no up event for a press that began on nothing.
    const Case cases[] = {
        {"same element", Centre(a), Centre(a) + Vec2(5, 5), {"a:down", "a:up", "a:click"}},
        {"released on another", Centre(a), Centre(b), {"a:down", "a:up"}},
        {"pressed on a child", Centre(aChild), Centre(a) + Vec2(60, 0), {"a:down", "a:up", "a:click"}},
        {"released on nothing", Centre(b), {100, 100}, {"b:down", "b:up"}},
        {"pressed on nothing", {100, 100}, Centre(b), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Some of these moves are far longer than the drag threshold. Nothing here handles drags,
        // so the press stays with its element until the release.
        Gesture(c.from, {c.to});
        EXPECT_EQ(log, c.expected);
    }
    // Press and release inside one frame still clicks.
    log.clear();
    // Both events are queued before the frame runs and are handled in order within it.
    Input::InjectPointer(Centre(b), PointerPhase::Down);
    Input::InjectPointer(Centre(b), PointerPhase::Up);
    Frames(1);
    EXPECT_EQ(log, (Log{"b:down", "b:up", "b:click"}));
}

TEST_F(InteractionTest, DragsPassTheThresholdReportDeltasAndForwardToAnAncestor) {
    Log log;
    RectTransform& panel = Box(canvas.GetTransform(), "panel", {0, 0}, {800, 800});
    // The panel handles drags, and the item above it handles presses. One gesture therefore
    // involves both objects.
    auto& dragger = panel.GetGameObject().AddComponent<PointerRecorder>();
    dragger.log = &log;
    RectTransform& item = Box(panel.GetTransform(), "item", {0, 0}, {200, 200});
    item.GetGameObject().AddComponent<ClickRecorder>().log = &log;
    Frames(1);
    Vec2 p{960, 540};
    // The offsets 4 and 8 stay below the threshold. (20, 5) passes it and causes both the begin
    // and the first drag step, whose delta counts from the previous position: (20, 5) - (8, 0) =
    // (12, 5). The repeated point has no movement and gives no step. The last one gives (15, 0).
    Gesture(p, {p + Vec2(4, 0), p + Vec2(8, 0), p + Vec2(20, 5), p + Vec2(20, 5), p + Vec2(35, 5)});
    // Below the 10 px threshold nothing drags; once past it the panel begins, the item's press ends without
    // a click, and every move after that is a drag step with its own delta.
    EXPECT_EQ(log, (Log{"item:down", "panel:begin", "item:up", "panel:drag", "panel:drag", "panel:end"}));
    ASSERT_EQ(dragger.dragDeltas.size(), 2u);
    EXPECT_EQ(dragger.dragDeltas[0], Vec2(12, 5));
    EXPECT_EQ(dragger.dragDeltas[1], Vec2(15, 0));
    // Still the place of the press, although the drag began some 20 units away.
    EXPECT_EQ(dragger.pressPosition, p);

    log.clear();
    Gesture(p, {p + Vec2(0, 9)});  // never past the threshold: a click
    EXPECT_EQ(log, (Log{"item:down", "item:up", "item:click"}));
}

TEST_F(InteractionTest, ScrollRectTakesDragsFromItsButtonsAndReportsNormalisedPositions) {
    RectTransform& view = Box(canvas.GetTransform(), "view", {0, 0}, {400, 300});
    view.GetGameObject().AddComponent<Mask>();
    auto& scroll = view.GetGameObject().AddComponent<ScrollRect>();
    // Anchored at the top-left corner of the view, so the anchored y tells how far the view has
    // scrolled down: 0 at the top and 900 - 300 = 600 at the bottom.
    RectTransform& content =
        MakeRect(view.GetTransform(), "content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 900});
    scroll.m_content.Reset(&content);
    // With sideways movement, the elastic edge and inertia out of play, the content follows the
    // pointer exactly and stops with it.
    scroll.m_horizontal = false;
    scroll.m_movementType = ScrollMovementType::Clamped;
    scroll.m_inertia = false;
    RectTransform& rowRect = Box(content.GetTransform(), "row", {0, 350}, {300, 100});  // 100 below the top
    auto& row = rowRect.GetGameObject().AddComponent<Button>();
    int clicks = 0;
    row.onClick.AddListener([&] { ++clicks; });
    std::vector<Vec2> changes;
    scroll.onValueChanged.AddListener([&](Vec2 v) { changes.push_back(v); });
    Frames(1);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f, 1e-4f);  // showing the top

    Vec2 start = Centre(rowRect);
    // Starts on the button. The scroll view takes over once the move counts as a drag, so the
    // button must not click. The content moves by the full 200, including the part needed to pass
    // the threshold.
    Gesture(start, {start + Vec2(0, 50), start + Vec2(0, 200)});
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content.AnchoredPosition().y, 200.0f, 1e-3f);
    // 1 is the top and 0 the bottom. 200 of 600 units scrolled leave about 0.667.
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f - 200.0f / 600.0f, 1e-4f);
    EXPECT_FALSE(changes.empty());

    Vec2 middle = Centre(view);
    // Just 400 units are left to scroll, so most of this move has no effect.
    Gesture(middle, {middle + Vec2(0, 2000)});  // clamped at the bottom of the content
    EXPECT_NEAR(content.AnchoredPosition().y, 600.0f, 1e-3f);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.0f, 1e-4f);

    // Half of the 600 units of scroll range.
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content.AnchoredPosition().y, 300.0f, 1e-3f);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.5f, 1e-4f);
}

TEST_F(InteractionTest, ScrollRectCoastsAfterAFlickAndSpringsBackFromItsEdge) {
    RectTransform& view = Box(canvas.GetTransform(), "view", {0, 0}, {400, 300});
    view.GetGameObject().AddComponent<Mask>();
    auto& scroll = view.GetGameObject().AddComponent<ScrollRect>();
    // 3000 high in a view of 300, which leaves 2700 units for the content to coast in.
    RectTransform& content =
        MakeRect(view.GetTransform(), "content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 3000});
    scroll.m_content.Reset(&content);
    // Inertia and the elastic edge keep their default settings here, as both are being tested.
    scroll.m_horizontal = false;
    Frames(1);
    Vec2 p = Centre(view);
    Gesture(p, {p + Vec2(0, 30), p + Vec2(0, 60), p + Vec2(0, 90)});  // 30 units a frame, then let go
    // Taken right after the release, so that the movement that follows can be told apart from the
    // drag itself.
    float released = content.AnchoredPosition().y;
    EXPECT_GT(scroll.Velocity().y, 0.0f);
    Frames(10);
    float coasted = content.AnchoredPosition().y;
    EXPECT_GT(coasted, released + 50.0f);  // keeps moving on its own
    Frames(300);
    // Compared with exactly zero: the speed has to be cut off at some point and not merely shrink
    // for ever.
    EXPECT_EQ(scroll.Velocity(), Vec2(0));
    EXPECT_LT(content.AnchoredPosition().y, coasted + 2000.0f);

    // Pulled down past the top: the content follows less than the pointer, then springs back.
    scroll.SetVerticalNormalizedPosition(1.0f);
    // Drops any speed that is left, so that the pull below starts from a content at rest.
    scroll.StopMovement();
    Frames(1);
    Input::InjectPointer(p, PointerPhase::Down);
    Frames(1);
    Input::InjectPointer(p + Vec2(0, -200), PointerPhase::Move);
    Frames(1);
    float pulled = content.AnchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    // With clamped movement this would be 0, and without an edge it would be the full -200.
    EXPECT_GT(pulled, -200.0f);
    Input::InjectPointer(p + Vec2(0, -200), PointerPhase::Up);
    // Enough frames for the spring to settle; the check allows 1 unit of remaining distance.
    Frames(120);
    EXPECT_NEAR(content.AnchoredPosition().y, 0.0f, 1.0f);
}

TEST_F(InteractionTest, ButtonHonoursInteractableAndCanvasGroups) {
    RectTransform& rt = Box(canvas.GetTransform(), "button", {0, 0}, {200, 100});
    auto& button = rt.GetGameObject().AddComponent<Button>();
    // Without a fade the tint takes its new value at once, so it can be compared after a single
    // frame.
    button.m_colors.fadeDuration = 0.0f;
    button.m_colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Frames(1);
    // The button tints the graphic on its own object, although no graphic was assigned to it.
    Graphic& g = *rt.GetGameObject().GetComponent<Graphic>();

    Input::InjectPointer(Centre(rt), PointerPhase::Down);
    Frames(1);
    EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(g.Tint(), Color(0.5f, 0.5f, 0.5f, 1));
    Input::InjectPointer(Centre(rt), PointerPhase::Up);
    Frames(1);
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(false);
    // Checked without a frame in between: switching the button off changes its colour immediately.
    EXPECT_EQ(g.Tint(), button.m_colors.disabledColor);
    Tap(Centre(rt));
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(true);
    // Sits on the canvas, an ancestor of the button, to show that a group acts on the whole
    // subtree below it.
    auto& group = canvas.GetGameObject().AddComponent<CanvasGroup>();
    group.m_interactable = false;
    Tap(Centre(rt));
    EXPECT_EQ(clicks, 1);
    // The button's own flag is still on; the group alone disables it.
    EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Disabled);
    group.m_interactable = true;
    // Works again as soon as the group allows it, without touching the button.
    Tap(Centre(rt));
    EXPECT_EQ(clicks, 2);
}

TEST_F(InteractionTest, ColourBlockFadesOnUnscaledTime) {
    RectTransform& rt = Box(canvas.GetTransform(), "button", {0, 0}, {200, 100});
    auto& button = rt.GetGameObject().AddComponent<Button>();
    button.m_colors.fadeDuration = 0.1f;
    button.m_colors.pressedColor = Color(0, 0, 0, 1);
    Frames(1);
    // Scaled time stands still from here on, so progress of the fade can come from the unscaled
    // clock alone.
    Time::SetTimeScale(0.0f);
    Input::InjectPointer(Centre(rt), PointerPhase::Down);
    Frames(4);  // the fade starts in the press frame; 3 more frames of 1/60 s
    float r = rt.GetGameObject().GetComponent<Graphic>()->Tint().r;
    // 3 / 60 = 0.05 s is half of the 0.1 s fade. The bounds are wide because just being part way
    // between white and black matters.
    EXPECT_GT(r, 0.05f);
    EXPECT_LT(r, 0.95f);
    // 10 / 60 s is longer than the whole fade, so it has reached its end colour exactly.
    Frames(10);
    EXPECT_EQ(rt.GetGameObject().GetComponent<Graphic>()->Tint(), Color(0, 0, 0, 1));
    // The time scale is global, so the test puts it back.
    Time::SetTimeScale(1.0f);
}

TEST_F(InteractionTest, ToggleNotifiesOnlyWhenAsked) {
    RectTransform& rt = Box(canvas.GetTransform(), "toggle", {0, 0}, {100, 100});
    RectTransform& check = Box(rt.GetTransform(), "check", {0, 0}, {60, 60});
    auto& toggle = rt.GetGameObject().AddComponent<Toggle>();
    // The check mark is the graphic that shows the toggle's value: it is visible when on and has
    // zero alpha when off.
    toggle.m_graphic.Reset(check.GetGameObject().GetComponent<Graphic>());
    // No fade, so the alpha below can be checked without running frames.
    toggle.m_fadeDuration = 0;
    std::vector<bool> calls;
    toggle.onValueChanged.AddListener([&](bool on) { calls.push_back(on); });
    Frames(1);
    // A new toggle is on unless told otherwise, so the first change below is to off.
    EXPECT_TRUE(toggle.IsOn());

    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(check.GetGameObject().GetComponent<Graphic>()->Tint().a, 0.0f);  // still shows the value

    toggle.SetIsOn(false);  // no change, nothing to tell
    EXPECT_TRUE(calls.empty());
    toggle.SetIsOn(true);
    EXPECT_EQ(calls, std::vector<bool>{true});
    // A tap flips the value and notifies, just as SetIsOn does for a real change.
    Tap(Centre(rt));
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(InteractionTest, DestroyingAPressedObjectEndsThePressQuietly) {
    Log log;
    RectTransform& rt = Box(canvas.GetTransform(), "a", {0, 0}, {200, 200});
    rt.GetGameObject().AddComponent<ClickRecorder>().log = &log;
    Frames(1);
    // Stored now because the rectangle no longer exists when the release is sent.
    Vec2 centre = Centre(rt);
    Input::InjectPointer(centre, PointerPhase::Down);
    Frames(1);
    Destroy(rt.GetGameObject());
    // The object is removed at the end of this frame, while the pointer is still down.
    Frames(1);
    Input::InjectPointer(centre, PointerPhase::Up);
    Frames(1);
    // Neither an up event nor a click may reach the destroyed object, whose recorder is gone with
    // it.
    EXPECT_EQ(log, Log{"a:down"});
    // The event system must drop the press too, or it would go on holding a pointer on an element
    // that no longer exists.
    EXPECT_FALSE(EventSystem::Current()->IsPressed());
}

TEST_F(InteractionTest, PointerEventTriggerReportsPressesAndLetsDragsThrough) {
    Log log;
    RectTransform& area = Box(canvas.GetTransform(), "area", {0, 0}, {800, 800});
    area.GetGameObject().AddComponent<PointerRecorder>().log = &log;  // a drag target above the trigger
    RectTransform& rt = Box(area.GetTransform(), "touch", {0, 0}, {400, 400});
    // Handles presses but not drags, so a drag that starts on it goes up to the area behind.
    auto& trigger = rt.GetGameObject().AddComponent<PointerEventTrigger>();
    trigger.onPointerDown.AddListener([&] { log.push_back("trigger:down"); });
    trigger.onPointerUp.AddListener([&] { log.push_back("trigger:up"); });
    trigger.onPointerClick.AddListener([&] { log.push_back("trigger:click"); });
    Frames(1);
    Input::InjectPointer(Centre(rt), PointerPhase::Down);
    Frames(1);
    EXPECT_TRUE(trigger.IsHeld());
    Input::InjectPointer(Centre(rt), PointerPhase::Up);
    Frames(1);
    EXPECT_FALSE(trigger.IsHeld());
    // The area handles presses too but gets none of these, as the trigger is closer to the element
    // that was hit.
    EXPECT_EQ(log, (Log{"trigger:down", "trigger:up", "trigger:click"}));
    log.clear();
    Gesture(Centre(rt), {Centre(rt) + Vec2(50, 0)});
    // One long move passes the threshold: the area begins its drag, the trigger's press ends
    // without a click, and the same move then counts as the first drag step.
    EXPECT_EQ(log, (Log{"trigger:down", "area:begin", "trigger:up", "area:drag", "area:end"}));
}

TEST_F(InteractionTest, LosingFocusEndsAPressWithoutAClick) {
    Log log;
    RectTransform& rt = Box(canvas.GetTransform(), "a", {0, 0}, {200, 200});
    rt.GetGameObject().AddComponent<ClickRecorder>().log = &log;
    Frames(1);
    Input::InjectPointer(Centre(rt), PointerPhase::Down);
    Frames(1);
    // Losing focus ends the press at once with an up event. The real release arrives after focus
    // is back and finds no press, so it adds neither a second up event nor a click.
    runtime.NotifyFocus(false);
    runtime.NotifyFocus(true);
    Input::InjectPointer(Centre(rt), PointerPhase::Up);
    Frames(1);
    EXPECT_EQ(log, (Log{"a:down", "a:up"}));
}

}  // namespace

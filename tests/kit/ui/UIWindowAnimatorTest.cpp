/*
 * Checks step-based window animations, first on a bare image and then on windows that a manager
 * opens and closes. An animation is a list of steps that move, scale and tint an element relative
 * to the state recorded for it, and a final action runs after the last step. Closing a window
 * starts its close animation and leaves the object active until that has ended, so the tests look
 * at it both midway and afterwards. The last fixture repeats the open and close cycle with the
 * engine's own Animator, driven by a flag. Frames have to be stepped between a call and the checks
 * on its outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "UiKitFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "kit/ui/UIWindowAnimator.h"

namespace {

using FinalAction = kit::UIWindowAnimator::FinalAction;
using kit::UIWindowAnimation;
using kit::UIWindowAnimationData;
using kit::UIWindowAnimationStep;
using kit::UIWindowAnimator;

// The position is an offset from the recorded one, not a target: {0, 100} takes an element at y =
// 20 to y = 120.
UIWindowAnimationStep StepTo(float duration, engine::Vec2 position, engine::Vec2 scale,
                             engine::Gradient gradient = {}) {
    UIWindowAnimationStep s;
    s.duration = duration;
    s.endPosition = position;
    s.endScale = scale;
    s.colorGradient = std::move(gradient);
    return s;
}

// Has no colour keys, just alpha keys at times 0 and 1, so alpha runs from one value to the other
// over the step.
engine::Gradient Alpha(float from, float to) {
    return engine::Gradient({}, {{from, 0.0f}, {to, 1.0f}});
}

/// Open: jump to 0.5 scale and invisible, then grow to full size over 0.1 s while moving up 100.
/// Close: shrink to 0.5 over 0.1 s.
std::shared_ptr<UIWindowAnimationData> OpenClose() {
    auto data = std::make_shared<UIWindowAnimationData>();
    data->m_animations.clear();
    UIWindowAnimation open, close;
    open.m_steps = {StepTo(0, {0, 0}, {0.5f, 0.5f}, Alpha(0, 0)),
                    StepTo(0.1f, {0, 100}, {1, 1}, Alpha(0, 1))};
    close.m_steps = {StepTo(0.1f, {0, 0}, {0.5f, 0.5f})};
    // The order matters: index 0 is the open animation that auto-start plays, and index 1 is the
    // close that tests start by number.
    data->m_animations = {open, close};
    return data;
}

class UIWindowAnimatorTest : public kituitest::UiKitTest {
  protected:
    /// An element at anchored (10, 20) with an image of alpha 0.8, animated by `data`.
    UIWindowAnimator& MakeAnimated(std::shared_ptr<const UIWindowAnimationData> data, bool autoStart = true) {
        engine::Canvas& canvas = MakeCanvas();
        engine::RectTransform& rt = MakeBox(canvas.GetTransform(), "Animated", {10, 20}, {200, 100});
        // Kept inactive while it is put together, so that the colour, the data and the auto-start
        // flag are all in place when the animator is first enabled. Enabled earlier, auto-start
        // would find no data to play.
        rt.GetGameObject().SetActive(false);
        AddImage(rt).SetColor({1, 0.5f, 0.25f, 0.8f});
        auto& animator = rt.GetGameObject().AddComponent<UIWindowAnimator>();
        animator.SetAnimationData(std::move(data));
        animator.m_autoStart = autoStart;
        rt.GetGameObject().SetActive(true);
        return animator;
    }
    static engine::Vec2 Pos(const UIWindowAnimator& a) {
        return engine::RectTransform::Of(a.GetGameObject())->AnchoredPosition();
    }
    static engine::Graphic& Image(const UIWindowAnimator& a) {
        return *a.GetGameObject().GetComponent<engine::Graphic>();
    }
};

TEST_F(UIWindowAnimatorTest, AZeroStepJumpsAtOnceAndTheNextStepBeginsTheFrameAfter) {
    UIWindowAnimator& a = MakeAnimated(OpenClose());
    // First frame: the start hook and the update both step; the zero step completes in the first one.
    Frames(1);
    EXPECT_EQ(a.StepIndex(), 1);
    EXPECT_TRUE(a.IsPlayingAnimation());
    EXPECT_NEAR(a.GetTransform().LocalScale().x, 0.5f, 1e-4f);
    // Steps scale in two dimensions, and the z scale is expected to be 0 rather than 1.
    EXPECT_EQ(a.GetTransform().LocalScale().z, 0.0f);
    Frames(10);
    EXPECT_FALSE(a.IsPlayingAnimation());
    EXPECT_EQ(a.AnimationIndex(), -1);
    EXPECT_NEAR(Pos(a).x, 10.0f, 1e-4f);
    // The recorded y of 20 plus the last step's offset of 100. The x offset is 0, so x stays at
    // 10.
    EXPECT_NEAR(Pos(a).y, 120.0f, 1e-4f);
    EXPECT_NEAR(a.GetTransform().LocalScale().x, 1.0f, 1e-4f);
    // Alpha only: the colour stays, the alpha ends at the gradient's 1 times the recorded 0.8.
    EXPECT_NEAR(Image(a).GetColor().a, 0.8f, 1e-4f);
    EXPECT_NEAR(Image(a).GetColor().g, 0.5f, 1e-4f);
}

TEST_F(UIWindowAnimatorTest, FinalActionsAfterTheLastStep) {
    struct Case {
        FinalAction action;
        bool active, destroyed, playingAgain;
    };
    const Case cases[] = {
        {FinalAction::None, true, false, false},
        {FinalAction::DisableSelf, false, false, false},
        {FinalAction::DestroySelf, true, true, false},
        {FinalAction::Loop, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        UIWindowAnimator& animator = MakeAnimated(OpenClose());
        // DestroySelf frees the animator during the frames below, which would leave the plain
        // reference dangling. This handle turns false instead, so the object is reached through it
        // from then on.
        engine::Ref<UIWindowAnimator> ref(animator);
        // Index 1 takes over from the open animation that auto-start has begun.
        animator.PlayAnimation(1, c.action);
        Frames(7);  // 0.1 s: the frame that reaches t = 1 runs the action
        if (c.destroyed) {
            // Whether the end of that frame has freed it yet depends on float rounding at t = 1.
            EXPECT_TRUE(!ref || ref->GetGameObject().IsDestroyRequested());
            Frames(1);
            EXPECT_FALSE(ref) << "a destroyed window is gone after the end of the frame";
            continue;
        }
        ASSERT_TRUE(ref);
        UIWindowAnimator& a = *ref;
        EXPECT_EQ(a.GetGameObject().ActiveSelf(), c.active);
        EXPECT_FALSE(a.GetGameObject().IsDestroyRequested());
        EXPECT_EQ(a.IsPlayingAnimation(), c.playingAgain);
        if (c.playingAgain) {
            EXPECT_EQ(a.AnimationIndex(), 0) << "loop restarts the auto-start animation";
            // The action is reset along with the restart, so the open animation plays through once
            // and then ends instead of looping again.
            EXPECT_EQ(a.m_finalAction, FinalAction::None);
        }
        Frames(1);
    }
}

TEST_F(UIWindowAnimatorTest, NoAnimationIndexNeverPlays) {
    // Without auto-start the index stays at -1, which stands for no animation, and the element
    // keeps its recorded y of 20. An index past the two animations is ignored in the same way.
    UIWindowAnimator& a = MakeAnimated(OpenClose(), false);
    EXPECT_EQ(a.AnimationIndex(), -1);
    EXPECT_EQ(a.GetCurrentAnimation(), nullptr);
    Frames(5);
    EXPECT_FALSE(a.IsPlayingAnimation());
    EXPECT_NEAR(Pos(a).y, 20.0f, 1e-4f);
    a.PlayAnimation(7, FinalAction::None);  // out of range
    EXPECT_FALSE(a.IsPlayingAnimation());
}

TEST_F(UIWindowAnimatorTest, FullColourTintMultipliesTheRecordedColour) {
    auto data = std::make_shared<UIWindowAnimationData>();
    UIWindowAnimation anim;
    anim.m_steps = {
        StepTo(0, {0, 0}, {1, 1}, engine::Gradient({{engine::Color::White(), 0}}, {{1, 0}})),
        StepTo(0, {0, 0}, {1, 1}, engine::Gradient({{engine::Color(0.5f, 0.5f, 0.5f), 0}}, {{0.5f, 0}}))};
    data->m_animations = {anim};
    UIWindowAnimator& a = MakeAnimated(data, false);
    a.m_colorAlphaOnly = false;
    // Uses up the first frame before playing. Both steps have zero duration, so a frame that steps
    // twice would finish them together and the white one could not be checked alone.
    Frames(1);
    // After the first frame (which steps twice) one step runs per frame.
    a.PlayAnimation(0, FinalAction::None);
    Frames(1);
    EXPECT_EQ(a.StepIndex(), 1);
    EXPECT_EQ(Image(a).GetColor(), engine::Color(1, 0.5f, 0.25f, 0.8f)) << "white leaves the colour";
    Frames(1);
    engine::Color c = Image(a).GetColor();
    // Each channel is the recorded value times the tint: red 1 * 0.5 = 0.5, blue 0.25 * 0.5 =
    // 0.125 and alpha 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.125f, 1e-4f);
    EXPECT_NEAR(c.a, 0.4f, 1e-4f);
}

TEST_F(UIWindowAnimatorTest, PlaysOnUnscaledTimeWhenTheGameIsPaused) {
    // The time scale is global, so it is set back to 1 at the end; otherwise later tests would run
    // with the game paused.
    engine::Time::SetTimeScale(0.0f);
    UIWindowAnimator& a = MakeAnimated(OpenClose());
    Frames(12);
    EXPECT_FALSE(a.IsPlayingAnimation());
    EXPECT_NEAR(Pos(a).y, 120.0f, 1e-4f);
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(UIWindowAnimatorTest, AWindowScaledFlatOnAnAxisStaysFiniteAndIsNeverHit) {
    struct Case {
        engine::Vec2 endScale;
        bool hit;
    };
    const Case cases[] = {
        {{1, 1}, true}, {{0, 1}, false}, {{1, 0}, false}, {{0, 0}, false}, {{0, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endScale.x << " x " << c.endScale.y);
        auto data = std::make_shared<UIWindowAnimationData>();
        // Relies on fresh data already holding one animation, whose steps are replaced here.
        data->m_animations[0].m_steps = {StepTo(0.05f, {0, 0}, c.endScale)};
        UIWindowAnimator& a = MakeAnimated(data);
        Frames(6);
        ASSERT_FALSE(a.IsPlayingAnimation());
        auto* rt = engine::RectTransform::Of(a.GetGameObject());
        engine::Vec3 corners[4];
        rt->GetWorldCorners(corners);
        // A scale of 0 on an axis leaves the transform without an inverse, so dividing by it would
        // show up here or in the local point below as infinity or NaN.
        for (const engine::Vec3& corner : corners) {
            EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));
        }
        // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre even when the
        // rectangle has collapsed to a line or a point.
        const engine::Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        // The centre and points just off it, across the flattened axis.
        for (engine::Vec2 offset : {engine::Vec2{0, 0}, engine::Vec2{0.5f, 0.5f}, engine::Vec2{-0.5f, 0}}) {
            std::vector<engine::Graphic*> hits;
            engine::EventSystem::RaycastAll(centre + offset, hits);
            bool hitImage = std::find(hits.begin(), hits.end(), &Image(a)) != hits.end();
            EXPECT_EQ(hitImage, c.hit);
            engine::Vec2 local{0, 0};
            // The conversion may report failure for a flattened rectangle. The output has to be
            // finite when it reports success.
            if (rt->ScreenPointToLocal(centre + offset, local)) {
                EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y));
            }
        }
        // Takes this window out of the raycasts of the following cases.
        a.GetGameObject().SetActive(false);
    }
}

// --- a window driven by its animator ----------------------------------------------------------------

class AnimatedWindowTest : public kituitest::UiKitTest {
  protected:
    kit::UIWindow* Open(kit::UIManager& manager) {
        // The template is built once and reused, so a second Open asks the manager for the same
        // unique window. The JSON fragment closes the animator component and begins the UIWindow
        // one, leaving the final brace to the helper.
        if (!m_tmpl)
            m_tmpl =
                Window("Animated", "UIWindowAnimator",
                       R"("m_autoStart": true}, {"type": "UIWindow", "m_animationType": "WindowAnimator")");
        auto* w = dynamic_cast<kit::UIWindow*>(
            manager.ActivateUniqueUIElement(*m_tmpl, kit::UILifeTime::Permanent, false, 2));
        // The data arrives after activation, too late for auto-start, so tests play index 0
        // themselves the first time. A reopened window keeps the data it has.
        if (w && !w->WindowAnimator()->AnimationData()) w->WindowAnimator()->SetAnimationData(OpenClose());
        return w;
    }
    std::shared_ptr<engine::Template> m_tmpl;
};

TEST_F(AnimatedWindowTest, OpensToItsEndStateAndClosesOnlyAfterTheCloseAnimation) {
    kit::UIManager& manager = MakeManager();
    kit::UIWindow* w = Open(manager);
    ASSERT_NE(w, nullptr);
    w->WindowAnimator()->PlayAnimation(0, FinalAction::None);  // data was set after the first enable
    Frames(10);
    auto* rt = engine::RectTransform::Of(w->GetGameObject());
    EXPECT_NEAR(rt->AnchoredPosition().y, 100.0f, 1e-4f);
    EXPECT_NEAR(w->GetTransform().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_FALSE(w->IsPlayingAnimation());

    manager.DeactivateUIElement(w);
    // The flag is set and the popup count drops as soon as closing is requested, although the
    // object stays active until the animation ends.
    EXPECT_TRUE(w->IsClosing);
    EXPECT_EQ(manager.PopupWindowCount(), 0) << "a closing window no longer counts";
    manager.DeactivateUIElement(w);  // closing: ignored
    Frames(3);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf()) << "still animating";
    // Three frames into the 0.1 s close, the scale is still on its way from 1 to 0.5. Six more
    // frames take it past the end, where the object is deactivated.
    EXPECT_GT(w->GetTransform().LocalScale().x, 0.5f);
    Frames(6);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_FALSE(w->IsClosing);
    EXPECT_NEAR(w->GetTransform().LocalScale().x, 0.5f, 1e-4f);
}

TEST_F(AnimatedWindowTest, ReopeningHalfwayThroughTheCloseStartsTheOpenFromTheFirstCapture) {
    kit::UIManager& manager = MakeManager();
    kit::UIWindow* w = Open(manager);
    w->WindowAnimator()->PlayAnimation(0, FinalAction::None);
    Frames(10);
    manager.DeactivateUIElement(w);
    Frames(3);
    ASSERT_TRUE(w->IsClosing);
    EXPECT_EQ(Open(manager), w);
    EXPECT_FALSE(w->IsClosing);
    // Reopening must cancel the action left by the close, or the window would be hidden again once
    // the open animation ends.
    EXPECT_EQ(w->PendingFinalAction(), FinalAction::None);
    Frames(1);
    auto* rt = engine::RectTransform::Of(w->GetGameObject());
    EXPECT_NEAR(w->GetTransform().LocalScale().x, 0.5f, 1e-4f) << "open from its first step";
    EXPECT_EQ(w->WindowAnimator()->StepIndex(), 1);
    Frames(10);
    // The offset of 100 is added to the position recorded first, y = 0. Recording again from the
    // open position would add it to 100 and end at 200.
    EXPECT_NEAR(rt->AnchoredPosition().y, 100.0f, 1e-4f) << "relative to the first capture, not 200";
    EXPECT_TRUE(w->GetGameObject().ActiveSelf());
}

TEST_F(AnimatedWindowTest, ACloseIndexThatDoesNotPlayRunsTheFinalActionOnTheNextFrame) {
    kit::UIManager& manager = MakeManager();
    kit::UIWindow* w = Open(manager);
    w->m_windowAnimatorCloseAnimIndex = -1;
    // The window is destroyed while frames run, so its end is observed through this handle and not
    // through the raw pointer.
    engine::Ref<kit::UIWindow> ref(w);
    manager.RemoveUIElement(w);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf());
    // Even with no close animation to wait for, removal is not carried out inside the call: the
    // window is still active and no destruction has been requested yet.
    EXPECT_FALSE(w->GetGameObject().IsDestroyRequested());
    Frames(2);
    EXPECT_FALSE(ref);
}

}  // namespace

namespace {

class EngineAnimatedWindowTest : public kituitest::UiKitTest {};

TEST_F(EngineAnimatedWindowTest, TheOpenFlagDrivesTheAnimatorAndTheCloseWaitsForItsIdleState) {
    kit::UIManager& manager = MakeManager();
    auto tmpl = Window("Shop", "Animator",
                       R"("m_controller": "ui/anim/window_open_close", "m_updateMode": "UnscaledTime"},
                          {"type": "UIWindow", "m_animationType": "EngineAnimator")");
    // Stopped before the window opens, so the clips can advance on unscaled time alone.
    engine::Time::SetTimeScale(0.0f);
    auto* w = dynamic_cast<kit::UIWindow*>(
        manager.ActivateUniqueUIElement(*tmpl, kit::UILifeTime::Permanent, false, 2));
    ASSERT_NE(w, nullptr);
    auto* animator = w->GetComponent<engine::Animator>();
    EXPECT_TRUE(animator->GetBool("IsOpen"));
    Frames(20);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_TRUE(w->IsAnimatorAtClipEnd());
    EXPECT_NEAR(w->GetTransform().LocalScale().x, 1.0f, 1e-3f);

    manager.DeactivateUIElement(w);
    // The flag drops within the call, while the object stays active until the close clip has
    // played. The checks after 4 and then 12 more frames fall on either side of that end.
    EXPECT_FALSE(animator->GetBool("IsOpen"));
    Frames(4);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf()) << "the close clip is playing";
    EXPECT_TRUE(w->IsPlayingAnimation());
    Frames(12);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_FALSE(w->IsClosing);

    // Re-opened: the animator starts from its defaults and the flag is set again.
    manager.ActivateUniqueUIElement(*tmpl, kit::UILifeTime::Permanent, false, 2);
    // Reopening has to raise the flag once more, because the earlier close left it false.
    EXPECT_TRUE(animator->GetBool("IsOpen"));
    Frames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace

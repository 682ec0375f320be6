/*
 * Plays a chain of tween steps on one UI box and samples its position and scale after a counted
 * number of frames. Each test builds the element through the same helper, which configures it
 * while inactive and then activates it, so that enabling is what starts the chain. At speed 2 the
 * steps take 0.2, 0.2 and 0.1 s, 30 frames in all, and the frame counts in the tests are chosen
 * around that.
 */
#include <gtest/gtest.h>

#include "UiKitFixture.h"
#include "engine/core/Time.h"
#include "kit/ui/UIElementTweener.h"

namespace {

using kit::UIElementTweener;
using kit::UITweenStep;
using kit::UITweenStepType;

// Scale reads the single value, while moving and non-uniform scaling read the pair.
UITweenStep Step(UITweenStepType type, float duration, float v1 = 0, engine::Vec2 v2 = {0, 0}) {
    UITweenStep s;
    s.type = type;
    s.duration = duration;
    s.endValue1D = v1;
    s.endValue2D = v2;
    return s;
}

class UIElementTweenerTest : public kituitest::UiKitTest {
  protected:
    /// Move to (0, 200) in 0.2 s, then grow to 2 in 0.2 s, then to (3, 0.5) in 0.1 s; at half speed.
    UIElementTweener& Make(bool autoPlay = true) {
        engine::Canvas& canvas = MakeCanvas();
        Frames(1);  // the canvas is laid out, as it is long before any element of the game is made
        engine::RectTransform& rt = MakeBox(canvas.GetTransform(), "Badge", {0, 0}, {100, 100});
        // The box is switched off while the tweener is added and filled in; otherwise enabling
        // could start a chain whose steps are not set yet.
        rt.GetGameObject().SetActive(false);
        auto& t = rt.GetGameObject().AddComponent<UIElementTweener>();
        t.m_autoPlay = autoPlay;
        t.m_animationSpeed = 2.0f;
        // The step without a type adds no time: if its 5 s counted, the chain could not be over
        // after the 34 frames the first test allows.
        t.m_steps = {Step(UITweenStepType::MoveAnchorPos, 0.4f, 0, {0, 200}),
                     Step(UITweenStepType::None, 5.0f), Step(UITweenStepType::Scale, 0.4f, 2.0f),
                     Step(UITweenStepType::ScaleNonUniform, 0.2f, 0, {3, 0.5f})};
        rt.GetGameObject().SetActive(true);
        m_rect = &rt;
        return t;
    }
    engine::RectTransform* m_rect = nullptr;
};

TEST_F(UIElementTweenerTest, PlaysTheChainOnEnableOnUnscaledTimeAndEndsOnTheLastValues) {
    // With the game clock stopped, movement can only come from unscaled time. The scale is global,
    // so the test puts it back to 1 at its end.
    engine::Time::SetTimeScale(0.0f);
    UIElementTweener& t = Make();
    EXPECT_TRUE(t.IsPlaying());
    Frames(14);  // 0.2 s + a frame: the move is done, the scale has begun
    EXPECT_NEAR(m_rect->AnchoredPosition().y, 200.0f, 1e-3f);
    EXPECT_GT(t.GetTransform().LocalScale().x, 1.0f);
    Frames(20);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_FALSE(t.CurrentSequence().IsActive()) << "a completed chain is killed";
    engine::Vec3 s = t.GetTransform().LocalScale();
    EXPECT_NEAR(s.x, 3.0f, 1e-3f);
    EXPECT_NEAR(s.y, 0.5f, 1e-3f);
    // The pair has no third value, so the non-uniform step leaves z at 0.
    EXPECT_NEAR(s.z, 0.0f, 1e-3f);
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(UIElementTweenerTest, ReenablingWhilePlayingDoesNotRestartAndAfterTheEndItReplaysFromTheStart) {
    UIElementTweener& t = Make();
    Frames(6);
    float y = m_rect->AnchoredPosition().y;
    EXPECT_GT(y, 0.0f);
    t.SetEnabled(false);
    t.SetEnabled(true);
    Frames(1);
    EXPECT_GT(m_rect->AnchoredPosition().y, y) << "kept going";

    Frames(40);
    ASSERT_FALSE(t.IsPlaying());
    // Replaying puts the start pose back at once, before a frame has run.
    t.PlayAnimation();
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_NEAR(m_rect->AnchoredPosition().y, 0.0f, 1e-3f) << "back at the start pose";
    EXPECT_NEAR(t.GetTransform().LocalScale().x, 1.0f, 1e-3f);
    Frames(40);
    EXPECT_NEAR(t.GetTransform().LocalScale().x, 3.0f, 1e-3f);
}

TEST_F(UIElementTweenerTest, WithoutAutoPlayItWaitsAndDestroyingTheElementStopsIt) {
    UIElementTweener& t = Make(false);
    Frames(5);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_NEAR(m_rect->AnchoredPosition().y, 0.0f, 1e-3f);
    t.PlayAnimation();
    Frames(2);
    EXPECT_TRUE(t.IsPlaying());
    // Compared with the count just before the destruction, so tweens from elsewhere do not disturb
    // the check.
    int before = engine::Tweens::ActiveCount();
    engine::Destroy(t.GetGameObject());
    Frames(2);
    EXPECT_LT(engine::Tweens::ActiveCount(), before);
}

}  // namespace

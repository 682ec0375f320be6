/*
 * Checks a component that grows its object from zero when activated and shrinks and hides it on
 * request. The grow starts on activation, and a request to disable made during it waits until it
 * is finished. Each phase lasts 0.5 s, or 30 frames of the fixture's clock.
 */
#include <gtest/gtest.h>

#include "kit/behaviours/FrameFixture.h"
#include "kit/behaviours/ScaleAnimator.h"

using namespace engine;

namespace {

class ScaleAnimatorTest : public kittest::FrameTest {
  protected:
    kit::ScaleAnimator& Make(bool loop = false) {
        GameObject& go = GameObject::Create("pop");
        // The object stays inactive while it is set up, so the grow starts with these values and
        // with 2 as the original scale.
        go.SetActive(false);
        go.GetTransform().SetLocalScale(Vec3(2));
        auto& a = go.AddComponent<kit::ScaleAnimator>();
        a.m_scaleAnimDuration = 0.5f;
        a.m_maxScale = 1.5f;
        a.m_loop = loop;
        go.SetActive(true);
        return a;
    }
    static float Scale(kit::ScaleAnimator& a) { return a.GetTransform().LocalScale().x; }
};

TEST_F(ScaleAnimatorTest, GrowsFromNothingToOriginalTimesMax) {
    auto& a = Make();
    EXPECT_NEAR(Scale(a), 0.0f, 0.1f);
    Frames(15);
    // Fifteen frames are 0.25 s, half the duration, so the scale is half of 2 * 1.5.
    EXPECT_NEAR(Scale(a), 2 * 1.5f * 0.5f, 0.1f);
    Frames(20);
    EXPECT_NEAR(Scale(a), 3.0f, 1e-4f);
    EXPECT_TRUE(a.GetGameObject().ActiveSelf());
}

TEST_F(ScaleAnimatorTest, DisableDuringGrowWaitsThenShrinksAndHides) {
    auto& a = Make();
    Frames(10);
    a.StartDisable();
    EXPECT_FALSE(a.IsDisabling());  // pending until the grow is done
    Frames(25);
    EXPECT_TRUE(a.IsDisabling());
    EXPECT_TRUE(a.GetGameObject().ActiveSelf());
    Frames(40);
    EXPECT_FALSE(a.GetGameObject().ActiveSelf());
    EXPECT_NEAR(Scale(a), 0.0f, 1e-4f);

    // Shown again, it grows in again.
    a.GetGameObject().SetActive(true);
    EXPECT_FALSE(a.IsDisabling());
    Frames(35);
    EXPECT_NEAR(Scale(a), 3.0f, 1e-4f);
}

TEST_F(ScaleAnimatorTest, LoopingShrinkNeverHides) {
    auto& a = Make(true);
    a.StartDisable();
    // Over three seconds, several times the duration, so a hide at the end of a shrink would have
    // shown.
    Frames(200);
    EXPECT_TRUE(a.GetGameObject().ActiveSelf());
}

}  // namespace

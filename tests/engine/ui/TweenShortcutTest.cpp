/*
 * Runs tweens against live UI elements and checks that the rectangle, the graphic and the layout
 * agree on the result, then loads a demo scene and clicks in it. Time advances only through
 * Frames, at 1/60 second each, so the progress of a tween follows from the number of frames.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "UiFixture.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

using namespace engine;
using test::UiTest;

namespace {

TEST_F(UiTest, UiTweensDriveRectsGraphicsAndGroupsAndDieWithTheirObject) {
    Canvas& canvas = MakeCanvas();
    RectTransform& rt = MakeBox(canvas.GetTransform(), "box", {0, 0}, {100, 100});
    UiImage& img = AddImage(rt);
    auto& group = rt.GetGameObject().AddComponent<CanvasGroup>();
    Frames(1);
    Time::SetTimeScale(0.0f);  // UI tweens run on unscaled time
    TweenAnchorPos(rt, {300, 0}, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    TweenFade(img, 0.0f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    TweenFade(group, 0.5f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    // Long enough to be still running when the others are checked, so the kill below has an
    // unfinished tween to stop.
    Tween fill = TweenFillAmount(img, 0.0f, 10.0f).SetUpdate(true);
    // 15 / 60 = 0.25 seconds is half of each 0.5 second tween, and linear easing makes that half
    // the change: the group goes from 1 to 0.75.
    Frames(15);  // a quarter second: the update that starts a tween also advances it
    EXPECT_NEAR(rt.AnchoredPosition().x, 150.0f, 1e-3f);
    EXPECT_NEAR(img.Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(group.Alpha(), 0.75f, 1e-4f);
    EXPECT_NEAR(rt.ScreenRect().center().x, 960 + 150, 1e-3f);  // the Transform follows at once
    // Tweens on the image and the group count as belonging to their GameObject, so all four go
    // together.
    EXPECT_EQ(Tweens::Kill(rt.GetGameObject()), 4);
    EXPECT_FALSE(fill.IsActive());

    Tween punch = TweenPunchScale(rt.GetGameObject(), Vec3(0.3f), 1.0f).SetUpdate(true);
    Frames(10);
    EXPECT_NE(rt.LocalScale().x, 1.0f);
    Destroy(rt.GetGameObject());
    Frames(2);
    EXPECT_FALSE(punch.IsActive());
    // The scale is set through a static call and the fixture's own code does not reset it, so it
    // is put back here.
    Time::SetTimeScale(1.0f);
}

TEST_F(UiTest, WorldPositionTweenOfAnElementIsKeptByTheLayout) {
    Canvas& canvas = MakeCanvas();
    RectTransform& rt = MakeBox(canvas.GetTransform(), "flyer", {0, 0}, {50, 50});
    Frames(1);
    TweenPosition(rt.GetGameObject(), Vec3(100, 100, 0), 0.25f).SetEase(Ease::Linear);
    // The tween lasts 15 frames; one more lets a layout pass run over the final position.
    Frames(16);
    EXPECT_NEAR(rt.GetTransform().Position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(rt.AnchoredPosition().x, 100.0f - 960.0f, 1e-3f);
    EXPECT_NEAR(rt.ScreenRect().center().y, 100.0f, 1e-3f);
}

TEST_F(UiTest, DemoSceneLoadsAndReactsToAClick) {
    const char* content = std::getenv("SLICEWAY_CONTENT_DIR");
    if (!content) GTEST_SKIP() << "SLICEWAY_CONTENT_DIR is not set";
    Assets::SetRoots({content});
    Assets::ClearCache();
    // Created before the load so that errors logged while loading are caught too.
    LogCapture log;
    ASSERT_TRUE(runtime.Scenes().LoadScene("ui-demo"));
    Frames(150);  // the intro has finished
    for (auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    Scene& scene = runtime.ActiveScene();
    GameObject* status = scene.Find("Canvas/SafeArea/Controls/Status");
    GameObject* music = scene.Find("Canvas/SafeArea/Controls/Toggles/Music");
    ASSERT_TRUE(status && music);
    EXPECT_EQ(status->GetComponent<Text>()->GetText(), "Sound on · Music off");
    Tap(RectTransform::Of(*music)->ScreenRect().center());
    EXPECT_EQ(status->GetComponent<Text>()->GetText(), "Sound on · Music on");
    Assets::ClearCache();
}

}  // namespace

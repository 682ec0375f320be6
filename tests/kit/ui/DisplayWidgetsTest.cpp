// Fill bars, fading texts, status bars and hearts, multi-image buttons, link buttons, scrolling textures and
// the pointer relays, on a 1920 x 1080 canvas at scale 1 stepped at 60 frames per second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/Template.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/UIFadingText.h"
#include "kit/ui/UIFillImage.h"
#include "kit/ui/UIHyperLinkButton.h"
#include "kit/ui/UIMultipleImageButton.h"
#include "kit/ui/UIPointerEventHandler.h"
#include "kit/ui/UIPropagateEvents.h"
#include "kit/ui/UITextureScrolling.h"

namespace {

using engine::Color;
using engine::Input;
using engine::Vec2;
using engine::Vec3;

// Compares channel by channel so that a failure shows which one is off; the tolerance absorbs
// rounding in interpolated colours.
void ExpectColor(const Color& actual, const Color& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

class DisplayWidgetsTest : public test::UiTest {
  protected:
    DisplayWidgetsTest() {
        m_canvas = &MakeCanvas();
        Frames(1);  // the first frame has no time: start the clocks below from a running one
    }
    // Set in the constructor, so derived fixtures and test bodies can use it without a null check.
    engine::Canvas* m_canvas = nullptr;
};

// --- UIFillImage ---

class FillImageTest : public DisplayWidgetsTest {
  protected:
    // The image gets its fill and colour before UIFillImage is added, so the component finds them
    // in place as its starting state.
    kit::UIFillImage& MakeFill(float fill, const Color& color = {0.2f, 0.4f, 0.6f, 1}) {
        auto& rt = MakeBox(m_canvas->GetTransform(), "Bar", {0, 0}, {400, 40});
        auto& image = AddImage(rt);
        image.m_type = engine::ImageType::Filled;
        image.SetFillAmount(fill);
        image.SetColor(color);
        return rt.GetGameObject().AddComponent<kit::UIFillImage>();
    }
};

TEST_F(FillImageTest, TheFillGlidesToItsTargetAndEachChangeFlashesItsWayThenBack) {
    const Color base{0.2f, 0.4f, 0.6f, 1};
    auto& bar = MakeFill(0.25f, base);
    Frames(1);
    bar.SetTargetValue(0.75f);
    Frames(15);  // a quarter second: halfway through the flash towards green
    float mid = bar.Image()->FillAmount();
    EXPECT_GT(mid, 0.25f);
    EXPECT_LT(mid, 0.75f);
    EXPECT_GT(bar.Image()->GetColor().g, base.g);
    Frames(15);
    ExpectColor(bar.Image()->GetColor(), bar.m_colorPositive);
    // The flash takes half a second out and half a second back: 30 frames reach the positive
    // colour and 30 more return to the base colour.
    Frames(30);
    ExpectColor(bar.Image()->GetColor(), base);
    EXPECT_FALSE(bar.IsFlashing());
    // The glide runs at its own pace, apart from the flash. After 180 frames in all it only has to
    // be within 0.01 of the target.
    Frames(120);
    EXPECT_NEAR(bar.Image()->FillAmount(), 0.75f, 0.01f);

    bar.SetTargetValue(0.5f);
    // Going from 0.75 down to 0.5 selects the negative colour, and 30 frames is again the peak of
    // the flash.
    Frames(30);
    ExpectColor(bar.Image()->GetColor(), bar.m_colorNegative);
}

TEST_F(FillImageTest, ZeroTimesActAtOnceAndEnablingRestoresTheStartingState) {
    auto& bar = MakeFill(0.4f);
    // Both times are divisors in an ordinary progress calculation, so 0 is the value that could
    // turn the fill or the colour into NaN; the isnan check below covers the colour.
    bar.m_smoothTime = 0;
    bar.m_colorAnimDuration = 0;
    Frames(1);
    bar.SetTargetValue(2.0f);  // clamped
    Frames(1);
    EXPECT_FLOAT_EQ(bar.Image()->FillAmount(), 1.0f);
    Frames(2);
    EXPECT_FALSE(bar.IsFlashing());
    EXPECT_FALSE(std::isnan(bar.Image()->GetColor().r));

    // Re-enabling brings back the 0.4 that MakeFill put on the image, for the fill and the target
    // alike, and not the 1.0 reached since.
    bar.SetEnabled(false);
    bar.SetEnabled(true);
    EXPECT_FLOAT_EQ(bar.Image()->FillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(bar.TargetValue(), 0.4f);
}

// --- UIFadingText ---

class FadingTextTest : public DisplayWidgetsTest {
  protected:
    // The fading component sits on the label, but what moves is the parent popup, which is why
    // At() reads the root. The icon is a sibling of the label, so it fades along only through
    // m_fadeChildImages.
    kit::UIFadingText& MakeText(std::vector<kit::FadingTextStep> steps) {
        m_root = &MakeBox(m_canvas->GetTransform(), "Popup", {0, 0}, {200, 80});
        auto& label = MakeBox(m_root->GetTransform(), "Label", {0, 0}, {200, 80});
        label.GetGameObject().AddComponent<engine::Text>();
        auto& icon = MakeBox(m_root->GetTransform(), "Icon", {0, 0}, {40, 40});
        m_icon = &AddImage(icon);
        auto& fading = label.GetGameObject().AddComponent<kit::UIFadingText>();
        fading.m_steps = std::move(steps);
        return fading;
    }
    // The end position is an offset from the point given to Create, not from the end of the
    // previous step. With a start at y 300, offsets of 100 and then 200 end at 400 and 500.
    static kit::FadingTextStep Step(float duration, Vec3 end, float alpha) {
        kit::FadingTextStep s;
        s.duration = duration;
        s.endPosition = end;
        s.endAlpha = alpha;
        return s;
    }
    Vec3 At() const { return m_root->GetTransform().Position(); }
    engine::RectTransform* m_root = nullptr;
    engine::UiImage* m_icon = nullptr;
};

TEST_F(FadingTextTest, StepsMoveAndFadeFromWhereThePreviousEnded) {
    auto& text = MakeText({Step(0.5f, {0, 100, 0}, 1), Step(1.0f, {0, 200, 0}, 0)});
    text.m_fadeChildImages = true;
    text.Create("+10", {500, 300, 0}, 0, false);
    EXPECT_EQ(text.m_text->GetText(), "+10");
    Frames(15);  // halfway through the first step
    EXPECT_NEAR(At().y, 350, 1.0f);
    EXPECT_NEAR(text.m_text->Alpha(), 1, 1e-4);
    // Frame 30 ends the first step and frame 60 is 0.5 s into the 1 s second step: y is midway
    // between 400 and 500, and alpha midway between 1 and 0.
    Frames(15 + 30);  // the first step is done, halfway through the second
    EXPECT_EQ(text.StepIndex(), 1);
    EXPECT_NEAR(At().y, 450, 2.0f);
    EXPECT_NEAR(text.m_text->Alpha(), 0.5f, 0.03f);
    EXPECT_NEAR(m_icon->Alpha(), text.m_text->Alpha(), 1e-5);
    // That makes 100 frames, past the 90 that the two steps need together.
    Frames(40);
    EXPECT_TRUE(text.Done());
    EXPECT_NEAR(At().y, 500, 1e-3);
}

TEST_F(FadingTextTest, ADelayHidesTheTextAndAutoDestroyRemovesOnlyThePopup) {
    // These references become empty when their object is destroyed, so they can still be tested
    // after the popup has removed itself.
    engine::Ref<kit::UIFadingText> text(MakeText({Step(0.5f, {0, 50, 0}, 0)}));
    engine::Ref<engine::GameObject> popup(m_root->GetGameObject());
    engine::Ref<engine::Canvas> canvas(m_canvas);
    // The delay of 0.25 s lasts 15 frames: the text is hidden at frame 10 and shown at frame 17,
    // barely into its 30-frame step. Frame 57 is past the end of the step, so the popup must be
    // gone.
    text->Create("hi", {100, 100, 0}, 0.25f, true);
    Frames(10);
    EXPECT_FALSE(text->m_text->Enabled());
    Frames(7);
    EXPECT_TRUE(text->m_text->Enabled());
    EXPECT_FALSE(text->Done());
    Frames(40);
    EXPECT_FALSE(popup);
    EXPECT_TRUE(canvas) << "the canvas above the popup stays";
}

TEST_F(FadingTextTest, AStepWithoutDurationEndsAtOnceAtItsEndState) {
    auto& text = MakeText({Step(0, {0, 50, 0}, 0.25f)});
    text.Create("hi", {100, 100, 0}, 0, false);
    // A single frame has to finish the step: dividing by its duration of 0 is not an option, so it
    // goes straight to y 100 + 50 and alpha 0.25.
    Frames(1);
    EXPECT_TRUE(text.Done());
    EXPECT_NEAR(At().y, 150, 1e-3);
    EXPECT_NEAR(text.m_text->Alpha(), 0.25f, 1e-5);
}

// --- StatusBar and hearts ---

TEST(StatusBarHearts, EachHeartCoversItsShareOfThePoints) {
    // A heart's fill is the points left after the hearts before it, divided by perHeart and kept
    // within 0 to 1. Index 1 with 7 points at 4 each gives (7 - 4) / 4 = 0.75. A perHeart of 0 or
    // less gives an empty heart.
    struct Case {
        int index;
        float value;
        int perHeart;
        float fill;
    } cases[] = {
        {0, 2, 2, 1}, {0, 1, 2, 0.5f},  {1, 3, 2, 0.5f},  {1, 2, 2, 0}, {2, 6, 2, 1},
        {0, 0, 2, 0}, {0, 1, 4, 0.25f}, {1, 7, 4, 0.75f}, {0, 5, 0, 0}, {0, 5, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(kit::StatusBar::HeartFill(c.index, c.value, c.perHeart), c.fill)
            << c.index << " " << c.value << " " << c.perHeart;
}

class StatusBarTest : public DisplayWidgetsTest {
  protected:
    // The asset roots are global, so they are saved here and restored in the destructor. That also
    // runs when an ASSERT leaves a test early, and keeps later tests on their own roots.
    StatusBarTest() : m_roots(engine::Assets::Roots()) {}
    ~StatusBarTest() override { engine::Assets::SetRoots(m_roots); }

    // Wires the two images by hand in place of a template. Only the foreground is made Filled
    // here; the damage image's fill method is left to UpdateDamageImage, which the test checks.
    kit::StatusBarHeart& MakeHeart(engine::Transform& parent) {
        auto& rt = MakeBox(parent, "Heart", {0, 0}, {40, 40});
        auto& heart = rt.GetGameObject().AddComponent<kit::StatusBarHeart>();
        auto& fg = AddImage(MakeBox(rt.GetTransform(), "Fg", {0, 0}, {40, 40}));
        auto& damage = AddImage(MakeBox(rt.GetTransform(), "Damage", {0, 0}, {40, 40}));
        fg.m_type = engine::ImageType::Filled;
        heart.m_foregroundImage = &fg;
        heart.m_damageImage = &damage;
        return heart;
    }
    std::vector<std::filesystem::path> m_roots;
};

TEST_F(StatusBarTest, TheDamageImageSweepsFromAValidOrigin) {
    // Origin 2 is the top; the lower half's sweep starts at the left, 3, the nearest radial origin to 4.
    struct Case {
        // p is the fill before the change and f the fill after it. In these cases the expected
        // sweep is what p leaves of its own half: 0.5 - 0.4 = 0.1, 1 - 0.9 = 0.1 and 0.5 - 0.3 =
        // 0.2.
        float p, f;
        int origin;
        float fill;
    } cases[] = {
        {0.4f, 0.2f, 3, 0.1f},
        {0.9f, 0.6f, 2, 0.1f},
        {0.3f, 0.0f, 3, 0.2f},
    };
    for (const Case& c : cases) {
        auto& heart = MakeHeart(m_canvas->GetTransform());
        heart.UpdateDamageImage(c.p, c.f);
        const engine::UiImage& damage = *heart.m_damageImage;
        EXPECT_GE(damage.m_fillOrigin, 0);
        EXPECT_LE(damage.m_fillOrigin, 3);
        EXPECT_EQ(damage.m_fillOrigin, c.origin) << c.p << " -> " << c.f;
        EXPECT_NEAR(damage.FillAmount(), c.fill, 1e-5);
        EXPECT_EQ(damage.m_fillMethod, engine::FillMethod::Radial360);
    }
    // A change of a half or more sweeps from the top, even when it ends in the lower half.
    auto& heart = MakeHeart(m_canvas->GetTransform());
    // Ending at 0.2 gave origin 3 in the first case above; here the drop of 0.8 overrides that.
    heart.UpdateDamageImage(1.0f, 0.2f);
    EXPECT_EQ(heart.m_damageImage->m_fillOrigin, 2);
}

TEST_F(StatusBarTest, HeartsFollowTheMaximumAndZeroesShowEmptyInsteadOfDividing) {
    engine::Assets::SetRoots(
        {std::string(SLICEWAY_TEST_FIXTURES) + "/kit/ui/fixtures", SLICEWAY_CONTENT_DIR});
    // Templates cached under the earlier roots must not answer for the new ones, so the cache is
    // emptied before status_heart is first needed.
    engine::Assets::ClearCache();
    auto& target = engine::GameObject::Create("Target");
    auto& rt = MakeBox(m_canvas->GetTransform(), "Bar", {0, 0}, {200, 30});
    auto& bar = rt.GetGameObject().AddComponent<kit::StatusBar>();
    bar.m_displayHearts = true;
    bar.m_heartTemplate.Set("status_heart");
    // A value of 5 out of 6 at two points per heart makes three hearts, the last holding (5 - 4) /
    // 2 = 0.5.
    bar.Create(m_canvas, &target.GetTransform(), {0, 40}, {200, 30}, Color::White(), 5, 6);
    ASSERT_EQ(bar.HeartCount(), 3);
    EXPECT_FLOAT_EQ(bar.Heart(2)->Fill(), 0.5f);
    // Values below zero are clamped, so the stored value is 0 and not just the drawn one.
    bar.SetValue(-3);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_FLOAT_EQ(bar.Heart(0)->Fill(), 0);
    bar.SetMaxValue(2);
    EXPECT_EQ(bar.HeartCount(), 1);
    // With no points per heart the number of hearts would be 6 / 0; the bar drops them all
    // instead, and must still survive the frames that follow.
    bar.m_numHealthPointsPerHeart = 0;
    bar.SetMaxValue(6);
    EXPECT_EQ(bar.HeartCount(), 0);
    Frames(2);

    // Bar mode with a maximum of 0: an empty bar, not NaN.
    auto& barRt = MakeBox(m_canvas->GetTransform(), "Plain", {0, 0}, {200, 30});
    auto& fg = AddImage(MakeBox(barRt.GetTransform(), "Fg", {0, 0}, {200, 30}));
    auto& plain = barRt.GetGameObject().AddComponent<kit::StatusBar>();
    plain.m_imageForegroundBar = &fg;
    // The value of 3 is clamped to the maximum of 0, which leaves 0 / 0 for the fill; it has to
    // come out as 0.
    plain.Create(m_canvas, &target.GetTransform(), {0, 0}, {200, 30}, Color::White(), 3, 0);
    Frames(1);
    EXPECT_EQ(plain.Value(), 0);
    EXPECT_FLOAT_EQ(fg.FillAmount(), 0);
}

// --- UIMultipleImageButton ---

TEST_F(DisplayWidgetsTest, AMultiImageButtonTintsEveryImageAndTextButItsOwnAndMaskedOnes) {
    auto& rt = MakeBox(m_canvas->GetTransform(), "Button", {0, 0}, {300, 100});
    auto& self = AddImage(rt);
    auto& icon = AddImage(MakeBox(rt.GetTransform(), "Icon", {0, 0}, {50, 50}));
    // A colour other than white shows that the tint multiplies the image's own colour instead of
    // replacing it: pressed at 0.5, green goes from 0.5 to 0.25.
    icon.SetColor({1, 0.5f, 0.5f, 1});
    auto& maskedRt = MakeBox(rt.GetTransform(), "Masked", {0, 0}, {50, 50});
    auto& masked = AddImage(maskedRt);
    maskedRt.GetGameObject().AddComponent<engine::Mask>();
    auto& label =
        MakeBox(rt.GetTransform(), "Label", {0, 0}, {300, 100}).GetGameObject().AddComponent<engine::Text>();
    label.SetColor({1, 1, 1, 0.5f});
    // Added after the children, so the images, mask and label already exist with their own colours
    // when the button first runs.
    auto& button = rt.GetGameObject().AddComponent<kit::UIMultipleImageButton>();
    button.m_colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button.m_colors.fadeDuration = 0.1f;
    Frames(1);

    // This is the centre of the 1920 x 1080 canvas, where the button's box lies.
    Input::InjectPointer({960, 540}, engine::PointerPhase::Down);
    // Ten frames are about 0.17 s, enough for the 0.1 s fade to finish so that final colours can
    // be compared.
    Frames(10);
    ExpectColor(button.EndColor(), {0.5f, 0.5f, 0.5f, 1});
    ExpectColor(icon.GetColor(), {0.5f, 0.25f, 0.25f, 1});
    ExpectColor(label.GetColor(), {0.5f, 0.5f, 0.5f, 1});  // texts count from full alpha
    ExpectColor(masked.GetColor(), Color::White());
    ExpectColor(self.GetColor(), Color::White());
    Input::InjectPointer({960, 540}, engine::PointerPhase::Up);
    // The highlighted tint is 0.96, applied to the icon's original colour and not to the pressed
    // one: 1 becomes 0.96 and 0.5 becomes 0.48.
    Frames(10);
    // Released under the mouse, the button is highlighted.
    ExpectColor(icon.GetColor(), {0.96f, 0.48f, 0.48f, 1});
}

// --- UIHyperLinkButton, UITextureScrolling, UIPointerEventHandler, UIPropagateEvents ---

TEST_F(DisplayWidgetsTest, ALinkButtonOpensItsAddressAndAnEmptyOneOpensNothing) {
    std::vector<std::string> opened;
    // Replaces the platform launcher so that no browser opens; returning true reports the address
    // as opened.
    engine::UrlOpener::SetLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto& rt = MakeBox(m_canvas->GetTransform(), "Link", {0, 0}, {300, 100});
    AddImage(rt);
    auto& button = rt.GetGameObject().AddComponent<engine::Button>();
    auto& link = rt.GetGameObject().AddComponent<kit::UIHyperLinkButton>();
    link.m_URL = "https://example.com/privacy";
    button.Press();
    // Clearing the address on the same button shows that it is read at each press, not remembered
    // from setup.
    link.m_URL.clear();
    button.Press();
    // The launcher holds a reference to the local vector, so it is removed before the ASSERT,
    // which could otherwise return early and leave it dangling.
    engine::UrlOpener::SetLauncher(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.com/privacy");
}

TEST_F(DisplayWidgetsTest, AScrollingTextureMovesByItsVelocityAndStaysWithinOneTile) {
    auto& rt = MakeBox(m_canvas->GetTransform(), "Scroll", {0, 0}, {300, 100});
    auto& raw = rt.GetGameObject().AddComponent<engine::RawImage>();
    auto& scroll = rt.GetGameObject().AddComponent<kit::UITextureScrolling>();
    // One second moves the offset by exactly this much, so y reaches -0.5 and wraps to 0.5.
    scroll.m_offsetVelocity = {0.3f, -0.5f};
    Frames(60);
    EXPECT_NEAR(scroll.CurrentOffset().x, 0.3f, 1e-3);
    EXPECT_NEAR(scroll.CurrentOffset().y, 0.5f, 1e-3);  // -0.5 wrapped into the tile
    // After 11 s in all x has travelled 3.3 tiles, so without wrapping the rectangle would be far
    // outside 0 to 1.
    Frames(600);
    EXPECT_GE(raw.m_uvRect.x, 0);
    EXPECT_LT(raw.m_uvRect.x, 1);
}

TEST_F(DisplayWidgetsTest, APointerHandlerHoldsUntilReleaseOrDisable) {
    auto& rt = MakeBox(m_canvas->GetTransform(), "Pad", {0, 0}, {300, 300});
    AddImage(rt);
    auto& handler = rt.GetGameObject().AddComponent<kit::UIPointerEventHandler>();
    int downs = 0, ups = 0;
    auto c1 = handler.OnPointerDownEvent.Connect([&](engine::PointerEventData&) { ++downs; });
    auto c2 = handler.OnPointerUpEvent.Connect([&](engine::PointerEventData&) { ++ups; });
    Input::InjectPointer({960, 540}, engine::PointerPhase::Down);
    Frames(1);
    EXPECT_TRUE(handler.IsHolding());
    Input::InjectPointer({960, 540}, engine::PointerPhase::Up);
    Frames(1);
    EXPECT_FALSE(handler.IsHolding());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    Input::InjectPointer({960, 540}, engine::PointerPhase::Down);
    Frames(1);
    // Disabled in the middle of a press, the handler has to end the hold itself, without waiting
    // for a release.
    handler.SetEnabled(false);
    EXPECT_FALSE(handler.IsHolding());
    // Releases the injected pointer so that the test does not end with it still down.
    Input::InjectPointer({960, 540}, engine::PointerPhase::Up);
    Frames(1);
}

// Counts the three drag events separately, so a test can tell a complete gesture from a partial or
// doubled one. It takes no other pointer events.
struct DragRecorder : engine::Component,
                      engine::IBeginDragHandler,
                      engine::IDragHandler,
                      engine::IEndDragHandler {
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(engine::PointerEventData&) override { ++begins; }
    void OnDrag(engine::PointerEventData&) override { ++drags; }
    void OnEndDrag(engine::PointerEventData&) override { ++ends; }
};

TEST_F(DisplayWidgetsTest, PropagatedDragsReachTheFirstHandlerAboveOrTheOverride) {
    auto& outer = MakeBox(m_canvas->GetTransform(), "Outer", {0, 0}, {800, 800});
    auto& outerRecorder = outer.GetGameObject().AddComponent<DragRecorder>();
    auto& middle = MakeBox(outer.GetTransform(), "Middle", {0, 0}, {600, 600});  // no handler here
    auto& inner = MakeBox(middle.GetTransform(), "Inner", {0, 0}, {200, 100});
    // The image gives the inner box something for the pointer to hit; the drag then starts there
    // and not on the outer box.
    AddImage(inner);
    inner.GetGameObject().AddComponent<kit::UIPropagateEvents>();
    // The search upwards has to pass the middle box, which has no drag handler, and reach the
    // outer one, with one begin and one end for the whole gesture.
    Gesture({960, 540}, {{980, 540}, {1040, 540}, {1100, 540}});
    EXPECT_EQ(outerRecorder.begins, 1);
    EXPECT_GE(outerRecorder.drags, 2);
    EXPECT_EQ(outerRecorder.ends, 1);

    // This box is no ancestor of the inner one and lies 700 units to the side of the gesture, so
    // drags can reach it only through the override.
    auto& other = MakeBox(m_canvas->GetTransform(), "Other", {700, 0}, {10, 10});
    auto& otherRecorder = other.GetGameObject().AddComponent<DragRecorder>();
    inner.GetGameObject().GetComponent<kit::UIPropagateEvents>()->m_propagateObjectOverride =
        &other.GetGameObject();
    Gesture({960, 540}, {{1000, 540}, {1060, 540}});
    EXPECT_EQ(otherRecorder.begins, 1);
    // Still the one begin from the first gesture: the override replaces the search upwards and
    // does not add to it.
    EXPECT_EQ(outerRecorder.begins, 1);
}

}  // namespace

// The test advertisement as the player meets it: it covers the screen, takes every tap, closes from its
// button, and the banner sits at the bottom.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Text.h"
#include "engine/services/AdOverlay.h"
#include "engine/services/Services.h"
#include "tests/engine/services/ServicesFixture.h"

using namespace engine;
using namespace engine::services;

namespace {

/// Stands in for the render module: starts each frame's input as it does.
class InputPump final : public EngineModule {
  public:
    void BeginFrame() override { Input::NewFrame(); }
};

class AdOverlayTest : public svctest::DataFolderTest {
  protected:
    // Input is global state, so it is reset here and again in the destructor to keep one test's
    // pointer or keys out of the next.
    AdOverlayTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) {
        Input::Reset();
        Input::SetScreenSize(screen);
        // Written before Install so the short delays are in place when the services start. At 60
        // steps a second, 0.1 s is six frames.
        Write("ads.json", R"({"load_delay": 0.1, "show_delay": 0.1})");
        runtime.AddModule(std::make_unique<InputPump>());
        ServiceOptions o;
        o.controllerRumble = false;
        o.openUrls = false;
        EXPECT_TRUE(Install(runtime, o));
        // A borrowed pointer: the network belongs to the services module, which the runtime keeps.
        net = &ServicesModule::Current()->AdNetwork();
        net->SetSdkKey("overlay-test-key");
    }
    ~AdOverlayTest() override { Input::Reset(); }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame, so 0.3 s gives 18 steps even if the product
        // falls just short of 18.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) runtime.Step();
    }
    // Only presses. The pointer stays down until a test injects Up, so a second tap needs a
    // release first.
    void Tap(Vec2 p) {
        Input::InjectPointer(p, PointerPhase::Down);
        runtime.Step();
    }
    // Both waits of 0.3 s outlast the 0.1 s delays from ads.json. A failed ASSERT here leaves only
    // this helper, and the calling test goes on.
    void ShowInterstitial() {
        net->LoadAd(AdFormat::Interstitial, "i");
        Seconds(0.3);
        net->ShowAd(AdFormat::Interstitial, "i");
        Seconds(0.3);
        ASSERT_TRUE(net->IsFullscreenShowing());
    }
    IVec2 screen{1280, 720};
    Runtime runtime;
    LocalAdNetwork* net = nullptr;
};

TEST_F(AdOverlayTest, AdvertisementTakesEveryTapUntilItsCloseButtonCloses) {
    ShowInterstitial();
    Tap({640, 360});
    // Tap has already run the frame, so these queries return what game code would see after the
    // overlay took its share.
    EXPECT_FALSE(Input::GetPointerDown()) << "the game must not see taps on the advertisement";
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Input::PointerDelta(), Vec2(0));

    Rect close = AdCloseButtonRect(screen);
    Tap(close.center());  // before the button is there: nothing
    EXPECT_TRUE(net->IsFullscreenShowing());
    // The advertisement has been up for about 0.2 s, so three more seconds bring it past the
    // moment its button appears.
    Seconds(3.0);
    // Ends the earlier press, which is still held, so that the next Down counts as a new tap.
    Input::InjectPointer(close.center(), PointerPhase::Up);
    Tap(close.center());
    EXPECT_FALSE(net->IsFullscreenShowing());
    EXPECT_FALSE(Input::GetPointerDown()) << "the closing tap is the advertisement's too";

    Input::InjectPointer(close.center(), PointerPhase::Up);
    runtime.Step();
    Tap({640, 360});
    EXPECT_TRUE(Input::GetPointerDown()) << "after closing, the game has its input back";
}

TEST_F(AdOverlayTest, EscapeClosesOnlyOnceTheButtonIsShown) {
    ShowInterstitial();
    Input::InjectKey("Escape", true);
    runtime.Step();
    EXPECT_TRUE(net->IsFullscreenShowing());
    // Released so that the second Escape is a fresh press and not the old one still held.
    Input::InjectKey("Escape", false);
    Seconds(3.0);
    Input::InjectKey("Escape", true);
    runtime.Step();
    EXPECT_FALSE(net->IsFullscreenShowing());
}

TEST_F(AdOverlayTest, BannerTapIsTheBannersAndOtherTapsReachTheGame) {
    net->CreateBanner("b", BannerPosition::BottomCenter);
    net->ShowBanner("b");
    // ads.json sets no banner delay here, so the wait has to outlast the default of 0.5 s.
    Seconds(0.7);
    Rect strip = AdBannerRect(screen, BannerPosition::BottomCenter);
    // Screen coordinates start at the bottom, so y = 0 puts the strip on the lower edge.
    EXPECT_EQ(strip.y, 0.0f);
    EXPECT_EQ(strip.width, 1280.0f);
    EXPECT_GE(strip.height, 50.0f);

    Tap(strip.center());
    EXPECT_FALSE(Input::GetPointerDown());
    Input::InjectPointer(strip.center(), PointerPhase::Up);
    Tap({640, 500});
    EXPECT_TRUE(Input::GetPointerDown());
}

TEST_F(AdOverlayTest, OverlayCoversTheWholeScreenWithItsTexts) {
    ShowInterstitial();
    DrawList2D list;
    auto font = Font::Default();
    BuildAdOverlay(*net, screen, font.get(), list);
    ASSERT_FALSE(list.Empty());
    // The first rectangle is the opaque backdrop over the full screen.
    const auto& v = list.Vertices();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // Taking the extremes of the first four vertices makes the check independent of the order of
    // the corners.
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, v[i].position.x), maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y), maxY = std::max(maxY, v[i].position.y);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxX, 1280.0f);
    EXPECT_EQ(maxY, 720.0f);
    EXPECT_EQ(v[0].color.a, 1.0f);
    if (font) {
        EXPECT_GT(list.Commands().size(), 1u) << "texts draw from the font atlas";
    }

    DrawList2D none;
    net->Tick();
    Seconds(3.0);
    // The overlay is built right after this call without another frame, so closing must take
    // effect at once.
    net->PressClose();
    BuildAdOverlay(*net, screen, font.get(), none);
    EXPECT_TRUE(none.Empty());
}

}  // namespace

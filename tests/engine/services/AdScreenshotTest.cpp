// The test advertisement and the banner rendered for real over a small scene, saved as screenshots
// (screenshots/ad_interstitial.png and screenshots/ad_banner.png beside the test program, or in
// $SLICEWAY_SCREENSHOT_DIR). Skipped on machines without an offscreen GL context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/services/AdOverlay.h"
#include "engine/services/Services.h"
#include "tests/engine/services/ServicesFixture.h"

using namespace engine;
using namespace engine::services;

namespace {

class AdScreenshotTest : public svctest::DataFolderTest {
  protected:
    AdScreenshotTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) { Input::Reset(); }
    ~AdScreenshotTest() override { Input::Reset(); }

    // Brings up renderer, services and scene in that order. On false nothing has been added to the
    // runtime and both pointers are still null, so a test must skip before using them.
    bool Start() {
        RenderOptions o;
        o.backend = RenderBackend::Offscreen;
        o.width = screen.x;
        o.height = screen.y;
        o.shadowMapSize = 1024;
        auto r = CreateRenderModule(o);
        // Creating the module can end with a different backend than the one requested, so the
        // result is checked instead of the request.
        if (r->Backend() != RenderBackend::Offscreen) return false;
        // Taken before the move, after which r is empty. The runtime owns the module from then on.
        renderer = r.get();
        runtime.AddModule(std::move(r));
        // Written before Install, as the tests' waiting times are chosen to outlast these delays.
        Write("ads.json", R"({"load_delay": 0.2, "show_delay": 0.1, "banner_delay": 0.2})");
        ServiceOptions so;
        so.controllerRumble = false;
        so.openUrls = false;
        Install(runtime, so);
        net = &ServicesModule::Current()->AdNetwork();
        net->SetSdkKey("screenshot-test-key");
        BuildScene();
        return true;
    }
    /// A stand-in for a level: ground, a few objects, light and camera.
    void BuildScene() {
        auto& cam = GameObject::Create("Camera");
        cam.SetTag("MainCamera");
        // Tilted 15 degrees down from a height of 2.5, the middle of the view meets the ground 2.5
        // / tan 15° = 9.3 ahead, at about z = 3.3, among the objects.
        cam.GetTransform().SetPositionAndRotation({0, 2.5f, -6},
                                                  glm::angleAxis(glm::radians(15.0f), Vec3(1, 0, 0)));
        auto& c = cam.AddComponent<Camera>();
        c.m_clearFlags = CameraClearFlags::SolidColor;
        // A light blue far from both black and the dark backdrop, so the pixel checks can tell the
        // scene from an advertisement.
        c.m_backgroundColor = Color(0.45f, 0.65f, 0.9f);
        auto& sun = GameObject::Create("Sun");
        sun.GetTransform().SetRotation(glm::angleAxis(glm::radians(50.0f), Vec3(1, 0.3f, 0)));
        sun.AddComponent<Light>();
        auto add = [](PrimitiveType type, Vec3 at, Color color) {
            auto& go = GameObject::Create("Thing");
            go.GetTransform().SetPosition(at);
            auto& mr = go.AddComponent<MeshRenderer>();
            mr.m_mesh = SharedPrimitive(type);
            // A material for each object, because the colour is set on the material and a shared
            // one would paint them all alike.
            auto m = Material::Create();
            m->color = color;
            mr.m_materials = {m};
        };
        add(PrimitiveType::Plane, {0, 0, 4}, Color(0.35f, 0.55f, 0.3f));
        add(PrimitiveType::Cube, {-1.5f, 0.5f, 2}, Color(0.85f, 0.35f, 0.25f));
        add(PrimitiveType::Sphere, {1.2f, 0.5f, 3}, Color(0.9f, 0.85f, 0.3f));
        add(PrimitiveType::Capsule, {0, 1, 5}, Color(0.5f, 0.4f, 0.8f));
    }
    void Seconds(double s) {
        // Rounds to whole frames, so 0.5 s is 30 steps and 3.3 s is 198.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) runtime.Step();
    }
    std::filesystem::path Shot(const char* name) {
        const char* env = std::getenv("SLICEWAY_SCREENSHOT_DIR");
        // An unset variable and an empty one both fall back to the screenshots folder under the
        // working directory.
        std::filesystem::path d =
            env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "screenshots";
        // Creates missing parent folders too, and an existing folder is no error.
        std::filesystem::create_directories(d);
        return d / name;
    }
    // Compares red, green and blue with a tolerance of 8 levels and ignores alpha. For example,
    // 0.07 becomes 18, so values from 10 to 26 match.
    static bool Near(Rgba8 p, Color c) {
        auto close = [](uint8_t v, float f) {
            return std::abs(static_cast<int>(v) - static_cast<int>(f * 255.0f + 0.5f)) <= 8;
        };
        return close(p.r, c.r) && close(p.g, c.g) && close(p.b, c.b);
    }

    IVec2 screen{960, 540};
    Runtime runtime;
    Renderer* renderer = nullptr;
    LocalAdNetwork* net = nullptr;
};

TEST_F(AdScreenshotTest, BannerStripAtTheBottomOfTheGame) {
    if (!Start()) GTEST_SKIP() << "no offscreen GL context on this machine";
    net->CreateBanner("banner", BannerPosition::BottomCenter);
    // A known colour that shows at the edges of the strip, where the creative does not reach.
    net->SetBannerBackgroundColor("banner", Color::Black());
    net->ShowBanner("banner");
    // Outlasts the banner delay of 0.2 s, leaving time for frames that draw it.
    Seconds(0.5);
    ASSERT_TRUE(renderer->SaveScreenshot(Shot("ad_banner.png")));
    Image img = renderer->ReadScreen();
    ASSERT_FALSE(img.Empty());
    Rect strip = AdBannerRect(screen, BannerPosition::BottomCenter);
    // Image rows count from the bottom like screen coordinates, so (2, 2) is the lower left
    // corner, inside the strip.
    EXPECT_TRUE(Near(img.At(2, 2), Color::Black())) << "the strip's own background at its edge";
    Rgba8 middle = img.At(screen.x / 2, static_cast<int>(strip.height / 2));
    // Compares two channels instead of an exact colour, so texts or shading in the creative do not
    // matter.
    EXPECT_GT(middle.b, middle.r) << "the blue creative in the middle of the strip";
    EXPECT_FALSE(Near(img.At(screen.x / 2, screen.y / 2), Color::Black()))
        << "the game is still visible above";
}

TEST_F(AdScreenshotTest, InterstitialCoversTheGame) {
    if (!Start()) GTEST_SKIP() << "no offscreen GL context on this machine";
    // Runs some frames first so that the picture taken for comparison shows the drawn scene.
    Seconds(0.2);
    Image before = renderer->ReadScreen();
    net->LoadAd(AdFormat::Interstitial, "inter");
    // Must outlast the load delay of 0.2 s, or there would be no advertisement to show.
    Seconds(0.4);
    net->ShowAd(AdFormat::Interstitial, "inter");
    // After the 0.1 s show delay, about 3.2 s of display remain.
    Seconds(3.3);  // long enough for the close button
    ASSERT_TRUE(net->Fullscreen() && net->Fullscreen()->closeButtonVisible);
    ASSERT_TRUE(renderer->SaveScreenshot(Shot("ad_interstitial.png")));
    Image img = renderer->ReadScreen();
    ASSERT_FALSE(img.Empty());
    // Corners show the opaque backdrop wherever the scene was before.
    for (IVec2 p : {IVec2{3, 3}, IVec2{screen.x - 3, 3}, IVec2{3, screen.y - 3}}) {
        EXPECT_TRUE(Near(img.At(p.x, p.y), Color(0.07f, 0.08f, 0.12f))) << p.x << "," << p.y;
        // Proves that the scene itself does not have the backdrop colour at these points, so the
        // match above can only come from the advertisement.
        EXPECT_FALSE(Near(before.At(p.x, p.y), Color(0.07f, 0.08f, 0.12f)));
    }
    Rect close = AdCloseButtonRect(screen);
    // One pixel inside the left edge at half height, where the rim is drawn and not the button's
    // face.
    Rgba8 rim = img.At(static_cast<int>(close.x + 1), static_cast<int>(close.center().y));
    EXPECT_GT(rim.r, 200) << "the close button's light rim";
}

}  // namespace

// Real rendering through the offscreen GL context. Skipped where this machine cannot create one.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Text.h"

using namespace engine;

namespace {

class GpuTest : public test::RenderTest {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test has to check for the
        // context. At 160 by 120 the centre is pixel (80, 60), with y counted from the bottom.
        if (!UseOffscreen({160, 120})) GTEST_SKIP() << "no offscreen OpenGL context on this machine";
    }
    // Reads back the whole screen on every call; tests that look at many pixels call ReadScreen
    // once and keep the image.
    Rgba8 Pixel(int x, int y) {
        Image img = renderer->ReadScreen();
        return img.At(x, y);
    }
};

TEST_F(GpuTest, RedCubeReadsBackRedAtTheCentre) {
    MakeCamera({0, 0, -3});
    // Unlit, so the colour arrives unchanged and can be compared exactly.
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 0, 0}));
    Frames(1);
    Rgba8 centre = Pixel(80, 60);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    Rgba8 corner = Pixel(1, 1);
    EXPECT_EQ(corner.r, 0) << "the background stays black";
}

TEST_F(GpuTest, LitFacesTowardsTheLightAreBrighterAndShadowsDarkenTheGround) {
    Camera& cam = MakeCamera({0, 6, -6}, Euler(45, 0, 0));
    cam.m_fieldOfView = 60;
    auto& sun = GameObject::Create("Sun");
    sun.GetTransform().SetRotation(Euler(90, 0, 0));  // straight down
    auto& light = sun.AddComponent<Light>();
    light.m_intensity = 1.0f;
    RenderSettings::Environment().ambientMode = AmbientMode::Flat;
    // Sets a floor for the shadow: without ambient light the shadowed ground would be black and
    // fail the lower bound.
    RenderSettings::Environment().ambientSkyColor = {0.2f, 0.2f, 0.2f, 1};
    auto white = Material::Create();
    MakeMesh(PrimitiveType::Plane, {0, 0, 0}, white, "Ground");
    // Raised off the ground so that the camera can see the shadowed spot beneath it.
    MakeMesh(PrimitiveType::Cube, {0, 1.5f, 0}, white, "Block");
    Frames(1);
    Image img = renderer->ReadScreen();
    // Ground directly below the block (shadowed) against ground beside it (lit).
    Vec3 under = cam.WorldToScreenPoint({0, 0, -0.3f});
    // Projecting world points finds the pixels from the camera itself, so the test holds no pixel
    // positions that a changed view would spoil. At x = 2.5 the ground is well clear of the
    // block's shadow, which falls straight down.
    Vec3 open = cam.WorldToScreenPoint({2.5f, 0, -0.3f});
    Rgba8 shadowed = img.At(int(under.x), int(under.y));
    Rgba8 lit = img.At(int(open.x), int(open.y));
    EXPECT_GT(lit.r, 200);
    EXPECT_LT(shadowed.r, lit.r / 2) << "the block's shadow";
    EXPECT_GT(shadowed.r, 20) << "ambient light still reaches the shadow";
}

TEST_F(GpuTest, FogPullsDistantObjectsTowardsTheFogColour) {
    MakeCamera({0, 0, 0});
    auto& env = RenderSettings::Environment();
    env.ambientMode = AmbientMode::Flat;
    // Full white ambient and no light in the scene: the object shows its own red, and only the fog
    // changes it.
    env.ambientSkyColor = {1, 1, 1, 1};
    env.fog = true;
    env.fogMode = FogMode::Linear;
    env.fogStartDistance = 0;
    env.fogEndDistance = 20;
    env.fogColor = {0, 0, 1, 1};
    auto m = Material::Create();
    m->color = {1, 0, 0};
    // Scaled up so that it fills the middle of the view. The centre pixel looks straight ahead, so
    // depth and distance to the camera are both 15 there.
    MakeMesh(PrimitiveType::Quad, {0, 0, 15}, m).GetGameObject().GetTransform().SetLocalScale(Vec3(40));
    Frames(1);
    Rgba8 p = Pixel(80, 60);
    // 15 of 20 metres into linear fog: a quarter of the object's red remains.
    EXPECT_NEAR(p.r, 64, 8);
    // The fog's share is 15 / 20 = 0.75, and 255 * 0.75 is 191.
    EXPECT_NEAR(p.b, 191, 8);
}

TEST_F(GpuTest, SkyFillsTheBackground) {
    Camera& cam = MakeCamera({0, 0, 0});
    cam.m_clearFlags = CameraClearFlags::Skybox;
    auto sky = Material::Create(Shader::Find("sky"));
    sky->SetColor("_SkyColor", {0, 0, 1});
    sky->SetColor("_HorizonColor", {0, 1, 0});
    sky->SetColor("_GroundColor", {1, 0, 0});
    sky->SetFloat("_Exponent", 1);
    RenderSettings::Environment().skybox = sky;
    Frames(1);
    // The camera looks level, so the middle row is the horizon and row 118 is near the top. The
    // view reaches only part of the way up and down, so the outer rows are compared with the
    // horizon and not with pure colours.
    Rgba8 horizon = Pixel(80, 60), top = Pixel(80, 118), bottom = Pixel(80, 1);
    EXPECT_GT(horizon.g, 200);
    EXPECT_GT(top.b, horizon.b + 50) << "looking up goes towards the sky colour";
    EXPECT_GT(bottom.r, horizon.r + 50) << "looking down goes towards the ground colour";
}

TEST_F(GpuTest, OnlyCutoutMaterialsDropTexelsUnderTheCutoff) {
    struct Case {
        BlendMode blend;
        float alpha;
        bool drawn;
    };
    // The first and third case share alpha 0.3 and the same cutoff, so only the blend mode can
    // explain why one is dropped and the other drawn.
    const Case cases[] = {
        {BlendMode::Cutout, 0.3f, false},
        {BlendMode::Cutout, 0.8f, true},
        {BlendMode::Opaque, 0.3f, true},
    };
    MakeCamera({0, 0, -3});
    auto& mr = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, nullptr);
    for (const Case& c : cases) {
        auto m = Unlit({1, 0, 0, c.alpha});
        m->blend = c.blend;
        m->alphaCutoff = 0.5f;
        // A fresh material on the same renderer each time; nothing else in the scene changes
        // between cases.
        mr.m_materials = {m};
        Frames(1);
        // A dropped texel lets the black background through, so red is 0.
        EXPECT_EQ(Pixel(80, 60).r, c.drawn ? 255 : 0) << int(c.blend) << " alpha " << c.alpha;
    }
}

TEST_F(GpuTest, SkyStaysBehindOpaqueObjects) {
    Camera& cam = MakeCamera({0, 0, -3});
    cam.m_clearFlags = CameraClearFlags::Skybox;
    auto sky = Material::Create(Shader::Find("sky"));
    // The same blue in all three directions, so the sky pixel does not depend on where the camera
    // looks.
    for (const char* c : {"_SkyColor", "_HorizonColor", "_GroundColor"}) sky->SetColor(c, {0, 0, 1});
    RenderSettings::Environment().skybox = sky;
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 0, 0}));
    Frames(1);
    EXPECT_EQ(Pixel(80, 60).r, 255) << "the cube";
    EXPECT_EQ(Pixel(80, 60).b, 0);
    EXPECT_GT(Pixel(2, 2).b, 200) << "the sky around it";
}

TEST_F(GpuTest, RenderTextureTargetReadsBackAndSurvivesPng) {
    Camera& cam = MakeCamera({0, 0, -3});
    auto target = std::make_shared<RenderTexture>(32, 16);
    // The camera shares ownership of the target; the test keeps its own pointer to read it back
    // after the frame.
    cam.m_targetTexture = target;
    cam.m_backgroundColor = {0, 0, 1, 1};
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({0, 1, 0}));
    Frames(1);
    Image img;
    ASSERT_TRUE(renderer->ReadPixels(*target, img));
    ASSERT_EQ(img.Width(), 32);
    EXPECT_EQ(img.At(16, 8), (Rgba8{0, 255, 0, 255}));
    // The corner lies outside the cube and shows the camera's background colour.
    EXPECT_EQ(img.At(0, 0), (Rgba8{0, 0, 255, 255}));
    std::string path = testing::TempDir() + "/target.png";
    ASSERT_TRUE(img.WritePng(path));
    auto back = Image::ReadPng(path);
    ASSERT_TRUE(back);
    // PNG is lossless, so every pixel must come back exactly, which also rules out a flipped or
    // reordered image.
    EXPECT_EQ(back->Pixels(), img.Pixels());
    EXPECT_EQ(Pixel(80, 60).g, 0) << "the screen got nothing: the camera drew into its texture";
}

// Copies the source into the destination through a material and counts its calls, so a test can
// tell that the effect ran exactly once per frame. The test sets the material before running a
// frame.
class InvertEffect : public ImageEffect {
  public:
    MaterialPtr material;
    int calls = 0;
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        ++calls;
        Renderer::Current()->Blit(source, &destination, material.get());
    }
};

TEST_F(GpuTest, ImageEffectProcessesTheCameraPicture) {
    Camera& cam = MakeCamera({0, 0, -3});
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 0, 0}));
    // One source holds both stages, and the VERTEX and FRAGMENT defines pick the part to compile.
    // Only the third entry of m_tints is used, so an array upload that stops early or is shifted
    // gives a wrong colour.
    auto shader = Shader::FromSource("invert", R"(
uniform mat4 u_model;
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0)); }
#endif
#ifdef FRAGMENT
in vec2 v_uv;
uniform sampler2D u_mainTex;
uniform float _Amount;
uniform vec4 m_tints[3];
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = texture(u_mainTex, v_uv);
    o_color = vec4(mix(c.rgb, 1.0 - c.rgb, _Amount) * m_tints[2].rgb, 1.0);
}
#endif
)");
    auto& effect = cam.GetGameObject().AddComponent<InvertEffect>();
    effect.material = Material::Create(shader);
    effect.material->SetFloat("_Amount", 1.0f);
    // The first two entries are zero: reading either by mistake would turn the picture black.
    effect.material->SetVectorArray("m_tints", {Vec4(0), Vec4(0), Vec4(1, 1, 0.5f, 1)});
    EXPECT_TRUE(effect.material->HasProperty("_Amount"));
    // This name is neither in the shader nor set on the material.
    EXPECT_FALSE(effect.material->HasProperty("m_lightColors"));
    Frames(1);
    EXPECT_EQ(effect.calls, 1);
    Rgba8 centre = Pixel(80, 60), corner = Pixel(2, 2);
    EXPECT_EQ(centre.r, 0);
    // Red (1, 0, 0) inverts to (0, 1, 1), and the tint then halves blue, giving (0, 1, 0.5).
    EXPECT_EQ(centre.g, 255) << "red inverted is cyan";
    EXPECT_EQ(corner.r, 255) << "black inverted is white";
    EXPECT_NEAR(corner.b, 128, 1) << "the third array entry tints blue by half";
}

TEST_F(GpuTest, OverlayRectsAndTextLandWhereAskedAndClip) {
    MakeCamera({0, 0, -3});
    DrawList2D list;
    list.PushClipRect({0, 0, 40, 120});
    // The rectangle spans x 20 to 60 and the clip ends at 40, so x = 30 is drawn and x = 50 is
    // not.
    list.AddRect({20, 20, 40, 40}, {1, 1, 0, 1});  // half of it is clipped away
    // Must come before the text, which starts at x = 100 and would otherwise be clipped away
    // completely.
    list.PopClipRect();
    auto font = Font::Default();
    ASSERT_TRUE(font);
    TextSettings ts;
    ts.fontSize = 40;
    list.AddText(font->Layout("I", ts), font->Atlas(), {100, 80}, Color::White());
    // Submitted before the frame that draws it; the list is moved from and must not be used again.
    renderer->SubmitOverlay(std::move(list));
    Frames(1);
    Image img = renderer->ReadScreen();
    EXPECT_EQ(img.At(30, 40), (Rgba8{255, 255, 0, 255}));
    EXPECT_EQ(img.At(50, 40).r, 0) << "outside the clip rectangle";
    // The stem of the "I" sits a few pixels right of the origin, below the top of the line.
    int lit = 0;
    // Counts bright pixels along one row instead of testing a single one, since the exact column
    // and the soft edges of the stem depend on the font.
    for (int x = 100; x < 115; ++x) lit += img.At(x, 60).r > 128;
    EXPECT_GT(lit, 1);
}

// Puts events into SDL's own queue and lets a frame pick them up, as it would real ones.
TEST_F(GpuTest, WindowEventsReachInputFocusAndQuit) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 0;  // top row in SDL's terms
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the variable can be used again. Clearing it removes the
    // motion fields, which share the union's memory.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    Frames(1);
    // SDL counts y from the top and the engine from the bottom: 120 - 1 - 0 = 119.
    EXPECT_EQ(Input::PointerPosition(), Vec2(10, 119));
    EXPECT_FALSE(runtime.HasFocus());
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    Frames(1);
    // The event only raises a request; the frame that handled it still returned normally.
    EXPECT_TRUE(runtime.QuitRequested());
}

TEST_F(GpuTest, ScreenshotWritesTheLastFrame) {
    MakeCamera({0, 0, -3});
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({0, 0, 1}));
    Frames(2);
    std::string path = testing::TempDir() + "/shot.png";
    ASSERT_TRUE(renderer->SaveScreenshot(path));
    auto img = Image::ReadPng(path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), 160);
    EXPECT_EQ(img->Height(), 120);
    EXPECT_EQ(img->At(80, 60), (Rgba8{0, 0, 255, 255}));
    // Directories cannot be created under /proc, so this path fails even when the tests run as
    // root.
    EXPECT_FALSE(renderer->SaveScreenshot("/proc/no/such/dir/shot.png")) << "a write failure is reported";
}

TEST_F(GpuTest, BrokenShaderIsReportedAndSkipped) {
    MakeCamera({0, 0, -3});
    auto bad = Material::Create(Shader::FromSource(
        "bad", "#ifdef VERTEX\nvoid main() { nope; }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n"));
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, bad);
    // Starts after the shader was made and still catches the message, so the error is reported
    // while drawing and not by FromSource.
    LogCapture log;
    // Two frames, because a report repeated on every frame would only show from the second one on.
    Frames(2);
    EXPECT_EQ(log.Count("does not compile"), 1) << "logged once, not every frame";
}

// The skinned shaders, lit and shadow, draw what the plain ones draw of the CPU bake of the same pose.
TEST_F(GpuTest, AMeshPosedOnTheGpuLooksLikeItsCpuBake) {
    // Three pictures are taken with the same camera and light: the ground alone, the rig posed on
    // the GPU, and its baked copy as a plain mesh. Only one of the two figures is enabled at a
    // time, so neither hides or shadows the other.
    Camera& cam = MakeCamera({1, 2.5f, -3}, Euler(25, 0, 0));
    cam.m_fieldOfView = 60;
    auto& sun = GameObject::Create("Sun");
    sun.GetTransform().SetRotation(Euler(60, 20, 0));
    sun.AddComponent<Light>().m_shadows = LightShadows::Hard;
    MakeMesh(PrimitiveType::Plane, {0, -0.6f, 0}, Material::Create(), "Ground");
    auto red = Material::Create();
    red->color = {1, 0.2f, 0.1f};
    SkinnedMeshRenderer& skin = test::MakeSkinnedRig(3, red);
    test::PoseRig(skin, 1);
    skin.SetEnabled(false);
    Frames(1);
    const Image empty = renderer->ReadScreen();
    skin.SetEnabled(true);
    Frames(1);
    const Image gpu = renderer->ReadScreen();
    auto baked = std::make_shared<Mesh>();
    // Must come after the pose is set, since the bake freezes the mesh as it stands.
    skin.BakeMesh(*baked);
    skin.SetEnabled(false);
    auto& plain = GameObject::Create("Baked");
    // The baked object takes over position, rotation and scale from the rig, without which the two
    // pictures would not line up.
    plain.GetTransform().SetPositionAndRotation(skin.GetTransform().Position(),
                                                skin.GetTransform().Rotation());
    plain.GetTransform().SetLocalScale(skin.GetTransform().LocalScale());
    auto& mr = plain.AddComponent<MeshRenderer>();
    mr.m_mesh = baked;
    mr.m_materials = skin.m_materials;
    Frames(1);
    const Image cpu = renderer->ReadScreen();
    ASSERT_FALSE(gpu.Empty());
    int covered = 0, off = 0;
    for (int y = 0; y < gpu.Height(); ++y)
        for (int x = 0; x < gpu.Width(); ++x) {
            // The largest difference of the three colour channels, so an error in one channel is
            // not averaged away.
            auto d = [](Rgba8 a, Rgba8 b) {
                return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            };
            // Pixels changed by the rig or its shadow. Without this count, two pictures of nothing
            // but the ground would match and pass.
            covered += d(gpu.At(x, y), empty.At(x, y)) > 8;
            // A difference of up to two levels counts as equal, since the two paths may round
            // differently.
            off += d(gpu.At(x, y), cpu.At(x, y)) > 2;
        }
    EXPECT_GT(covered, 1000) << "the rig and its shadow fill part of the picture";
    EXPECT_LE(off, 8) << "no more than rounding at a few edges";
}

}  // namespace

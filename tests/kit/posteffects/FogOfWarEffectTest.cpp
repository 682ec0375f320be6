/*
 * Checks which light markers the fog effect passes to its shader and in what form, who owns its
 * material, and how several image effects on one camera are chained. Most fog tests add the effect
 * and some markers, run a frame so that the effect gets its material, then call UpdateMaterial and
 * read the arrays back. They need no real drawing, because the shader is a short source text that
 * declares just the uniforms. The last test draws with the shipped shader and looks at pixels,
 * where an offscreen context is available.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "kit/posteffects/FogOfWarEffect.h"
#include "kit/posteffects/FogOfWarLightSource.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using kit::FogOfWarEffect;
using kit::FogOfWarLightSource;

namespace {

const char* kBothArrays = R"(
uniform vec4 m_lightPositions[4];
uniform vec4 m_lightColors[4];
uniform float _MaxDistance;
uniform float _Smoothness;
)";
// Leaves out the colour array, to show that the effect writes the colours only where the shader
// declares them.
const char* kPositionsOnly = R"(
uniform vec4 m_lightPositions[4];
uniform float _MaxDistance;
uniform float _Smoothness;
)";

class FogOfWarTest : public test::RenderTest {
  protected:
    FogOfWarTest() {
        // Viewport points depend on the shape of the screen, so its size is fixed before the
        // camera is made.
        Input::SetScreenSize({400, 300});
        cam = &MakeCamera({0, 0, 0});
    }
    FogOfWarEffect& Effect(const char* shaderSource = kBothArrays) {
        auto& fog = cam->GetGameObject().AddComponent<FogOfWarEffect>();
        // Set before the first frame, in which the effect builds its material from this shader.
        fog.m_shader = Shader::FromSource("fog test", shaderSource);
        return fog;
    }
    /// A marker placed at a viewport point, 5 m in front of the camera.
    FogOfWarLightSource& Marker(Vec2 viewport, float intensity = 1, Color color = Color::White(),
                                float scale = 1) {
        GameObject& go = GameObject::Create("Marker");
        // Going from viewport to world here means the tests can expect the same numbers back: x
        // and y of the viewport point, and the distance of 5 as z.
        go.GetTransform().SetPosition(cam->ViewportToWorldPoint({viewport.x, viewport.y, 5}));
        auto& m = go.AddComponent<FogOfWarLightSource>();
        m.m_Intensity = intensity;
        m.m_Color = color;
        m.m_ColorScale = scale;
        return m;
    }
    Camera* cam = nullptr;
};

TEST_F(FogOfWarTest, OnlyTheFirstFourMarkersInSceneOrderReachTheShader) {
    FogOfWarEffect& fog = Effect();
    // The six markers lie at x = 0.1, 0.25, 0.4, 0.55, 0.7 and 0.85, all on the screen. The last
    // two are dropped for want of slots and not because they are out of view.
    for (int i = 0; i < 6; ++i)
        Marker({0.1f + 0.15f * static_cast<float>(i), 0.5f}, static_cast<float>(i + 1),
               Color(0.5f, 0.25f, 1, 1), 2);
    Frames(1);
    fog.UpdateMaterial();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(fog.LightPositions()[i].x, 0.1f + 0.15f * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(fog.LightPositions()[i].y, 0.5f, 1e-4f);
        EXPECT_NEAR(fog.LightPositions()[i].z, 5.0f, 1e-4f);
        // The fourth component carries the intensity, which runs from 1 to 6 here and so also
        // tells which marker filled the slot.
        EXPECT_FLOAT_EQ(fog.LightPositions()[i].w, static_cast<float>(i + 1));
        // The colour scale multiplies all four channels, alpha included: (0.5, 0.25, 1, 1) times 2
        // is (1, 0.5, 2, 2).
        EXPECT_EQ(fog.LightColors()[i], Vec4(1, 0.5f, 2, 2));
    }
    const MaterialParam* positions = fog.m_material->FindParam("m_lightPositions");
    ASSERT_NE(positions, nullptr);
    ASSERT_EQ(positions->array.size(), 4u);
    EXPECT_FLOAT_EQ(positions->array[3].w, 4.0f);
}

TEST_F(FogOfWarTest, AMarkerCountsWithinTheCullingRangeOutsideTheScreen) {
    struct Case {
        Vec2 viewport;
        bool counts;
    };
    // A marker 0.2 outside an edge still counts and one 0.3 outside does not, so the limit lies
    // between the two. The light of a marker just off the screen can still reach into the picture.
    const Case cases[] = {
        {{-0.2f, 0.5f}, true}, {{-0.3f, 0.5f}, false}, {{1.2f, 0.5f}, true},  {{1.3f, 0.5f}, false},
        {{0.5f, -0.2f}, true}, {{0.5f, -0.3f}, false}, {{0.5f, 1.3f}, false}, {{0.5f, 0.5f}, true},
    };
    FogOfWarEffect& fog = Effect();
    Frames(1);
    for (const Case& c : cases) {
        FogOfWarLightSource& m = Marker(c.viewport, 0.7f);
        fog.UpdateMaterial();
        // The intensity is passed on unchanged, so an exact comparison works. A marker left out
        // leaves the slot's w at 0.
        EXPECT_EQ(fog.LightPositions()[0].w == 0.7f, c.counts) << c.viewport.x << ", " << c.viewport.y;
        Destroy(m.GetGameObject());
        // The frame lets the destruction take effect. Otherwise the old marker could still fill
        // slot 0 in the next case.
        Frames(1);
    }
}

TEST_F(FogOfWarTest, ALightBehindTheCameraIsLeftOut) {
    FogOfWarEffect& fog = Effect();
    FogOfWarLightSource& front = Marker({0.5f, 0.5f}, 0.7f);
    // Straight behind the camera: mirrored through the projection it would land in the middle of the view.
    FogOfWarLightSource& behind = Marker({0.5f, 0.5f}, 0.9f);
    // The camera is at the origin, so negating a point 5 m in front gives one 5 m behind it.
    behind.GetTransform().SetPosition(-front.GetTransform().Position());
    Frames(1);
    fog.UpdateMaterial();
    EXPECT_FLOAT_EQ(fog.LightPositions()[0].w, 0.7f);
    EXPECT_EQ(fog.LightPositions()[1], Vec4(0)) << "only the light in front counts";
}

TEST_F(FogOfWarTest, UnusedSlotsAreZero) {
    FogOfWarEffect& fog = Effect();
    Marker({0.5f, 0.5f}, 3, Color(1, 0, 0, 1));
    Frames(1);
    fog.UpdateMaterial();
    EXPECT_FLOAT_EQ(fog.LightPositions()[0].w, 3.0f);
    // The shader's arrays have a fixed length of four, so slots without a marker must be cleared
    // and not left with older values.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(fog.LightPositions()[i], Vec4(0)) << i;
        EXPECT_EQ(fog.LightColors()[i], Vec4(0)) << i;
    }
}

TEST_F(FogOfWarTest, AShaderWithoutColoursStillGetsPositionsAndFloats) {
    struct Case {
        const char* source;
        bool colours;
    };
    for (Case c : {Case{kBothArrays, true}, Case{kPositionsOnly, false}}) {
        FogOfWarEffect& fog = Effect(c.source);
        fog.m_MaxDistance = 0.3f;
        fog.m_Smoothness = 0.1f;
        Marker({0.5f, 0.5f});
        Frames(1);
        fog.UpdateMaterial();
        EXPECT_NE(fog.m_material->FindParam("m_lightPositions"), nullptr);
        EXPECT_EQ(fog.m_material->FindParam("m_lightColors") != nullptr, c.colours);
        EXPECT_FLOAT_EQ(fog.m_material->GetFloat("_MaxDistance"), 0.3f);
        EXPECT_FLOAT_EQ(fog.m_material->GetFloat("_Smoothness"), 0.1f);
        // Both rounds use the same camera, so the first effect has to go before the next one is
        // added.
        Destroy(fog);
        Frames(1);
    }
}

TEST_F(FogOfWarTest, TheEffectOwnsTheMaterialItMadeAndKeepsOneGiven) {
    FogOfWarEffect& made = Effect();
    Frames(1);
    ASSERT_TRUE(made.m_material);
    ASSERT_EQ(made.m_createdMaterials.size(), 1u);
    EXPECT_EQ(made.m_createdMaterials[0], made.m_material);
    // A weak pointer watches the material without keeping it alive.
    std::weak_ptr<Material> watch = made.m_material;
    // Drops one of the effect's two references. The one in the list of created materials remains,
    // so the pointer expires only if the effect lets go of that list too.
    made.m_material.reset();
    Destroy(made);
    Frames(1);
    EXPECT_TRUE(watch.expired());

    FogOfWarEffect& given = Effect();
    auto own = Material::Create(Shader::FromSource("given", kBothArrays));
    // Given before the first frame, so the effect finds a material and makes none. The empty list
    // below means that it does not count the given one as its own.
    given.m_material = own;
    Frames(1);
    EXPECT_EQ(given.m_material, own);
    EXPECT_TRUE(given.m_createdMaterials.empty());
}

TEST_F(FogOfWarTest, WithoutAShaderThePictureIsCopiedAndTheFaultLogged) {
    LogCapture log;
    auto& fog = cam->GetGameObject().AddComponent<FogOfWarEffect>();
    Frames(1);
    EXPECT_FALSE(fog.m_material);
    // The missing shader is reported and no material is made, so the rest of the effect must cope
    // with an empty one.
    EXPECT_TRUE(log.Contains("has no shader"));
}

TEST(BasePostEffectBorder, FourOnePixelStripsAlongTheEdges) {
    std::vector<Rect> r = kit::BasePostEffect::BorderRects(8, 4);
    ASSERT_EQ(r.size(), 4u);
    auto same = [](Rect a, Rect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    EXPECT_TRUE(same(r[0], Rect{0, 0, 1, 4}));  // left
    // The right strip starts at 8 - 1 = 7 and the top one at 4 - 1 = 3. All four run the full
    // length of their edge and so overlap in the corners.
    EXPECT_TRUE(same(r[1], Rect{7, 0, 1, 4}));  // right
    EXPECT_TRUE(same(r[2], Rect{0, 0, 8, 1}));  // bottom
    EXPECT_TRUE(same(r[3], Rect{0, 3, 8, 1}));  // top
}

// Records the pictures it is handed and copies one to the other.
class RecordingEffect : public ImageEffect {
  public:
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        // Stores addresses, not pixels: the chain is checked by comparing which picture was handed
        // to whom.
        log->push_back({name, &source, &destination});
        // An effect is responsible for filling its destination. Without this copy the next one in
        // the chain would read an empty picture.
        Renderer::Current()->Blit(source, &destination);
    }
    struct Call {
        std::string name;
        RenderTexture* source;
        RenderTexture* destination;
    };
    std::string name;
    std::vector<Call>* log = nullptr;
};

class PostEffectChain : public test::RenderTest {};

TEST_F(PostEffectChain, EffectsRunInComponentOrderEachReadingThePreviousPicture) {
    UseRecording({200, 100});
    Camera& camera = MakeCamera({0, 0, 0});
    auto target = std::make_shared<RenderTexture>(200, 100);
    camera.m_targetTexture = target;
    std::vector<RecordingEffect::Call> calls;
    for (const char* name : {"first", "second", "third"}) {
        auto& e = camera.GetGameObject().AddComponent<RecordingEffect>();
        e.name = name;
        e.log = &calls;
    }
    auto& off = camera.GetGameObject().AddComponent<RecordingEffect>();
    off.name = "disabled";
    off.log = &calls;
    // Present on the camera but switched off, so it must neither be called nor leave a gap in the
    // chain.
    off.SetEnabled(false);
    Frames(1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "first");
    EXPECT_EQ(calls[1].name, "second");
    EXPECT_EQ(calls[2].name, "third");
    EXPECT_EQ(calls[1].source, calls[0].destination);
    EXPECT_EQ(calls[2].source, calls[1].destination);
    // The last effect writes straight into the camera's target, with no further copy after it.
    EXPECT_EQ(calls[2].destination, target.get());
    // The scene is first drawn into a separate picture, since the first effect could not read from
    // the target while later ones write to it.
    EXPECT_NE(calls[0].source, target.get());
}

TEST_F(FogOfWarTest, OnTheGpuTheViewDarkensAwayFromTheLight) {
    // Needs a real GL context, which not every machine offers, so its absence skips the test
    // instead of failing it.
    if (!UseOffscreen({160, 120})) GTEST_SKIP() << "no offscreen GL context";
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    // A white wall filling the view, a marker at the centre of the screen.
    auto white = Material::Create(Shader::Find("unlit"));
    // Without lighting the wall is evenly white, so any darkening in the picture comes from the
    // fog.
    white->lit = false;
    MeshRenderer& wall = MakeMesh(PrimitiveType::Quad, {0, 0, 5}, white, "Wall");
    wall.GetTransform().SetLocalScale(Vec3(20));
    auto& fog = cam->GetGameObject().AddComponent<FogOfWarEffect>();
    fog.m_shader = Assets::Load<Shader>("shaders/fog_of_war");
    ASSERT_TRUE(fog.m_shader);
    fog.m_MaxDistance = 0.1f;
    fog.m_Smoothness = 0.1f;
    Marker({0.5f, 0.5f});
    Frames(2);
    Image img = renderer->ReadScreen();
    ASSERT_EQ(img.Width(), 160);
    // White wall, white light and darkening leave the pixels grey, so the red channel is enough as
    // a measure of brightness.
    auto lum = [&](int x, int y) { return static_cast<int>(img.At(x, y).r); };
    // (80, 60) is the middle of the 160 by 120 picture, where the marker at viewport (0.5, 0.5)
    // falls. The bounds of 230 and 50 leave room for small differences between drivers.
    EXPECT_GT(lum(80, 60), 230);  // under the light: clear
    EXPECT_LT(lum(5, 5), 50);     // far corner: in the fog
}

}  // namespace

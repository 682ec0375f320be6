// Render assets from content: materials, textures, sprites, meshes, render settings and the demo scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "RenderFixture.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Each test gets a small content tree of its own in a temporary directory, used as the first asset
// root. The tests go through the real loading code while knowing every pixel and field of their
// input.
class RenderContentTest : public test::RenderTest {
  protected:
    void SetUp() override {
        // The process id and test name keep the path unique, so test processes running side by
        // side do not delete each other's files.
        root = std::filesystem::path(testing::TempDir()) /
               ("render_content_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run skips TearDown and may leave files behind under a process id that is later
        // used again.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "materials");
        std::filesystem::create_directories(root / "textures");
        std::filesystem::create_directories(root / "sprites");
        // One flat colour except for pixel (3, 1): reading two texels is enough to tell whether
        // rows or columns were swapped.
        Image img(4, 2, {10, 20, 30, 255});
        img.Set(3, 1, {255, 0, 0, 255});
        ASSERT_TRUE(img.WritePng(root / "textures/tile.png"));
        Write("materials/wood.json", R"({"type": "material", "color": "#FF8000", "texture": "textures/tile",
            "blend": "alpha", "floats": {"_Glow": 2}, "vectors": {"_Tint": [1, 2, 3, 4]}})");
        // Holds two separate mistakes, an unknown blend value and an unknown key, so a loader that
        // stopped at the first would miss the second.
        Write("materials/bad.json", R"({"type": "material", "blend": "glass", "colour": [1, 0, 0]})");
        Write("sprites/icon.json", R"({"type": "sprite", "texture": "textures/tile", "rect": [2, 0, 2, 2],
            "border": [1, 0, 1, 0], "pivot": [0, 0]})");
        // The second root is needed too: scenes/render-demo is not among the files written above
        // and comes from there.
        Assets::SetRoots({root, SLICEWAY_CONTENT_DIR_FOR_TESTS()});
    }
    void TearDown() override {
        // The roots are static state that outlives the fixture, so they must stop pointing at the
        // directory about to be deleted.
        Assets::SetRoots({"content"});
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }
    static std::filesystem::path SLICEWAY_CONTENT_DIR_FOR_TESTS() {
        // Without the variable the path is relative, so the tests then depend on the working
        // directory they are started from.
        const char* dir = std::getenv("SLICEWAY_CONTENT_DIR");
        return dir ? dir : "content";
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. The parent directory must already exist, as ofstream creates none.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    std::filesystem::path root;
};

TEST_F(RenderContentTest, MaterialFileSetsEveryField) {
    auto m = Assets::Load<Material>("materials/wood");
    ASSERT_TRUE(m);
    // Hex 80 is 128, hence green is 128/255 and not exactly 0.5.
    EXPECT_EQ(m->color, Color(1, 128 / 255.0f, 0));
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture->Width(), 4);
    EXPECT_EQ(m->blend, BlendMode::Alpha);
    // The JSON gives only the blend mode; transparency and the missing depth write both follow
    // from it.
    EXPECT_TRUE(m->IsTransparent());
    EXPECT_FALSE(m->DepthWrite());
    EXPECT_EQ(m->GetFloat("_Glow"), 2);
    EXPECT_EQ(m->GetVector("_Tint"), Vec4(1, 2, 3, 4));
    EXPECT_EQ(m->name, "materials/wood");
}

TEST_F(RenderContentTest, MaterialErrorsNameTheFileAndPath) {
    // Must exist before the load, as the errors are logged while loading.
    LogCapture log;
    EXPECT_FALSE(Assets::Load<Material>("materials/bad"));
    EXPECT_TRUE(log.Contains("materials/bad: /blend"));
    EXPECT_TRUE(log.Contains("materials/bad: /colour: unknown field"));
    // A file that does not exist gives an empty result just like a faulty one.
    EXPECT_FALSE(Assets::Load<Material>("materials/missing"));
}

TEST_F(RenderContentTest, TexturesAndSpritesComeFromPng) {
    auto t = Assets::Load<Texture>("textures/tile");
    ASSERT_TRUE(t);
    // Row 1 is the top row of the PNG's two; pixel (3, 1) was set red.
    EXPECT_EQ(t->Data()[(1 * 4 + 3) * 4 + 0], 255);
    // Byte 0 is the red of texel (0, 0), which kept the fill colour. With four bytes per texel,
    // the index checked before it works out to 28.
    EXPECT_EQ(t->Data()[0], 10);
    auto s = Assets::Load<Sprite>("sprites/icon");
    ASSERT_TRUE(s);
    // The rect starts at pixel 2 of 4 and is 2 wide, so u runs from 2/4 = 0.5 to 4/4 = 1; its
    // height of 2 covers the whole texture, so v runs from 0 to 1.
    EXPECT_EQ(s->UvMin(), Vec2(0.5f, 0));
    EXPECT_EQ(s->UvMax(), Vec2(1, 1));
    EXPECT_EQ(s->border, Vec4(1, 0, 1, 0));
    // This path was loaded as a Texture above: the type asked for decides what comes back.
    auto whole = Assets::Load<Sprite>("textures/tile");
    ASSERT_TRUE(whole) << "a PNG is a sprite of its whole texture";
    EXPECT_EQ(whole->rect, (Rect{0, 0, 4, 2}));
}

TEST_F(RenderContentTest, ComponentsReadRenderFieldsFromJson) {
    UseRecording();
    Json node = Json::parse(R"([{"name": "Thing", "components": [
        {"type": "MeshRenderer", "m_mesh": "primitives/sphere", "m_materials": ["materials/wood"], "m_color": [0, 1, 0]},
        {"type": "LineRenderer", "m_positions": [[0, 0, 0], [1, 2, 3]], "m_startWidth": 0.5},
        {"type": "ParticleSystem", "m_bursts": [{"m_time": 0, "m_count": 7}], "m_shape": "Sphere", "m_looping": false}
    ]}])");
    std::vector<Template::Node> nodes;
    LoadContext ctx("inline");
    ASSERT_TRUE(Template::ParseNodes(node, nodes, ctx))
        << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
    InstantiateNodes(nodes, runtime.ActiveScene(), "inline");
    GameObject* go = runtime.ActiveScene().Find("Thing");
    ASSERT_TRUE(go);
    auto* mr = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr && mr->m_mesh);
    // Compares pointers, so the path must give the shared sphere itself and not an equal copy.
    EXPECT_EQ(mr->m_mesh, SharedPrimitive(PrimitiveType::Sphere));
    EXPECT_EQ(mr->GetMaterial()->name, "materials/wood");
    EXPECT_EQ(go->GetComponent<LineRenderer>()->PositionCount(), 2);
    // Play-on-awake starts the system in its first frame, so one has to run before the particles
    // can be counted.
    Frames(1);
    EXPECT_EQ(go->GetComponent<ParticleSystem>()->ParticleCount(), 7) << "burst at 0 on play-on-awake";
}

TEST_F(RenderContentTest, UnknownMeshIsALoadError) {
    Json node = Json::parse(R"([{"components": [{"type": "MeshRenderer", "m_mesh": "primitives/teapot"}]}])");
    std::vector<Template::Node> nodes;
    LoadContext ctx("inline");
    Template::ParseNodes(node, nodes, ctx);
    // An ASSERT, because the next check reads Errors()[0], which needs at least one error.
    ASSERT_FALSE(ctx.Ok());
    // The path leads through the JSON by index and key: node 0, its component 0, then the field at
    // fault.
    EXPECT_NE(ctx.Errors()[0].ToString().find("/0/components/0/m_mesh"), std::string::npos)
        << ctx.Errors()[0].ToString();
}

TEST_F(RenderContentTest, SceneRenderSettingsApplyOnlyWhatTheyName) {
    // Set beforehand and left out of the JSON, to show that applying settings does not reset the
    // others.
    RenderSettings::Environment().fogDensity = 0.2f;
    LoadContext ctx("scenes/x");
    ASSERT_TRUE(RenderSettings::ApplyJson(Json::parse(R"({"m_fog": true, "m_ambientMode": "Flat"})"), ctx));
    EXPECT_TRUE(RenderSettings::Environment().fog);
    EXPECT_EQ(RenderSettings::Environment().ambientMode, AmbientMode::Flat);
    EXPECT_EQ(RenderSettings::Environment().fogDensity, 0.2f) << "kept";
    // The key is misspelled on purpose; fog is on from the first call and has to stay so.
    EXPECT_FALSE(RenderSettings::ApplyJson(Json::parse(R"({"m_fogg": true})"), ctx));
    EXPECT_TRUE(RenderSettings::Environment().fog) << "a file with errors changes nothing";
}

TEST_F(RenderContentTest, RenderDemoSceneBuildsAndDrawsEveryPart) {
    auto& dev = UseRecording({640, 360});
    Json scene;
    LoadContext ctx("scenes/render-demo");
    ASSERT_TRUE(Assets::ReadJson("scenes/render-demo", scene, ctx));
    std::vector<Template::Node> nodes;
    ASSERT_TRUE(Template::ParseNodes(scene["objects"], nodes, ctx)) << ctx.Errors()[0].ToString();
    InstantiateNodes(nodes, runtime.ActiveScene(), "scenes/render-demo");
    // Half a second at 60 fps, enough for the moving object to drop more than three trail points.
    Frames(30);
    Scene& s = runtime.ActiveScene();
    EXPECT_TRUE(s.FindObjectOfType<Camera>());
    EXPECT_TRUE(s.FindObjectOfType<Light>());
    EXPECT_TRUE(s.FindObjectOfType<TrailRenderer>());
    EXPECT_TRUE(s.FindObjectOfType<LineRenderer>());
    EXPECT_TRUE(s.FindObjectOfType<WorldText>());
    ASSERT_TRUE(s.FindObjectOfType<ParticleSystem>());
    EXPECT_TRUE(s.FindObjectOfType<ParticleSystem>()->IsAlive());
    EXPECT_TRUE(RenderSettings::Environment().fog);
    EXPECT_TRUE(RenderSettings::Environment().skybox);
    EXPECT_GT(s.FindObjectOfType<TrailRenderer>()->PointCount(), 3) << "the mover leaves a trail";
    // Only a lower bound, so the scene can gain parts, whereas a single culled renderer fails the
    // next check.
    EXPECT_GT(renderer->LastFrameStats().drawCalls, 8);
    EXPECT_EQ(renderer->LastFrameStats().culledRenderers, 0) << "everything is in view";
    (void)dev;
}

}  // namespace

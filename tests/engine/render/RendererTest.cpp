// The renderer's CPU side against the recording back end: what gets drawn, in which order, how often
// state changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderScene.h"

using namespace engine;

namespace {

// The fourth column of the model matrix holds the translation, so this is where the object's
// origin lands in the world.
Vec3 DrawPosition(const RecordingDevice::Draw& d) {
    return Vec3(d.object.model[3]);
}

// Keeps draws that use an uploaded mesh, have indices and test depth. Overlays and transient
// geometry such as the sky drop out, so a count taken here can be lower than dev.Draws().size().
std::vector<RecordingDevice::Draw> MeshDraws(const RecordingDevice& dev) {
    std::vector<RecordingDevice::Draw> out;
    for (auto& d : dev.Draws())
        if (d.mesh && d.indexCount > 0 && d.state.depthTest) out.push_back(d);
    return out;
}

// How many times the material changes along the draws, the first bind included.
int MaterialRuns(const std::vector<RecordingDevice::Draw>& draws) {
    int runs = draws.empty() ? 0 : 1;
    // Each comparison adds 1 when a draw's material differs from the one before. Materials A A B A
    // give 1 + 0 + 1 + 1 = 3, so a material that comes back later is counted again.
    for (size_t i = 1; i < draws.size(); ++i) runs += draws[i].materialId != draws[i - 1].materialId;
    return runs;
}

using RendererTest = test::RenderTest;
using test::MakeSkinnedRig;
using test::PoseRig;

TEST_F(RendererTest, OpaqueDrawsAreGroupedByMaterial) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -20});
    MaterialPtr mats[3] = {Unlit({1, 0, 0}), Unlit({0, 1, 0}), Unlit({0, 0, 1})};
    // Lays the cubes on a grid of 6 by 5 and deals the materials in turn: i = 13 goes to x = -2, y
    // = 0 with material 1. Neighbours in creation order never share a material, so only sorting
    // can bring the runs down to 3.
    for (int i = 0; i < 30; ++i)
        MakeMesh(PrimitiveType::Cube, {float(i % 6) - 3, float(i / 6) - 2, 0}, mats[i % 3]);
    Frames(1);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 30u);
    // Each material's draws are contiguous, so each material is bound once.
    EXPECT_EQ(MaterialRuns(draws), 3);
    EXPECT_EQ(renderer->LastFrameStats().materialChanges, 3);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 30);
}

TEST_F(RendererTest, ManyMaterialsInterleavedStillBindEachOnce) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -40});
    // More materials than the renderer deals into groups of their own: the plain sort takes over.
    std::vector<MaterialPtr> mats;
    for (int m = 0; m < 40; ++m) mats.push_back(Unlit({float(m) / 40, 0, 1}));
    // 7 and 40 have no common factor, so (i * 7) % 40 visits all 40 materials before it repeats: i
    // = 0, 1, 6 give 0, 7, 2. Each material lands on objects i and i + 40, which are far apart in
    // creation order and, both being odd or both even, use the same mesh.
    for (int i = 0; i < 80; ++i)
        MakeMesh(i % 2 ? PrimitiveType::Cube : PrimitiveType::Sphere,
                 {float(i % 10) - 5, float(i / 10) - 4, 0}, mats[static_cast<size_t>((i * 7) % 40)]);
    Frames(1);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 80u);
    EXPECT_EQ(MaterialRuns(draws), 40);
    EXPECT_EQ(renderer->LastFrameStats().materialChanges, 40);
}

TEST_F(RendererTest, TransparentDrawsGoBackToFrontAfterOpaque) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, 0});
    auto glass = Unlit({1, 1, 1, 0.5f});
    glass->blend = BlendMode::Alpha;
    // The camera stands at the origin and looks along +z, so z is the distance. Creation order 2,
    // 8, 5 is neither ascending nor descending, so neither it nor its reverse can pass for the
    // expected 8, 5, 2.
    for (float z : {2.0f, 8.0f, 5.0f}) MakeMesh(PrimitiveType::Quad, {0, 0, z}, glass);
    MakeMesh(PrimitiveType::Cube, {0, 0, 20}, Unlit({1, 0, 0}));
    Frames(1);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(DrawPosition(draws[0]).z, 20) << "opaque first";
    EXPECT_EQ(DrawPosition(draws[1]).z, 8);
    EXPECT_EQ(DrawPosition(draws[2]).z, 5);
    EXPECT_EQ(DrawPosition(draws[3]).z, 2);
    // With no depth written, one glass quad cannot stop another from being blended over the same
    // pixels. The depth test itself stays on, since MeshDraws keeps no draw without it.
    EXPECT_FALSE(draws[1].state.depthWrite);
    EXPECT_EQ(draws[1].state.blend, BlendMode::Alpha);
}

// Draws exactly what it is given, each tagged by its instance colour's red channel.
class ScriptedDraws final : public RenderComponent {
  public:
    // One draw to hand over. The material is a raw pointer, so whoever fills the list must keep an
    // owning MaterialPtr alive until the frame has been drawn; the test's local variables do that.
    struct Entry {
        MeshPtr mesh;  // null: a transient quad
        const Material* material = nullptr;
        Vec3 position{0};
        int sortingOrder = 0;
    };
    std::vector<Entry> entries;
    // Hands the entries over in list order, each with its index as the red channel. Small whole
    // numbers are exact as floats, so the test can cast red back to the index. Inserting or moving
    // an entry therefore renumbers every later tag in the expected result.
    void Collect(RenderCollector& c) override {
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            Color tag(static_cast<float>(i), 0, 0, 1);
            Mat4 model = TRS(e.position, Quat(1, 0, 0, 0), Vec3(1));
            if (e.mesh) {
                c.AddMesh(e.mesh, -1, e.material, model, tag, false, e.sortingOrder);
                continue;
            }
            GpuVertex v[4];
            const Vec3 corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
            for (int k = 0; k < 4; ++k) v[k].position = corners[k];
            // Two triangles that share the diagonal from corner 0 to corner 2.
            const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
            c.AddTransient(v, idx, e.material, model, tag, e.sortingOrder);
        }
    }
};

TEST_F(RendererTest, MixedDrawsGoInQueueStateAndDepthOrder) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    // The order of creation matters: the expected result puts the draws of first ahead of those of
    // second, although an entry using second is collected before them.
    MaterialPtr first = Unlit({1, 0, 0}), second = Unlit({0, 1, 0});
    MaterialPtr litMat = Material::Create(Shader::Find("standard"));
    MaterialPtr background = Unlit({0, 0, 1});
    // Created after the other opaque materials and collected late, so only its lower queue number
    // can bring it to the front.
    background->renderQueue = 1000;
    MaterialPtr glass = Unlit({1, 1, 1, 0.5f});
    glass->blend = BlendMode::Alpha;
    MeshPtr cube = SharedPrimitive(PrimitiveType::Cube), sphere = SharedPrimitive(PrimitiveType::Sphere);
    auto& scripted = GameObject::Create("Scripted").AddComponent<ScriptedDraws>();
    // Collection order is the tag; meshes get their handles in the order they are first drawn.
    scripted.entries = {
        {cube, second.get(), {0, 0, 1}},       // 0
        {cube, first.get(), {0, 0, 2}},        // 1
        {nullptr, glass.get(), {0, 0, 3}, 1},  // 2: later sorting order, drawn last although nearest
        {cube, glass.get(), {0, 0, 9}},        // 3: farthest transparent
        {sphere, glass.get(), {0, 0, 4}},      // 4
        {sphere, first.get(), {0, 0, 5}},      // 5: same material as 1, other mesh
        {nullptr, glass.get(), {0, 0, 4}},     // 6: as far as 4: collection order
        {cube, first.get(), {0, 0, 6}},        // 7: same material and mesh as 1
        {cube, background.get(), {0, 0, 7}},   // 8: earlier queue
        {nullptr, glass.get(), {0, 0, 6}},     // 9: between 3 and 4
        {cube, litMat.get(), {0, 0, 8}},       // 10
    };
    // Skinned draws take another program: after the plain draws of their shader.
    MakeSkinnedRig(2, second);
    Frames(1);
    std::vector<int> tags;
    // Filters by hand because MeshDraws would drop the transient quads. The skinned rig is not
    // part of the script and has no tag of its own, so it is recorded as -1.
    for (auto& d : dev.Draws())
        if (d.state.depthTest && d.indexCount > 0)
            tags.push_back(d.boneCount > 0 ? -1 : static_cast<int>(d.object.instanceColor.r));
    // Opaque by shader (ids of first use: unlit before standard), material, mesh, then collection order.
    const bool unlitFirst = Shader::Find("unlit")->Id() < Shader::Find("standard")->Id();
    // Then transparent by sorting order and back to front.
    const std::vector<int> expected = unlitFirst ? std::vector<int>{8, 1, 7, 5, 0, -1, 10, 3, 9, 4, 6, 2}
                                                 : std::vector<int>{8, 10, 1, 7, 5, 0, -1, 3, 9, 4, 6, 2};
    // With unlit first: 8 has the lowest queue, then come 1 and 7 (first, cube), 5 (first,
    // sphere), 0 (second), the rig and 10 (standard). Of the glass, 3 lies at z = 9 and 9 at z =
    // 6, 4 and 6 tie at z = 4 and keep their collection order, and 2 ends the list through its
    // sorting order of 1. Ids depend on which shader was used first, hence the two lists.
    EXPECT_EQ(tags, expected);
}

TEST_F(RendererTest, CullsWhatTheCameraCannotSee) {
    auto& dev = UseRecording();
    Camera& cam = MakeCamera({0, 0, 0});
    MakeMesh(PrimitiveType::Cube, {0, 0, 5}, Unlit({1, 0, 0}), "Ahead");
    MakeMesh(PrimitiveType::Cube, {0, 0, -5}, Unlit({1, 0, 0}), "Behind");
    MakeMesh(PrimitiveType::Cube, {0, 0, 5000}, Unlit({1, 0, 0}), "PastFar");
    auto& hidden = MakeMesh(PrimitiveType::Cube, {1, 0, 5}, Unlit({1, 0, 0}), "OtherLayer");
    hidden.GetGameObject().SetLayer(5);
    // Sets every bit but bit 5, so layer 5 is the one layer this camera leaves out.
    cam.m_cullingMask = LayerMask(~(1u << 5));
    Frames(1);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(DrawPosition(draws[0]), Vec3(0, 0, 5));
    // Three of the four cubes are missing from the draws, but only the one behind and the one too
    // far away count as culled. The cube on the masked layer is left out without being counted.
    EXPECT_EQ(renderer->LastFrameStats().culledRenderers, 2);
}

TEST_F(RendererTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto& a = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 0, 0}));
    auto& b = MakeMesh(PrimitiveType::Sphere, {2, 0, 0}, Unlit({1, 0, 0}));
    // The two cases go through different switches, the component's own flag here and the active
    // state of the whole object below. Both must hide the mesh and both must be reversible.
    a.SetEnabled(false);
    b.GetGameObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(MeshDraws(dev).empty());
    a.SetEnabled(true);
    b.GetGameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(MeshDraws(dev).size(), 2u);
    Destroy(a.GetGameObject());
    // Only the second frame is looked at, so the test does not demand that the cube is gone from
    // the first frame after Destroy.
    Frames(2);
    EXPECT_EQ(MeshDraws(dev).size(), 1u);
}

TEST_F(RendererTest, MaterialInstanceChangesOneRendererOnly) {
    UseRecording();
    auto shared = Unlit({1, 1, 1});
    auto& a = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, shared);
    auto& b = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, shared);
    // From here on a owns a material of its own while b still points at the shared one. No camera
    // or frame is needed, since only the state of the components and materials is compared.
    MaterialPtr mine = a.MaterialInstance();
    mine->color = {1, 0, 0};
    // Were a new copy made on each call, edits such as the red above would be lost the next time
    // someone asked.
    EXPECT_EQ(a.MaterialInstance(), mine) << "kept after the first call";
    EXPECT_EQ(b.GetMaterial(), shared);
    EXPECT_EQ(shared->color, Color(1, 1, 1));
    EXPECT_NE(mine->Id(), shared->Id());
}

TEST_F(RendererTest, InstanceColourReachesTheDrawWithoutANewMaterial) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto shared = Unlit({1, 1, 1});
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, shared).SetColor({0, 1, 0});
    MakeMesh(PrimitiveType::Cube, {1, 0, 0}, shared);
    Frames(1);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].materialId, draws[1].materialId);
    EXPECT_EQ(renderer->LastFrameStats().materialChanges, 1);
    // Both draws use the same material and mesh, and the test does not fix which comes first, so
    // either may carry the green.
    bool green =
        draws[0].object.instanceColor == Color(0, 1, 0) || draws[1].object.instanceColor == Color(0, 1, 0);
    EXPECT_TRUE(green);
}

TEST_F(RendererTest, MeshesUploadAgainOnlyWhenChanged) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto mesh = std::make_shared<Mesh>(CreateCubeMesh());
    mesh->MarkChanged();
    auto& r = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 1, 1}));
    r.m_mesh = mesh;
    Frames(1);
    // Taken after the first frame, which uploads the mesh, so the checks below measure only what
    // later frames add.
    int uploads = dev.MeshUploads();
    Frames(3);
    EXPECT_EQ(dev.MeshUploads() - uploads, 0) << "same version, no upload (only transient data)";
    // Uploads go by the mesh's version and not by its contents, so an edit of the positions has to
    // be followed by MarkChanged to reach the device.
    mesh->positions[0] += Vec3(0.1f);
    mesh->MarkChanged();
    Frames(1);
    EXPECT_EQ(dev.MeshUploads() - uploads, 1);
}

TEST_F(RendererTest, InvalidMeshIsSkippedWithALogLine) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "broken";
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three vertices allow the indices 0 to 2, so the 7 makes the mesh invalid. The log must name
    // the mesh, which is why it was given a name of its own.
    mesh->subMeshes = {SubMesh{{0, 1, 7}}};
    mesh->MarkChanged();
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 1, 1})).m_mesh = mesh;
    LogCapture log;
    Frames(1);
    EXPECT_TRUE(MeshDraws(dev).empty());
    EXPECT_TRUE(log.Contains("broken"));
}

TEST_F(RendererTest, OverlaysDrawAfterCamerasInOrder) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 1, 1}));
    DrawList2D back, front;
    back.AddRect({0, 0, 10, 10}, Color::White());
    front.AddRect({0, 0, 10, 10}, Color::White());
    front.AddRect({20, 0, 10, 10}, Color::White());
    // Submitted against the drawing order, 5 before -1, so only sorting by that number gives the
    // expected result. Each rect takes 6 indices, which tells the lists apart below: 6 for the
    // single rect, 12 for the pair.
    renderer->SubmitOverlay(std::move(front), 5);
    renderer->SubmitOverlay(std::move(back), -1);
    Frames(1);
    // This refers to the device's own list, which changes with the next frame, so the checks
    // through it have to come before the second Frames call.
    auto& draws = dev.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_TRUE(draws[0].state.depthTest) << "the cube";
    EXPECT_EQ(draws[1].indexCount, 6u) << "order -1 first";
    EXPECT_EQ(draws[2].indexCount, 12u) << "two rects, one command";
    Frames(1);
    EXPECT_EQ(dev.Draws().size(), 1u) << "overlays last one frame";
}

TEST_F(RendererTest, SkyDrawsAfterOpaqueAndBeforeTransparent) {
    auto& dev = UseRecording();
    Camera& cam = MakeCamera({0, 0, 0});
    // MakeCamera sets a solid colour, so the sky has to be switched on here. The skybox material
    // set next is shared state outside the camera; the fixture's constructor resets it for each
    // test.
    cam.m_clearFlags = CameraClearFlags::Skybox;
    RenderSettings::Environment().skybox = Material::Create(Shader::Find("sky"));
    auto glass = Unlit({1, 1, 1, 0.5f});
    glass->blend = BlendMode::Alpha;
    MakeMesh(PrimitiveType::Quad, {0, 0, 2}, glass);
    MakeMesh(PrimitiveType::Cube, {0, 0, 10}, Unlit({1, 0, 0}));
    Frames(1);
    std::vector<std::string> order;
    // The sky is drawn without an uploaded mesh, and the suffix makes that part of the expected
    // order.
    for (auto& d : dev.Draws()) order.push_back(dev.ShaderName(d.shader) + (d.mesh ? "" : " transient"));
    // "unlit" is the standard shader's text, so it draws with the standard program.
    ASSERT_EQ(order, (std::vector<std::string>{"standard", "sky transient", "standard"}));
    const auto& sky = dev.Draws()[1];
    // Depth-tested at the far plane: it fills only what the opaque draws left uncovered.
    EXPECT_TRUE(sky.state.depthTest);
    // Leaving depth unwritten keeps the depths of the opaque draws in place for the transparent
    // draws that follow.
    EXPECT_FALSE(sky.state.depthWrite);
    EXPECT_EQ(dev.Draws()[2].state.blend, BlendMode::Alpha);
}

TEST_F(RendererTest, OnlyCutoutMaterialsOfTheBuiltInShaderTakeTheAlphaTestedVariant) {
    struct Case {
        const char* shader;
        BlendMode blend;
        const char* drawnWith;
    };
    // The blend mode decides on the variant, not the shader's name: both Cutout rows expect the
    // same program although they start from different shaders.
    const Case cases[] = {
        {"standard", BlendMode::Opaque, "standard"},
        {"standard", BlendMode::Cutout, "standard-cutout"},
        {"unlit", BlendMode::Cutout, "standard-cutout"},
        {"unlit", BlendMode::Alpha, "standard"},  // the same text, so the same program
    };
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto& mr = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, nullptr);
    // One renderer serves all cases. A frame runs after each change of material, so the draws read
    // back belong to the current case alone.
    for (const Case& c : cases) {
        auto m = Material::Create(Shader::Find(c.shader));
        m->blend = c.blend;
        mr.m_materials = {m};
        Frames(1);
        auto draws = MeshDraws(dev);
        ASSERT_EQ(draws.size(), 1u) << c.shader;
        EXPECT_EQ(dev.ShaderName(draws[0].shader), c.drawnWith) << c.shader << " " << int(c.blend);
    }
}

TEST_F(RendererTest, BuiltInShadersAreCompiledBeforeTheFirstFrame) {
    auto& dev = UseRecording();
    // No frame has run yet, so this counts what adding the module compiled by itself.
    const size_t compiled = dev.ShadersCreated().size();
    // One program per distinct text: "unlit" shares "standard"'s, "blit" shares "ui"'s.
    std::vector<std::string> created = dev.ShadersCreated();
    // Sorted because only the set of programs matters here and not the order in which they were
    // created.
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created,
              (std::vector<std::string>{"shadow", "shadow-skinned", "sky", "standard", "standard-cutout",
                                        "standard-cutout-skinned", "standard-skinned", "ui"}));
    // The scene built from here on calls for the sky, the plain and the cutout program, a shadow
    // pass and an overlay. A program missing from the start would raise the count during the two
    // frames. No skinned mesh is drawn, so the skinned variants are covered only by the list
    // above.
    MakeCamera({0, 0, -10}).m_clearFlags = CameraClearFlags::Skybox;
    RenderSettings::Environment().skybox = Material::Create(Shader::Find("sky"));
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Material::Create());
    auto cutout = Unlit({1, 1, 1});
    cutout->blend = BlendMode::Cutout;
    MakeMesh(PrimitiveType::Sphere, {2, 0, 0}, cutout);
    Light& light = GameObject::Create("Sun").AddComponent<Light>();
    light.m_shadows = LightShadows::Soft;
    DrawList2D overlay;
    overlay.AddRect({0, 0, 10, 10}, Color::White());
    renderer->SubmitOverlay(std::move(overlay));
    Frames(2);
    EXPECT_EQ(dev.ShadersCreated().size(), compiled) << "no compile waits for a first draw";
}

TEST_F(RendererTest, EveryFrameWithoutAWindowEndsWithAFlush) {
    // Nothing else hands an offscreen frame to the driver; without it queued work piles up frame after frame.
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    Frames(3);
    // The total is exact, so neither the set-up of the module nor a second flush within a frame
    // may add to it.
    EXPECT_EQ(dev.Flushes(), 3);
}

TEST_F(RendererTest, RenderListsBelongToTheirSceneAndGoWithIt) {
    auto& dev = UseRecording();
    // The builder creates nothing, so whatever is drawn after the load must come from the
    // persistent scene.
    runtime.Scenes().RegisterSceneBuilder("next", [](Scene&) {});
    Camera& cam = MakeCamera({0, 0, -10});
    runtime.Scenes().DontDestroyOnLoad(cam.GetGameObject());
    MeshRenderer& kept = MakeMesh(PrimitiveType::Cube, {-1, 0, 0}, Unlit({1, 0, 0}), "Kept");
    MakeMesh(PrimitiveType::Cube, {1, 0, 0}, Unlit({0, 1, 0}), "Left behind");
    Light& light = GameObject::Create("Sun").AddComponent<Light>();
    // Without shadows no extra pass draws the cubes again, so MeshDraws shows each visible cube
    // once.
    light.m_shadows = LightShadows::None;
    Frames(1);
    // Refers to the scene that the load below replaces, so it must not be used after that point.
    Scene& first = runtime.ActiveScene();
    ASSERT_NE(RenderScene::Of(&first), nullptr);
    EXPECT_EQ(RenderScene::Of(&first)->Renderers().size(), 2u);
    EXPECT_EQ(RenderScene::Of(&first)->Lights(), std::vector<Light*>{&light});
    EXPECT_EQ(Light::Main(), &light);
    EXPECT_EQ(Camera::Main(), &cam);

    // Moved before the scene changes: it stays listed where it was until that scene unloads, then moves.
    runtime.Scenes().DontDestroyOnLoad(kept.GetGameObject());
    Frames(1);
    EXPECT_EQ(MeshDraws(dev).size(), 2u);
    ASSERT_TRUE(runtime.Scenes().LoadScene("next"));
    // The load takes effect at the end of the first frame, so it is the second one that shows the
    // new scene.
    Frames(2);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 1u) << "only the moved cube is left";
    EXPECT_EQ(DrawPosition(draws[0]).x, -1);
    EXPECT_EQ(RenderScene::Of(&runtime.Scenes().PersistentScene())->Renderers(),
              std::vector<RenderComponent*>{&kept});
    EXPECT_TRUE(RenderScene::Of(&runtime.ActiveScene())->Renderers().empty());
    EXPECT_EQ(RenderScene::Of(&runtime.Scenes().PersistentScene())->Cameras(), std::vector<Camera*>{&cam});
    EXPECT_EQ(Light::Main(), nullptr) << "the light went with its scene";
    EXPECT_EQ(Camera::Main(), &cam);

    // Disabling takes the renderer off its scene's list altogether, so code that walks Renderers()
    // does not meet disabled ones.
    kept.SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(MeshDraws(dev).empty());
    EXPECT_TRUE(RenderScene::Of(&runtime.Scenes().PersistentScene())->Renderers().empty());
}

TEST_F(RendererTest, AnActivatedSceneIsUploadedBeforeItsFirstFrameCulledObjectsToo) {
    auto& dev = UseRecording();
    runtime.Scenes().RegisterSceneBuilder("level", [&](Scene& scene) {
        auto& camGo = GameObject::Create("Camera", &scene);
        camGo.AddComponent<Camera>();
        auto& behind = GameObject::Create("Behind the camera", &scene);
        // Behind a camera at the origin that looks along +z, so the torus is never drawn. An
        // upload that waited for the first draw would never happen, and the count below would stay
        // where it was.
        behind.GetTransform().SetPosition({0, 0, -20});
        auto& mr = behind.AddComponent<MeshRenderer>();
        mr.m_mesh = SharedPrimitive(PrimitiveType::Torus);
        mr.m_materials = {Unlit({1, 1, 1})};
    });
    Frames(1);
    const int uploads = dev.MeshUploads();
    ASSERT_TRUE(runtime.Scenes().LoadScene("level"));
    Frames(1);  // the scene becomes active at the end of this frame
    EXPECT_EQ(dev.MeshUploads(), uploads + 1) << "uploaded while the scene was activated";
    Frames(1);
    // Confirms that the torus really was culled in this frame, so the upload counted above cannot
    // have come from drawing it.
    EXPECT_EQ(renderer->LastFrameStats().culledRenderers, 1);
    EXPECT_EQ(dev.MeshUploads(), uploads + 1) << "its first frame has nothing left to upload";
}

TEST_F(RendererTest, ScreenshotWithoutAGpuFails) {
    UseRecording();
    Frames(1);
    LogCapture log;
    EXPECT_FALSE(renderer->SaveScreenshot(testing::TempDir() + "/none.png"));
    EXPECT_TRUE(log.Contains("no GPU"));
    // A refused screenshot must not leave a file behind that could pass for a result.
    EXPECT_FALSE(std::filesystem::exists(testing::TempDir() + "/none.png"));
}

TEST_F(RendererTest, ManualRenderOfADisabledCameraRunsItsPostRenderHook) {
    auto& dev = UseRecording();
    Camera& cam = MakeCamera({0, 0, -10});
    cam.SetEnabled(false);
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 1, 1}));
    int posts = 0;
    auto c = cam.onPostRender.Connect([&](Camera&) { ++posts; });
    // An ordinary frame passes over the disabled camera, so neither its hook nor its draws appear.
    Frames(1);
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(MeshDraws(dev).empty());
    // Renders at once and without a Step, so the hook count and the draws can be read straight
    // afterwards.
    cam.Render();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(MeshDraws(dev).size(), 1u);
}

// A run nobody watches skips the world but keeps what game code waits on: post-render hooks and overlays.
TEST_F(RendererTest, WithoutCameraDrawsTheWorldIsSkippedButHooksAndOverlaysRemain) {
    RenderOptions o;
    o.backend = RenderBackend::Null;
    o.drawCameras = false;
    auto r = CreateRenderModule(o);
    renderer = r.get();
    // Taken before the module is moved into the runtime, which owns it from then on. The cast is
    // unchecked and relies on the Null back end using a RecordingDevice; with another device type,
    // reading the draws would be undefined behaviour.
    auto& dev = static_cast<RecordingDevice&>(r->Device());
    runtime.AddModule(std::move(r));
    Camera& cam = MakeCamera({0, 0, -10});
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, Unlit({1, 1, 1}));
    int posts = 0;
    auto c = cam.onPostRender.Connect([&](Camera&) { ++posts; });
    DrawList2D ui;
    ui.AddRect({0, 0, 10, 10}, Color::White());
    renderer->SubmitOverlay(std::move(ui));
    Frames(1);
    // The hook runs although the camera drew nothing, so game code that waits for it still goes
    // on.
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(MeshDraws(dev).empty());
    ASSERT_EQ(dev.Draws().size(), 1u) << "the overlay";
    EXPECT_EQ(dev.Draws()[0].indexCount, 6u);
}

TEST_F(RendererTest, OneMaterialPerSubMeshAndTheLastRepeats) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto mesh = std::make_shared<Mesh>(CreateCubeMesh());
    // A copy, because the sub-mesh list it comes from is replaced next. Its 36 indices are cut at
    // 12 and 24, on triangle boundaries.
    std::vector<uint32_t> all = mesh->subMeshes[0].indices;
    // Split the 12 triangles into three sub-meshes of 4.
    mesh->subMeshes = {SubMesh{{all.begin(), all.begin() + 12}},
                       SubMesh{{all.begin() + 12, all.begin() + 24}}, SubMesh{{all.begin() + 24, all.end()}}};
    mesh->MarkChanged();
    auto a = Unlit({1, 0, 0}), b = Unlit({0, 1, 0});
    auto& r = MakeMesh(PrimitiveType::Cube, {0, 0, 0}, a);
    r.m_mesh = mesh;
    // Two materials for three sub-meshes: the first takes a, the second takes b, and the third has
    // no entry and takes b again, which gives the 2 counted below.
    r.m_materials = {a, b};
    Frames(1);
    auto draws = MeshDraws(dev);
    ASSERT_EQ(draws.size(), 3u);
    int withB = 0;
    for (auto& d : draws) {
        EXPECT_EQ(d.indexCount, 12u);
        withB += d.materialId == b->Id();
    }
    EXPECT_EQ(withB, 2) << "sub-meshes past the material list use the last material";
}

TEST_F(RendererTest, SkinnedMeshFollowsItsBones) {
    UseRecording();
    // Two vertices bound to bone 0, one to bone 1: moving bone 1 moves only that vertex.
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->subMeshes = {SubMesh{{0, 2, 1}}};
    mesh->MarkChanged();
    auto& go = GameObject::Create("Skinned");
    auto& boneA = GameObject::Create("A");
    auto& boneB = GameObject::Create("B");
    auto& skin = go.AddComponent<SkinnedMeshRenderer>();
    skin.m_mesh = mesh;
    skin.m_materials = {Unlit({1, 1, 1})};
    skin.m_bones = {Ref<GameObject>(boneA), Ref<GameObject>(boneB)};
    // Identity bind poses mean that both bones were bound at the origin, so a bone's own transform
    // is exactly how far it moves its vertices.
    skin.m_bindPoses = {Mat4(1), Mat4(1)};
    skin.m_boneWeights = {{Vec4(1, 0, 0, 0), {0, 0, 0, 0}},
                          {Vec4(1, 0, 0, 0), {0, 0, 0, 0}},
                          {Vec4(0.5f, 0.5f, 0, 0), {0, 1, 0, 0}}};
    // Vertex 2 hangs half on each bone: 0.5 * (0, 1, 0) from A plus 0.5 * (0, 3, 0) from the
    // lifted B gives (0, 2, 0). The other two follow A alone and stay put.
    boneB.GetTransform().SetPosition({0, 2, 0});
    Mesh posed;
    skin.BakeMesh(posed);
    EXPECT_EQ(posed.positions[0], Vec3(0, 0, 0));
    EXPECT_EQ(posed.positions[1], Vec3(1, 0, 0));
    EXPECT_EQ(posed.positions[2], Vec3(0, 2, 0)) << "half of bone B's 2 m lift";
    Destroy(boneB);
    Frames(1);
    skin.BakeMesh(posed);
    // B's half now counts as unmoved: 0.5 * (0, 1, 0) + 0.5 * (0, 1, 0) = (0, 1, 0). Dropping that
    // half instead would pull the vertex down to y = 0.5.
    EXPECT_EQ(posed.positions[2], Vec3(0, 1, 0)) << "a destroyed bone falls back to the bind pose";
}

TEST_F(RendererTest, GpuSkinningPosesWhatTheCpuBakeDoesAndTheMeshUploadsOnce) {
    auto& dev = UseRecording();
    MakeCamera({0, 1, -10});
    auto& sun = GameObject::Create("Sun");
    sun.GetTransform().SetRotation(Euler(60, 0, 0));
    // The shadow adds a second pass, so the skinned shadow program is tested along with the lit
    // one.
    sun.AddComponent<Light>().m_shadows = LightShadows::Hard;
    SkinnedMeshRenderer& skin = MakeSkinnedRig(3, Material::Create());
    Frames(1);
    // The first frame uploads the mesh and its weights. Both counts must then hold through all the
    // poses, since a new pose changes only the palette.
    const int meshUploads = dev.MeshUploads(), skinUploads = dev.SkinUploads();
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        PoseRig(skin, static_cast<float>(frame));
        if (frame == 3) {
            Destroy(*skin.m_bones[2].Get());  // its vertices fall back to the bind pose
            Frames(1);
        }
        Frames(1);
        auto draws = test::SkinnedDraws(dev);
        ASSERT_EQ(draws.size(), 2u) << "the shadow pass and the lit pass";
        EXPECT_EQ(dev.ShaderName(draws[0].shader), "shadow-skinned");
        EXPECT_EQ(dev.ShaderName(draws[1].shader), "standard-skinned");
        for (const auto& d : draws) {
            // The palette keeps its size even after bone 2 is destroyed, so the bone indices
            // stored with the vertices stay valid.
            EXPECT_EQ(dev.BonePalette(d).size(), 3u);
            // The rig has vertices with a bone index past the end, with weights that do not sum to
            // 1 and with no weight at all, so both ways of skinning must treat these cases alike
            // and not just the ordinary ones.
            test::ExpectGpuPoseIsTheBake(dev, d, skin, 1e-5f);
        }
    }
    EXPECT_EQ(dev.MeshUploads(), meshUploads) << "the bind pose stays on the GPU";
    EXPECT_EQ(dev.SkinUploads(), skinUploads);
}

TEST_F(RendererTest, RigsTheGpuCannotPoseArePosedOnTheCpuAndSaySo) {
    struct Case {
        const char* what;
        int bones;
        ShaderPtr shader;
        const char* logged;
    };
    // Each row breaks a different condition for skinning on the GPU: one bone above the limit, or
    // a shader that has no skinned variant.
    const Case cases[] = {
        {"too many bones", kMaxSkinBones + 1, Shader::Find("standard"), "more than the 48"},
        {"a custom shader", 3, Shader::FromSource("custom", "#ifdef VERTEX\n#endif\n"),
         "without a skinned shader"},
    };
    auto& dev = UseRecording();
    MakeCamera({0, 1, -10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        SkinnedMeshRenderer& skin = MakeSkinnedRig(c.bones, Material::Create(c.shader));
        // Lets the first upload and the log message happen before the count is taken, so the one
        // upload expected below comes from the new pose.
        Frames(2);
        const int uploads = dev.MeshUploads();
        PoseRig(skin, 1);
        Frames(1);
        EXPECT_EQ(dev.MeshUploads(), uploads + 1) << "posed on the CPU and uploaded again";
        EXPECT_TRUE(test::SkinnedDraws(dev).empty());
        ASSERT_EQ(MeshDraws(dev).size(), 1u);
        EXPECT_EQ(log.Count(c.logged), 1) << "said once, not every frame";
        // The rig has to be gone before the next case, or its draw would be counted there as well.
        // The frame after it lets the removal take effect.
        Destroy(skin.GetGameObject());
        Frames(1);
    }
}

TEST_F(RendererTest, SkinnedMeshIsCulledWhereItsBonesPutItNotWhereItsObjectStands) {
    auto& dev = UseRecording();
    MakeCamera({0, 1, -10});
    SkinnedMeshRenderer& skin = MakeSkinnedRig(3, Material::Create());
    PoseRig(skin, 1);
    Frames(1);
    EXPECT_EQ(renderer->LastFrameStats().culledRenderers, 0);
    ASSERT_EQ(test::SkinnedDraws(dev).size(), 1u) << "in view";
    // Every posed vertex lies inside the bounds.
    Mesh posed;
    skin.BakeMesh(posed);
    const Bounds world = skin.WorldBounds();
    // BakeMesh gives positions in the renderer's own space while the bounds are in world space, so
    // each vertex is transformed before the comparison. The margin of 1e-4 allows for rounding.
    const Mat4 toWorld = skin.GetTransform().LocalToWorldMatrix();
    for (const Vec3& p : posed.positions) {
        Vec3 w(toWorld * Vec4(p, 1.0f));
        ASSERT_TRUE(glm::all(glm::greaterThanEqual(w, world.Min() - 1e-4f)) &&
                    glm::all(glm::lessThanEqual(w, world.Max() + 1e-4f)))
            << w.x << " " << w.y << " " << w.z;
    }
    // The bones walk off to the side with every vertex (none left in the bind pose): the object stays in
    // view, the character does not.
    for (size_t v = 0; v < skin.m_boneWeights.size(); ++v)
        skin.m_boneWeights[v] = {Vec4(0.5f, 0.5f, 0, 0), {static_cast<int>(v % 3), 2, 0, 0}};
    // The weights were edited in place, which the renderer has to be told about.
    skin.BoneWeightsChanged();
    // These are world positions: x = 60 is far to the side of a camera at x = 0, while the object
    // stays at (1, 0, 2). Bounds taken from the object's position would still count as visible.
    for (auto& bone : skin.m_bones) bone->GetTransform().SetPosition({60, 0, 2});
    Frames(1);
    EXPECT_EQ(renderer->LastFrameStats().culledRenderers, 1);
    EXPECT_TRUE(test::SkinnedDraws(dev).empty());
    // The object leaves the view and the bones come back into it.
    skin.GetTransform().SetPosition({0, 0, -40});
    // Must come after the object is moved: the bones are its children and went along to z = -40,
    // behind the camera. Setting their world positions brings them back into view; in the opposite
    // order they would be carried off again.
    for (auto& bone : skin.m_bones) bone->GetTransform().SetPosition({0, 1, 2});
    Frames(1);
    EXPECT_EQ(renderer->LastFrameStats().culledRenderers, 0);
    EXPECT_EQ(test::SkinnedDraws(dev).size(), 1u);
}

TEST_F(RendererTest, ChangedBoneWeightsAndNewVerticesReachTheGpu) {
    auto& dev = UseRecording();
    MakeCamera({0, 1, -10});
    SkinnedMeshRenderer& skin = MakeSkinnedRig(3, Material::Create());
    Frames(1);
    int uploads = dev.SkinUploads();
    // Puts every vertex fully on bone 2. Assigning a whole new list is noticed without a call to
    // BoneWeightsChanged, unlike the edit in place further down.
    skin.m_boneWeights = std::vector<BoneWeight>(skin.m_boneWeights.size(), {Vec4(1, 0, 0, 0), {2, 0, 0, 0}});
    Frames(1);
    // The expected count rises by one with each change, so every step must cause exactly one
    // upload and none may be batched or repeated.
    EXPECT_EQ(dev.SkinUploads(), ++uploads) << "a new weight list";
    skin.m_boneWeights[0].indices.x = 1;
    skin.BoneWeightsChanged();
    Frames(1);
    EXPECT_EQ(dev.SkinUploads(), ++uploads) << "edited in place and said so";
    skin.GetMesh()->MarkChanged();
    Frames(1);
    EXPECT_EQ(dev.SkinUploads(), ++uploads) << "new vertices take the weights again";
    Frames(2);
    EXPECT_EQ(dev.SkinUploads(), uploads) << "nothing changed";
}

TEST(DrawList2DTest, MergesAndSplitsCommandsAndClips) {
    DrawList2D list;
    auto tex = Texture::FromImage(Image(2, 2));
    list.AddRect({0, 0, 1, 1}, Color::White());
    list.AddRect({1, 0, 1, 1}, Color::White());
    // The two rects before share a state and merge into one command of 12 indices. The texture
    // starts a second command here, and the clip below starts a third.
    list.AddRect({2, 0, 1, 1}, Color::White(), tex);
    list.PushClipRect({0, 0, 50, 50});
    list.PushClipRect({25, 25, 100, 100});
    list.AddRect({30, 30, 5, 5}, Color::White(), tex);
    ASSERT_EQ(list.Commands().size(), 3u);
    EXPECT_EQ(list.Commands()[0].indexCount, 12u);
    // The outer clip covers 0 to 50 and the inner one 25 to 125 on both axes. They overlap from 25
    // to 50, which as position and size is {25, 25, 25, 25}.
    EXPECT_EQ(list.Commands()[2].clipRect, (Rect{25, 25, 25, 25})) << "nested clips intersect";
    list.PopClipRect();
    list.PushClipRect({100, 100, 10, 10});  // outside the outer clip: nothing can show
    list.AddRect({100, 100, 5, 5}, Color::White());
    EXPECT_EQ(list.Commands().size(), 3u);
    list.PopClipRect();
    list.PopClipRect();
    list.PopClipRect();  // one pop too many is harmless
    const Vertex2D verts[3] = {};
    // Three vertices allow the indices 0 to 2, so the 9 spoils the list, and the valid 0 and 1 are
    // not added either.
    const uint32_t bad[3] = {0, 1, 9};
    list.AddTriangles(verts, bad, nullptr);
    // Four rects of 6 indices each make 24. The rect that was clipped away entirely and the
    // refused triangle add nothing.
    EXPECT_EQ(list.Indices().size(), 24u) << "out-of-range indices are refused";
}

}  // namespace

namespace {

TEST(RecordingDeviceTest, StaleAndDoubleFreedHandlesAreRefused) {
    RecordingDevice dev;
    MeshHandle a = dev.CreateMesh();
    dev.DestroyMesh(a);
    dev.DestroyMesh(a);
    EXPECT_EQ(dev.LiveMeshes(), 0) << "a second destroy changes nothing";
    MeshHandle b = dev.CreateMesh();
    EXPECT_EQ(b.index, a.index) << "the slot is reused";
    // The index is the same but the handles differ, so a handle carries more than its index. That
    // is how the destroy below can tell the old owner of the slot from the new one.
    EXPECT_NE(b, a);
    dev.DestroyMesh(a);
    EXPECT_EQ(dev.LiveMeshes(), 1) << "a stale handle does not free its slot's new owner";

    TextureHandle t = dev.CreateTexture({}, nullptr);
    dev.DestroyTexture(t);
    // Textures follow the same rule: the live count must end at 0 and not drop below it.
    dev.DestroyTexture(t);
    EXPECT_EQ(dev.LiveTextures(), 0);

    ShaderHandle s = dev.CreateShader("first", "", nullptr);
    EXPECT_EQ(dev.ShaderName(s), "first");
    // Once destroyed, the handle no longer yields the name, and a shader created afterwards
    // reports its own name and not the old one.
    dev.DestroyShader(s);
    EXPECT_EQ(dev.ShaderName(s), "");
    EXPECT_EQ(dev.ShaderName(dev.CreateShader("second", "", nullptr)), "second");
}

}  // namespace

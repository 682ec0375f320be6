/*
 * Exercises the mesh effects by running real frames and reading back meshes, colours, components
 * and log text. The fixture supplies explodable cubes, exploders and simulated presses; a test
 * then steps the runtime and looks at what is left in the scene. Destruction is deferred to the
 * end of a frame, so expected values are taken before an object goes, and objects that may vanish
 * are watched through Ref. Input, the development flag and the asset roots are static state that
 * outlives a test, so they are restored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/dev/DevelopmentRun.h"
#include "kit/effects/MeshAnimTriggerComponent.h"
#include "kit/effects/MeshExploder.h"
#include "kit/effects/MeshFader.h"
#include "kit/effects/PlaneMeshGenerator.h"

using namespace engine;
using kit::MeshExploder;
using kittest::ExpectNear;

namespace {

class MeshEffectsTest : public kittest::FrameTest {
  protected:
    MeshEffectsTest() {
        Input::Reset();
        Input::SetScreenSize({800, 600});
    }
    // The reload test leaves the development flag on, so it is cleared here for whichever test
    // runs next.
    ~MeshEffectsTest() override {
        Input::Reset();
        kit::DevelopmentRun::Set(false);
    }
    /// A cube of `size` with a renderer and a box collider, tagged "Explodable".
    GameObject& Cube(Vec3 position, Quat rotation = Quat(1, 0, 0, 0), Vec3 scale = Vec3(1)) {
        GameObject& go = GameObject::Create("Crate");
        go.SetTag("Explodable");
        go.GetTransform().SetPositionAndRotation(position, rotation);
        go.GetTransform().SetLocalScale(scale);
        auto& r = go.AddComponent<MeshRenderer>();
        r.SetMesh(std::make_shared<Mesh>(CreateCubeMesh()));
        go.AddComponent<BoxCollider>();
        return go;
    }
    // Makes a new object at each call, so calling it twice in one test leaves two exploders in the
    // scene.
    MeshExploder& Exploder() { return GameObject::Create("Exploder").AddComponent<MeshExploder>(); }
    // Runs one frame with the pointer or key held. The release is injected after the step and
    // followed by its own NewFrame, so the next call starts from a released state. The pointer
    // position is ignored when pointerDown is false.
    void Press(Vec2 pointer, bool pointerDown, const char* key = nullptr) {
        if (pointerDown) Input::InjectPointer(pointer, PointerPhase::Down);
        if (key) Input::InjectKey(key, true);
        Input::NewFrame();
        runtime.Step();
        if (pointerDown) Input::InjectPointer(pointer, PointerPhase::Up);
        if (key) Input::InjectKey(key, false);
        Input::NewFrame();
    }
};

// Every piece's first three corners, in the world, are the corners of its triangle in the target.
TEST_F(MeshEffectsTest, PiecesLieWhereTheirTrianglesWereWhateverTheTargetsPose) {
    struct Case {
        const char* name;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const Case cases[] = {
        {"plain", Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(1)},
        {"turned", Vec3(2, 0, 5), Euler(30, 45, 10), Vec3(1)},
        {"scaled", Vec3(-1, 3, 2), Quat(1, 0, 0, 0), Vec3(2, 0.5f, 3)},
        {"turned and scaled", Vec3(4, -2, 1), Euler(0, 90, 60), Vec3(0.25f, 2, 1)},
    };
    for (const Case& c : cases) {
        GameObject& target = Cube(c.position, c.rotation, c.scale);
        // The mesh is copied, and the corners and bounds are read before the explosion, so the
        // expected values can't be changed by what Explode does to the target.
        const Mesh source = *target.GetComponent<MeshRenderer>()->GetMesh();
        std::vector<Vec3> world;
        // Walks the indices, not the vertices, so that triangle k owns entries 3k to 3k + 2, the
        // order in which the pieces are compared below.
        for (uint32_t i : source.AllIndices())
            world.push_back(target.GetTransform().TransformPoint(source.positions[i]));
        Bounds bounds = target.GetComponent<MeshRenderer>()->WorldBounds();
        BoxCollider* targetCollider = target.GetComponent<BoxCollider>();

        auto pieces = Exploder().Explode(target);
        ASSERT_EQ(pieces.size(), source.TriangleCount()) << c.name;
        for (size_t k = 0; k < pieces.size(); ++k) {
            GameObject& piece = *pieces[k];
            EXPECT_EQ(piece.Name(), "piece_" + std::to_string(k));
            EXPECT_TRUE(piece.CompareTag("Explodable"));
            const Mesh& m = *piece.GetComponent<MeshRenderer>()->GetMesh();
            // A piece is a closed tetrahedron: four faces with three vertices each, none shared
            // between faces. Vertices 0 to 2 are the original triangle and vertex 5 is a copy of
            // the apex.
            ASSERT_EQ(m.VertexCount(), 12u);
            EXPECT_EQ(m.AllIndices(), (std::vector<uint32_t>{0, 1, 2, 5, 4, 3, 6, 7, 8, 11, 10, 9}));
            for (int j = 0; j < 3; ++j)
                ExpectNear(piece.GetTransform().TransformPoint(m.positions[j]), world[k * 3 + j], 1e-4f);
            // The apex is pushed inwards, behind the face, by the extrusion depth.
            Vec3 a = world[k * 3], b = world[k * 3 + 1], cc = world[k * 3 + 2];
            // The corner order gives the direction: the cross product points out of the target, so
            // a negative distance along it means inside.
            Vec3 outward = glm::normalize(glm::cross(b - a, cc - a));
            Vec3 apex = piece.GetTransform().TransformPoint(m.positions[5]);
            // The depth is 0.3 of the mean side of the target's world bounds. Bounds of 2 by 0.5
            // by 3 would give 5.5 / 3 * 0.3 = 0.55, the same for each piece of that target.
            float depth = (bounds.Size().x + bounds.Size().y + bounds.Size().z) / 3 * 0.3f;
            // Projecting on the normal measures only how deep the apex lies, not whether it is
            // centred under the triangle.
            EXPECT_NEAR(glm::dot(apex - (a + b + cc) / 3.0f, outward), -depth, 1e-3f)
                << c.name << " piece " << k;
            EXPECT_NE(piece.GetComponent<Rigidbody>(), nullptr);
            auto* collider = piece.GetComponent<MeshCollider>();
            ASSERT_NE(collider, nullptr);
            EXPECT_TRUE(collider->m_convex);
            EXPECT_NE(piece.GetComponent<kit::MeshFader>(), nullptr);
        }
        // The target is only marked for destruction at this point, so its pointers still hold. Its
        // collider has to be off already, or it would overlap the new pieces until the frame ends.
        EXPECT_FALSE(targetCollider->Enabled()) << c.name;
        EXPECT_TRUE(target.IsDestroyRequested()) << c.name;
        // The first frame removes the target and the second removes the pieces, so the next case
        // starts without either. The pieces carry mesh colliders, so the closing search for a
        // BoxCollider can only find a target.
        Frames(1);
        for (GameObject* p : pieces) Destroy(*p);
        Frames(1);
    }
    EXPECT_EQ(scene().FindObjectOfType<BoxCollider>(), nullptr);  // every target is gone after its frame
}

TEST_F(MeshEffectsTest, ExplodingSomethingWithoutAMeshIsRefused) {
    LogCapture log;
    GameObject& bare = GameObject::Create("Bare");
    EXPECT_TRUE(Exploder().Explode(bare).empty());
    Frames(1);
    EXPECT_TRUE(log.Contains("\"Bare\" has no mesh to explode"));
    // A refused explosion must leave the object alone, even after a frame has passed.
    EXPECT_FALSE(bare.IsDestroyRequested());
}

TEST_F(MeshEffectsTest, AClickExplodesOnlyExplodableObjects) {
    GameObject& camGo = GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.GetTransform().SetPosition(Vec3(0, 0, -10));
    Camera& cam = camGo.AddComponent<Camera>();
    Exploder();
    GameObject& plain = Cube(Vec3(-2, 0, 0));
    plain.SetTag("Untagged");
    GameObject& crate = Cube(Vec3(2, 0, 0));
    Frames(1);
    // The click positions come from the camera's own projection, so they stay right if the screen
    // size or camera pose above is changed. The conversion to Vec2 drops the depth.
    Vec2 plainAt(cam.WorldToScreenPoint(Vec3(-2, 0, 0)));
    Vec2 crateAt(cam.WorldToScreenPoint(Vec3(2, 0, 0)));

    Press(plainAt, true);
    EXPECT_FALSE(plain.IsDestroyRequested());
    EXPECT_EQ(scene().Find("piece_0"), nullptr);
    // The crate is destroyed inside the next Press, after which the plain reference would dangle;
    // the Ref turns false instead.
    Ref<GameObject> crateRef(crate);
    Press(crateAt, true);
    EXPECT_FALSE(crateRef);  // gone at the end of the click's frame
    // Pieces are numbered from 0, so piece_11 is the last of the cube's 12 triangles.
    EXPECT_NE(scene().Find("piece_11"), nullptr);
}

TEST_F(MeshEffectsTest, TheReloadKeyActsOnlyInADevelopmentRun) {
    // The marker is created only when this scene is built, so finding it proves that the reload
    // really happened.
    runtime.Scenes().RegisterSceneBuilder("first", [](Scene& s) { GameObject::Create("FirstMarker", &s); });
    runtime.Scenes().SetBuildList({"first"});
    // The order matters: the reloaded scene keeps its marker, so running the development case
    // first would make the other one find it too.
    for (bool development : {false, true}) {
        kit::DevelopmentRun::Set(development);
        Exploder();
        LogCapture log;
        Press(Vec2(0), false, "R");
        Frames(1);
        EXPECT_EQ(log.Contains("Scene Reload"), development);
        EXPECT_EQ(scene().Find("FirstMarker") != nullptr, development);
    }
}

TEST_F(MeshEffectsTest, APieceFadesOnlyOnceAtRestAndThenGoes) {
    Time::SetFixedDeltaTime(kittest::kFrame);  // one physics step a frame
    // The ground box is 1 thick and centred at -0.5, which puts its top at height 0. The piece
    // starts 2 above it.
    GameObject& ground = GameObject::Create("Ground");
    ground.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().m_size = Vec3(20, 1, 20);
    GameObject& piece = MeshExploder::CreateMeshPiece(nullptr, Color::White(), 0, 0.2f, Vec3(0, 2, 0),
                                                      Vec3(0, 1, 0), Vec3(0, 0, 0.5f), Vec3(0.5f, 0, -0.5f),
                                                      Vec3(-0.5f, 0, -0.5f), Vec2(0), Vec2(1, 0), Vec2(0, 1));
    Ref<GameObject> alive(piece);
    auto* body = piece.GetComponent<Rigidbody>();
    auto* fader = piece.GetComponent<kit::MeshFader>();
    auto* renderer = piece.GetComponent<MeshRenderer>();

    int frames = 0;
    // Until the fade begins the piece must stay fully opaque, falling or not. The frame limit
    // makes a piece that never settles fail the assertion below instead of looping forever.
    while (!fader->fadeOut && frames < 1800) {
        ASSERT_EQ(renderer->m_color.a, 1.0f);
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(fader->fadeOut) << "never came to rest";
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_LT(piece.GetTransform().Position().y, 1.0f);  // it fell before it rested

    float last = renderer->m_color.a;
    int fadeFrames = 0;
    while (alive && fadeFrames < 600) {
        Frames(1);
        ++fadeFrames;
        // The renderer goes with the piece, so its colour may not be read once the Ref is empty.
        if (!alive) break;
        // Equal alpha is allowed, so a frame in which the fade has not moved yet does not fail.
        EXPECT_LE(renderer->m_color.a, last);
        last = renderer->m_color.a;
    }
    EXPECT_FALSE(alive);
    // The piece must last as long as the fade, give or take three frames.
    EXPECT_NEAR(fadeFrames * kittest::kFrame, kit::MeshFader::kFadeDuration, 3 * kittest::kFrame);
}

TEST_F(MeshEffectsTest, TangentsFollowTheTextureMapping) {
    struct Case {
        const char* name;
        std::vector<Vec2> uvs;
        Vec3 tangent;
        float w;
    };
    // A quad in the XY plane facing +Z, mapped straight, mirrored in u, and turned a quarter.
    const Case cases[] = {
        {"straight", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Vec3(1, 0, 0), 1},
        {"mirrored", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, Vec3(-1, 0, 0), -1},
        {"quarter", {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, Vec3(0, 1, 0), 1},
    };
    for (const Case& c : cases) {
        Mesh m;
        m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        m.normals.assign(4, Vec3(0, 0, 1));
        m.uvs = c.uvs;
        m.subMeshes = {SubMesh{{0, 1, 2, 0, 2, 3}}};
        auto t = MeshExploder::CalculateMeshTangents(m);
        ASSERT_EQ(t.size(), 4u);
        for (const Vec4& v : t) {
            ExpectNear(Vec3(v), c.tangent);
            EXPECT_EQ(v.w, c.w) << c.name;
        }
    }
    // A mesh with positions alone yields an empty list, not made-up tangents.
    Mesh noNormals;
    noNormals.positions = {{0, 0, 0}};
    EXPECT_TRUE(MeshExploder::CalculateMeshTangents(noNormals).empty());
}

TEST_F(MeshEffectsTest, PlaneGridsOfSeparateQuadsCentredOnTheObject) {
    struct Case {
        int32_t across, up;
        float width, height;
    };
    const Case cases[] = {{1, 1, 1, 1}, {2, 3, 4, 6}, {3, 2, 1.5f, 0.5f}, {7, 1, 2, 1}};
    for (const Case& c : cases) {
        GameObject& go = GameObject::Create("Plane");
        // The object stays inactive while the counts and sizes are set, because the generator
        // builds its mesh on activation and would otherwise use its defaults.
        go.SetActive(false);
        go.AddComponent<MeshRenderer>();
        auto& collider = go.AddComponent<MeshCollider>();
        auto& gen = go.AddComponent<kit::PlaneMeshGenerator>();
        gen.m_numHorizontal = c.across;
        gen.m_numVertical = c.up;
        gen.m_width = c.width;
        gen.m_height = c.height;
        go.SetActive(true);
        MeshPtr m = go.GetComponent<MeshRenderer>()->GetMesh();
        ASSERT_TRUE(m);
        // Renderer and collider share one mesh object, so what is drawn and what is hit can't
        // differ.
        EXPECT_EQ(collider.GetMesh(), m);
        // Each quad has its own four vertices and two triangles: 2 across and 3 up is 6 quads, 24
        // vertices and 12 triangles.
        const size_t quads = static_cast<size_t>(c.across * c.up);
        EXPECT_EQ(m->VertexCount(), quads * 4);
        EXPECT_EQ(m->TriangleCount(), quads * 2);
        // The grid is centred on the object's origin, so a plane 4 wide and 6 high runs from (-2,
        // -3) to (2, 3).
        ExpectNear(m->GetBounds().Min(), Vec3(-c.width / 2, -c.height / 2, 0));
        ExpectNear(m->GetBounds().Max(), Vec3(c.width / 2, c.height / 2, 0));
        for (const Vec3& n : m->normals) ExpectNear(n, Vec3(0, 0, 1));
        // Texture coordinates spread evenly over the grid: every step of 1/across and 1/up shows up.
        std::vector<float> us, vs;
        for (const Vec2& uv : m->uvs) {
            us.push_back(uv.x);
            vs.push_back(uv.y);
        }
        // The range includes both ends: 2 across needs u values of 0, 0.5 and 1. The check asks
        // only that each value occurs, not at which vertex.
        for (int32_t j = 0; j <= c.across; ++j)
            EXPECT_TRUE(std::any_of(us.begin(), us.end(), [&](float u) {
                return std::abs(u - float(j) / float(c.across)) < 1e-6f;
            }));
        for (int32_t n = 0; n <= c.up; ++n)
            EXPECT_TRUE(std::any_of(vs.begin(), vs.end(),
                                    [&](float v) { return std::abs(v - float(n) / float(c.up)) < 1e-6f; }));
        // Every triangle faces +Z and no two quads share a vertex.
        auto idx = m->AllIndices();
        for (size_t t = 0; t < idx.size(); t += 3) {
            ExpectNear(kit::PlaneMeshGenerator::GetSurfaceNormalFromIndices(
                           m->positions, int32_t(idx[t]), int32_t(idx[t + 1]), int32_t(idx[t + 2])),
                       Vec3(0, 0, 1));
            // Vertices are stored in runs of four per quad, so index / 4 is the quad's number;
            // indices 4 to 7 belong to quad 1.
            EXPECT_EQ(idx[t] / 4, idx[t + 2] / 4);
        }
    }
}

TEST_F(MeshEffectsTest, PlaneCountsBelowOneAreRefused) {
    // The last pair has valid counts but 2^16 * 2^15 = 2^31 quads, one more than a signed 32-bit
    // integer can hold, so it must be refused for its size.
    for (auto [across, up] : {std::pair{0, 1}, {1, 0}, {-2, 3}, {1 << 16, 1 << 15}}) {
        LogCapture log;
        EXPECT_EQ(kit::PlaneMeshGenerator::CreatePlaneMesh(across, up, 1, 1), nullptr);
        EXPECT_TRUE(log.Contains("cannot be built")) << across << " x " << up;
    }
    LogCapture log;
    std::vector<Vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three positions allow indices 0 to 2. An index one past the end or below zero gives the zero
    // vector and one log message each, hence the count of 2.
    EXPECT_EQ(kit::PlaneMeshGenerator::GetSurfaceNormalFromIndices(p, 0, 1, 3), Vec3(0));
    EXPECT_EQ(kit::PlaneMeshGenerator::GetSurfaceNormalFromIndices(p, -1, 1, 2), Vec3(0));
    EXPECT_EQ(log.Count("is outside the 3 positions"), 2);
}

TEST_F(MeshEffectsTest, ColourPulseRunsThereAndBackAndRestartsOnASecondTrigger) {
    GameObject& go = GameObject::Create("Bumper");
    auto& target = go.AddComponent<MeshRenderer>();
    auto& bump = go.AddComponent<kit::MeshAnimTriggerComponent>();
    bump.m_useColorAnim = true;
    bump.m_colorAnimDuration = 1.0f;
    bump.m_gradient = Gradient({{Color(0, 0, 0), 0}, {Color(1, 1, 1), 1}}, {{1, 0}, {1, 1}});
    bump.m_renderers = {Ref<MeshRenderer>(target)};

    std::vector<float> red;
    bump.TriggerAnimation();
    // Taking a frame as 1/60 s, 70 frames last a little longer than the 1 s pulse, so the final
    // samples also show that the colour is left alone afterwards.
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        red.push_back(target.m_color.r);
    }
    // Up to white at the half, back to black at the end, then left alone.
    float peak = *std::max_element(red.begin(), red.end());
    EXPECT_NEAR(peak, 1.0f, 1e-4f);
    // Entry 14 is read after 15 frames, about 0.25 s and halfway up; entry 44 is read after 45
    // frames, about 0.75 s and halfway down.
    EXPECT_NEAR(red[14], 0.5f, 0.05f);
    EXPECT_NEAR(red[44], 0.5f, 0.05f);
    EXPECT_NEAR(red.back(), 0.0f, 1e-4f);
    EXPECT_EQ(bump.ColorTimer().State(), kit::TimerState::Disabled);

    // A trigger in the second half goes back to the first.
    bump.TriggerAnimation();
    Frames(45);
    // RevertIndex is 1 in the first half and 0 in the second. The assertion makes sure the next
    // trigger really arrives on the way back.
    ASSERT_EQ(bump.RevertIndex(), 0);
    float before = target.m_color.r;
    bump.TriggerAnimation();
    EXPECT_EQ(bump.RevertIndex(), 1);
    // Three frames into a rise of about 30 give a red near 0.1. Had the pulse carried on from
    // where it was, red would still be around 0.4.
    Frames(3);
    EXPECT_LT(target.m_color.r, before);
    EXPECT_LT(target.m_color.r, 0.15f);
}

TEST_F(MeshEffectsTest, TriggerFiresTheNamedAnimatorTriggerWithOrWithoutAPulse) {
    // The previous roots are kept for restoring. The cache is cleared after each change of roots,
    // so an asset loaded under one set is not served under the other.
    auto roots = Assets::Roots();
    Assets::SetRoots({std::string(SLICEWAY_TEST_FIXTURES) + "/kit/effects/fixtures"});
    Assets::ClearCache();
    GameObject& go = GameObject::Create("Bumper");
    auto& animator = go.AddComponent<Animator>();
    animator.m_controller.Set("anim/bump");
    auto& bump = go.AddComponent<kit::MeshAnimTriggerComponent>();
    bump.m_animator.Reset(&animator);
    // Lets the animator load its controller and settle, so the scale of 1 is known to hold before
    // the trigger.
    Frames(2);
    ASSERT_EQ(go.GetTransform().LocalScale().x, 1.0f);
    bump.TriggerAnimation();
    Frames(3);
    // No trigger name is set here, so the component's default must be the one that leads the
    // controller to the Bump state.
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).nameHash, Animator::StringToHash("Bump"));
    EXPECT_EQ(bump.ColorTimer().State(), kit::TimerState::Disabled);  // no pulse asked for
    Assets::SetRoots(roots);
    Assets::ClearCache();
}

}  // namespace

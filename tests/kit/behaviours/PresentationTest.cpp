/*
 * Exercises components that change how things look or feel: billboards, alpha pulses, trails,
 * extra gravity and a trail that follows the pointer. Some are called directly with their
 * automatic update off, others run through whole frames on the fixture's clock. Camera-dependent
 * tests create a tagged main camera first, and pointer tests feed events through the global input
 * state, which the fixture resets before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "kit/behaviours/AlphaFader.h"
#include "kit/behaviours/BillboardRotator.h"
#include "kit/behaviours/DepthTexture.h"
#include "kit/behaviours/ExtraGravity.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/behaviours/SwipeTrail.h"
#include "kit/behaviours/TrailRendererIgnoreTimeScale.h"

using namespace engine;
using kittest::ExpectNear;

namespace {

class PresentationTest : public kittest::FrameTest {
  protected:
    // The fixed screen size gives pointer positions a known meaning: (400, 300) is the centre,
    // straight along the camera's forward.
    PresentationTest() {
        Input::Reset();
        Input::SetScreenSize({800, 600});
    }
    ~PresentationTest() override { Input::Reset(); }
    Camera& MakeCamera(Vec3 position, Quat rotation = Quat(1, 0, 0, 0)) {
        GameObject& go = GameObject::Create("Main Camera");
        go.SetTag("MainCamera");
        go.GetTransform().SetPositionAndRotation(position, rotation);
        return go.AddComponent<Camera>();
    }
    // The order matters: the event is injected, NewFrame makes it part of the current input frame,
    // and only then does Step let components read it.
    void Pointer(Vec2 p, PointerPhase phase) {
        Input::InjectPointer(p, phase);
        Input::NewFrame();
        runtime.Step();
    }
};

TEST_F(PresentationTest, BillboardModes) {
    GameObject& parent = GameObject::Create("parent");
    parent.GetTransform().SetRotation(Euler(0, 90, 0));  // parent forward: +X
    GameObject& go = GameObject::Create("board", parent.GetTransform());
    go.GetTransform().SetPosition(Vec3(3, 0, 0));
    auto& b = go.AddComponent<kit::BillboardRotator>();
    // With automatic updates off, the rotation changes only at the explicit calls, so each case
    // can be checked alone.
    b.m_autoUpdate = false;
    b.UpdateRotation();  // no camera yet: nothing happens
    EXPECT_LT(Angle(go.GetTransform().Rotation(), Euler(0, 90, 0)), 0.01f);

    MakeCamera(Vec3(0, 0, -10));
    struct Case {
        const char* what;
        bool invert, full, sprite;
        Vec3 euler;
        Vec3 forward, up;
    };
    // The vector from the board at (3, 0, 0) to the camera at (0, 0, -10).
    Vec3 toCamera = glm::normalize(Vec3(-3, 0, -10));
    // The camera looks along +z. A plain billboard faces against that direction wherever it
    // stands, so its forward is (0, 0, -1), while a full one points at the camera's position. The
    // local turn of 90 degrees about y is applied on top and takes -z to -x. In sprite mode up
    // comes from the parent's forward, which the parent's own turn made +x.
    Case cases[] = {
        {"against the view", false, false, false, Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0)},
        {"inverted", true, false, false, Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
        {"local turn", false, false, false, Vec3(0, 90, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
        {"full", false, true, false, Vec3(0), toCamera, Vec3(0, 1, 0)},
        {"full inverted", true, true, false, Vec3(0), -toCamera, Vec3(0, 1, 0)},
        {"sprite keeps the parent's forward as up", false, false, true, Vec3(0), Vec3(0, 0, -1),
         Vec3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        // Every setting is written for each case, so nothing carries over from the one before.
        b.m_invertForward = c.invert;
        b.m_fullBillboard = c.full;
        b.m_spriteBillboard = c.sprite;
        b.m_localEulerRotation = c.euler;
        b.UpdateRotation();
        SCOPED_TRACE(c.what);
        ExpectNear(go.GetTransform().Forward(), c.forward);
        ExpectNear(go.GetTransform().Up(), c.up);
    }
}

TEST_F(PresentationTest, BillboardPulledTowardsTheCameraFromItsParent) {
    MakeCamera(Vec3(0, 0, -10));
    GameObject& parent = GameObject::Create("parent");
    parent.GetTransform().SetPosition(Vec3(0, 1, 5));
    GameObject& go = GameObject::Create("board", parent.GetTransform());
    auto& b = go.AddComponent<kit::BillboardRotator>();
    b.m_setPositionCloseToCamera = true;
    b.m_slider = 2.0f;
    Frames(3);  // every frame starts again from the parent
    // The pull runs against the camera's forward, not along the line to the camera, so y stays 1
    // and z goes from 5 to 5 - 2 = 3. Without the restart from the parent, three frames would add
    // up to z = -1.
    ExpectNear(go.GetTransform().Position(), Vec3(0, 1, 3));

    b.m_autoUpdate = false;  // then each call pulls from where it is
    // A manual call does not go back to the parent first, so the pull adds up: 3 - 2 = 1.
    b.UpdateRotation();
    ExpectNear(go.GetTransform().Position(), Vec3(0, 1, 1));
}

TEST_F(PresentationTest, AlphaFaderPulsesRendererAndSpriteAlpha) {
    GameObject& go = GameObject::Create("fader");
    auto& mesh = go.AddComponent<MeshRenderer>();
    auto& sprite = go.AddComponent<SpriteRenderer>();
    auto& f = go.AddComponent<kit::AlphaFader>();
    f.m_speed = 2.0f;
    f.m_minAlpha = 0.2f;
    f.m_maxAlpha = 0.6f;
    // The alpha swings as a sine around the middle of the range, (0.2 + 0.6) / 2 = 0.4, by 0.2
    // either way. At time pi / 4 and speed 2 the angle is pi / 2, where the sine is 1 and alpha
    // reaches 0.6.
    EXPECT_NEAR(f.AlphaAt(0.0f), 0.4f, 1e-6f);
    EXPECT_NEAR(f.AlphaAt(kPi / 4), 0.6f, 1e-6f);
    EXPECT_NEAR(f.AlphaAt(-kPi / 4), 0.2f, 1e-6f);
    Time::SetTimeScale(0.0f);  // the unscaled clock drives it
    Frames(40);
    // Read after the last frame, so it uses the same clock value that the component saw in that
    // frame.
    float expected = f.AlphaAt(Time::UnscaledTime());
    EXPECT_NEAR(mesh.m_color.a, expected, 1e-5f);
    EXPECT_NEAR(sprite.m_color.a, expected, 1e-5f);
    EXPECT_EQ(mesh.m_color.r, 1.0f);  // only alpha changes
}

TEST_F(PresentationTest, TrailLifetimeFollowsTheTimeScale) {
    GameObject& go = GameObject::Create("trail");
    auto& trail = go.AddComponent<TrailRenderer>();
    trail.m_time = 0.5f;
    go.AddComponent<kit::TrailRendererIgnoreTimeScale>();
    Time::SetTimeScale(0.25f);
    Frames(1);
    // The lifetime is multiplied by the time scale: 0.5 * 0.25 = 0.125.
    EXPECT_FLOAT_EQ(trail.m_time, 0.125f);
    Time::SetTimeScale(1.0f);
    Frames(1);
    // Coming back to 0.5 shows that the result is worked out from the original lifetime each time,
    // not from the value written in the frame before.
    EXPECT_FLOAT_EQ(trail.m_time, 0.5f);
}

TEST_F(PresentationTest, ExtraGravityIsAForceSoMassDividesIt) {
    Rigidbody* bodies[2];
    float masses[2] = {1.0f, 4.0f};
    for (int i = 0; i < 2; ++i) {
        GameObject& go = GameObject::Create("body");
        go.GetTransform().SetPosition(Vec3(i * 5.0f, 0, 0));
        go.AddComponent<BoxCollider>();
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetMass(masses[i]);
        // Normal gravity is off so that the extra force is the only thing changing the velocity.
        // The bodies stand 5 units apart and do not touch.
        rb.SetUseGravity(false);
        go.AddComponent<kit::ExtraGravity>().m_gravity = 8.0f;
        bodies[i] = &rb;
    }
    PhysicsSteps(60);  // one second
    // After one second the speed is force / mass * time: 8 / 1 = 8 for the light body and 8 / 4 =
    // 2 for the heavy one. An acceleration that ignored mass would give both 8.
    EXPECT_NEAR(bodies[0]->Velocity().y, -8.0f, 0.2f);
    EXPECT_NEAR(bodies[1]->Velocity().y, -2.0f, 0.05f);
}

TEST_F(PresentationTest, SwipeTrailFollowsThePressThenDiesWithItsParticles) {
    Camera& cam = MakeCamera(Vec3(0));
    GameObject& go = GameObject::Create("trail");
    auto& ps = go.AddComponent<ParticleSystem>();
    // Long enough that the particles do not run out during the few frames of this test, so the
    // object goes only because of the Stop below.
    ps.m_duration = 10.0f;
    go.AddComponent<kit::SwipeTrail>();
    Ref<GameObject> ref(go);

    Pointer({400, 300}, PointerPhase::Down);  // screen centre: straight ahead onto the plane z = 1
    ExpectNear(go.GetTransform().Position(), Vec3(0, 0, 1));
    Pointer({600, 300}, PointerPhase::Move);
    Vec3 moved = go.GetTransform().Position();
    EXPECT_GT(moved.x, 0.1f);
    EXPECT_NEAR(moved.z, 1.0f, 1e-4f);
    EXPECT_EQ(moved, kit::SwipeTrail::PointOnPlane(cam, {600, 300}));
    Pointer({600, 300}, PointerPhase::Up);
    Pointer({100, 100}, PointerPhase::Down);  // a new press is not followed
    ExpectNear(go.GetTransform().Position(), moved);

    // The object outlives the release of the pointer and is destroyed only after its particle
    // system has stopped.
    ps.Stop(true);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(PresentationTest, SwipeTrailPlaneBehindTheCameraGivesTheOrigin) {
    Camera& cam = MakeCamera(Vec3(0, 0, 5));
    // The camera at z = 5 looks along +z, so the plane z = 1 lies 4 units behind it and the
    // pointer ray does not meet it.
    ExpectNear(kit::SwipeTrail::PointOnPlane(cam, {400, 300}), Vec3(0));
}

TEST_F(PresentationTest, DepthTextureSaysItHasNothingToSwitchOn) {
    GameObject& go = GameObject::Create("cam");
    go.AddComponent<Camera>();
    go.AddComponent<kit::DepthTexture>();
    GameObject& bare = GameObject::Create("bare");
    bare.AddComponent<kit::DepthTexture>();
    // Created after the components but before the first frame, since that frame is where the
    // missing camera is reported.
    LogCapture log;
    Frames(1);
    EXPECT_TRUE(log.Contains("DepthTexture on bare has no camera"));
}

}  // namespace

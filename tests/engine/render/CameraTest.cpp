/*
 * Checks the camera's mappings between world, viewport and screen, and what decides the picture's
 * shape. The parameterized tests send points out and back through each mapping for several poses,
 * projections and viewports, while the single tests pin absolute values, since a round trip alone
 * would also pass with an axis flipped both ways. Each test calls UseRecording before it makes a
 * camera; where a size is given, the expected pixels follow from it. The last tests cover render
 * targets, fitting to a reference aspect and the choice of main camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"

using namespace engine;

namespace {

// Compares each axis on its own, so a failure shows which one is off.
void ExpectNear(Vec3 a, Vec3 b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct CameraCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
    bool orthographic;
    // Fractions of the target, not pixels: x, y, width, height, with {0, 0, 1, 1} covering it all.
    Rect viewport;
};
// Logs and ctest names show a case by its name rather than its bytes.
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

using CameraTest = test::RenderTest;

class CameraMapping : public test::RenderTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraMapping, WorldToScreenAndBackAtDepth) {
    UseRecording({640, 480});
    const CameraCase& c = GetParam();
    Camera& cam = MakeCamera(c.position, Euler(c.euler));
    cam.m_fieldOfView = c.fov;
    cam.m_orthographic = c.orthographic;
    cam.m_rect = c.viewport;
    const Transform& t = cam.GetTransform();
    // Points in the camera's own space, all in front of it (z above 0), because a point at or
    // behind the camera has no usable perspective projection.
    for (Vec3 local : {Vec3(0, 0, 5), Vec3(1.5f, -0.7f, 3), Vec3(-2, 1, 12), Vec3(0.3f, 2, 40)}) {
        Vec3 world = t.Position() + t.Rotation() * local;
        Vec3 screen = cam.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, local.z, 1e-3f) << c.name << ": z is the distance along forward";
        // The tolerance grows with depth, as a small pixel error spreads with distance: 0.006 at
        // depth 3, 0.08 at depth 40.
        ExpectNear(cam.ScreenToWorldPoint(screen), world, 2e-3f * local.z, c.name);
    }
    // And from the screen: any pixel at any depth comes back to the same pixel.
    for (Vec3 s : {Vec3(10, 20, 2), Vec3(600, 400, 7), Vec3(320, 240, 0.5f)}) {
        Vec3 p = cam.ViewportToScreenPoint(cam.ScreenToViewportPoint(s));
        ExpectNear(cam.WorldToScreenPoint(cam.ScreenToWorldPoint(p)), p, 1e-2f, c.name);
    }
}

TEST_P(CameraMapping, RayThroughCentrePixelPointsAlongForward) {
    UseRecording({640, 480});
    const CameraCase& c = GetParam();
    Camera& cam = MakeCamera(c.position, Euler(c.euler));
    cam.m_fieldOfView = c.fov;
    cam.m_orthographic = c.orthographic;
    cam.m_rect = c.viewport;
    // The centre is that of the camera's own rectangle, not of the target: the "viewport" case
    // covers x 320 to 640 and y 120 to 360, so its ray goes through (480, 240).
    Ray ray = cam.ScreenPointToRay(cam.PixelRect().center());
    ExpectNear(ray.direction, cam.GetTransform().Forward(), 1e-4f, c.name);
    // The start point is checked for perspective only, where all rays leave from the camera's
    // position.
    if (!c.orthographic) ExpectNear(ray.origin, c.position, 1e-4f, c.name);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
}

// The last argument turns the case name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraMapping,
    ::testing::Values(CameraCase{"identity", {0, 0, 0}, {0, 0, 0}, 60, false, {0, 0, 1, 1}},
                      CameraCase{"turned", {3, 2, -7}, {20, 135, 10}, 75, false, {0, 0, 1, 1}},
                      CameraCase{"narrow", {0, 5, 0}, {89, 0, 0}, 20, false, {0, 0, 1, 1}},
                      CameraCase{"viewport", {1, 1, 1}, {-10, -30, 0}, 60, false, {0.5f, 0.25f, 0.5f, 0.5f}},
                      CameraCase{"ortho", {0, 3, -4}, {30, 45, 0}, 60, true, {0, 0, 1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CameraTest, ScreenAxesAreLeftHandedWithYUp) {
    UseRecording({640, 480});
    Camera& cam = MakeCamera({0, 0, 0});
    Vec3 ahead = cam.WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(ahead.x, 320, 1e-3);
    EXPECT_NEAR(ahead.y, 240, 1e-3);
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 5}).x, 320) << "+X is right";
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 5}).y, 240) << "+Y is up on screen";
    Vec3 corner = cam.ScreenToWorldPoint({0, 0, 5});
    EXPECT_LT(corner.x, 0);
    EXPECT_LT(corner.y, 0) << "pixel (0, 0) is the bottom-left corner";

    // Yawing 90 degrees turns the view from +Z to +X.
    cam.GetTransform().SetRotation(Euler(0, 90, 0));
    // After the turn the point 5 units along +X lies straight ahead, so it lands on the middle
    // column with depth 5.
    Vec3 s = cam.WorldToScreenPoint({5, 0, 0});
    EXPECT_NEAR(s.x, 320, 1e-2);
    EXPECT_NEAR(s.z, 5, 1e-4);
}

TEST_F(CameraTest, TargetTextureSetsThePixelSize) {
    UseRecording({640, 480});
    Camera& cam = MakeCamera({0, 0, 0});
    // The texture's 100 x 50 replaces the 640 x 480 target, which would give an aspect of 1.33.
    cam.m_targetTexture = std::make_shared<RenderTexture>(100, 50);
    EXPECT_EQ(cam.PixelWidth(), 100);
    EXPECT_EQ(cam.PixelHeight(), 50);
    EXPECT_NEAR(cam.Aspect(), 2.0f, 1e-6);
}

TEST_F(CameraTest, AReferenceAspectKeepsTheAuthoredViewOnNarrowerAndWiderTargets) {
    UseRecording({640, 480});
    Camera& cam = MakeCamera({0, 0, 0});
    cam.m_fieldOfView = 60;
    cam.m_referenceAspect = 16.0f / 9.0f;
    // The authored view, at unit depth: half the height, and half the width at the reference aspect.
    const float halfHeight = std::tan(30.0f * kDeg2Rad), halfWidth = halfHeight * 16.0f / 9.0f;
    struct Case {
        const char* name;
        IVec2 target;
        // True for targets no wider than 16:9. At exactly 16:9 both edges fit, so "reference"
        // would pass either way.
        bool keepsWidth;  // else keeps the height
    };
    const Case cases[] = {
        {"phone upright", {720, 1280}, true}, {"square", {800, 800}, true},
        {"4:3", {1024, 768}, true},           {"reference", {1920, 1080}, true},
        {"21:9", {2520, 1080}, false},        {"very wide", {3000, 500}, false},
    };
    for (const Case& c : cases) {
        cam.m_targetTexture = std::make_shared<RenderTexture>(c.target.x, c.target.y);
        float aspect = cam.Aspect();
        // The authored edges are never outside the view, and the kept one lies exactly on it.
        Vec3 side = cam.WorldToViewportPoint({halfWidth * 5, 0, 5});
        // Half extents are given at depth 1, so at depth 5 they are multiplied by 5 to stay on the
        // same edge.
        Vec3 top = cam.WorldToViewportPoint({0, halfHeight * 5, 5});
        EXPECT_LE(side.x, 1.0f + 1e-4f) << c.name;
        EXPECT_LE(top.y, 1.0f + 1e-4f) << c.name;
        EXPECT_NEAR(c.keepsWidth ? side.x : top.y, 1.0f, 1e-4f) << c.name;
        // Keeping the width means opening the vertical field: for the square target halfWidth is
        // about 1.026 and the aspect 1, which gives about 91.5 degrees in place of 60.
        float expected = c.keepsWidth ? 2 * std::atan(halfWidth / aspect) * kRad2Deg : 60.0f;
        EXPECT_NEAR(cam.VerticalFieldOfView(), expected, 1e-3f) << c.name;
        // Unprojection agrees with the projection at the fitted field.
        for (Vec3 vp : {Vec3(0, 0, 2), Vec3(1, 1, 4), Vec3(0.25f, 0.8f, 9)})
            ExpectNear(cam.WorldToViewportPoint(cam.ViewportToWorldPoint(vp)), vp, 1e-4f, c.name);
    }

    // Without a reference aspect the vertical field is the authored one at any aspect.
    cam.m_referenceAspect = 0;
    // The same upright shape as the first case, where the fitted field was far wider than 60
    // degrees.
    cam.m_targetTexture = std::make_shared<RenderTexture>(720, 1280);
    EXPECT_FLOAT_EQ(cam.VerticalFieldOfView(), 60.0f);
    EXPECT_NEAR(cam.WorldToViewportPoint({0, halfHeight * 5, 5}).y, 1.0f, 1e-4f);
}

TEST_F(CameraTest, MainCameraPrefersTheTag) {
    UseRecording();
    Camera& tagged = MakeCamera({0, 0, 0});
    auto& other = GameObject::Create("Other").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &tagged);
    // A disabled camera no longer counts, tag or not, so the choice falls to the other one.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &other);
    // Deactivating the object rules its camera out as well, and with none left the result is null.
    other.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace

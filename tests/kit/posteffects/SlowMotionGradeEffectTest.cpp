/*
 * Checks a colour grade whose strength comes from the global time scale: first the mapping from
 * time scale to strength, then the fade over frames, then the pixels an offscreen GL context
 * draws. The tests that run frames change only the time scale, step, and read back the strength or
 * the screen. That time scale is shared by the whole process, so the fixture resets it after each
 * test.
 */
#include <gtest/gtest.h>

#include "engine/content/Assets.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "kit/posteffects/SlowMotionGradeEffect.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using kit::SlowMotionGradeEffect;

namespace {

class SlowMotionGradeTest : public test::RenderTest {
  protected:
    // Runs after a failed ASSERT or a skip as well, so a slowed clock can't leak into the next
    // test.
    void TearDown() override { Time::SetTimeScale(1); }
    SlowMotionGradeEffect& Grade(Camera& cam) {
        auto& grade = cam.GetGameObject().AddComponent<SlowMotionGradeEffect>();
        grade.m_shader = Shader::FromSource("grade test", "uniform float u_strength;\n");
        return grade;
    }
};

TEST_F(SlowMotionGradeTest, StrengthFollowsTheTimeScale) {
    SlowMotionGradeEffect grade;
    grade.m_fullStrengthTimeScale = 0.3f;
    // The ramp runs from time scale 1 down to 0.3: (1 - 0.65) / (1 - 0.3) = 0.5. Values outside
    // that range are held at 0 or 1.
    const struct {
        float timeScale, strength;
    } cases[] = {{1.0f, 0.0f}, {1.5f, 0.0f}, {0.65f, 0.5f}, {0.3f, 1.0f}, {0.05f, 1.0f}, {0.0f, 1.0f}};
    for (auto c : cases) EXPECT_NEAR(grade.TargetStrength(c.timeScale), c.strength, 1e-5f) << c.timeScale;
}

TEST_F(SlowMotionGradeTest, EasesInOnUnscaledTimeAndCostsNoPassOnceFadedOut) {
    UseRecording({200, 100});
    Camera& cam = MakeCamera({0, 0, 0});
    SlowMotionGradeEffect& grade = Grade(cam);
    grade.m_fadeSpeed = 2.0f;  // half a second to full strength
    Frames(2);
    EXPECT_FALSE(grade.ChangesPicture()) << "normal time: no pass";

    // Deep slow motion: the scaled clock nearly stops, the grade still comes in on unscaled time.
    Time::SetTimeScale(0.05f);
    // At a fade speed of 2 and 60 frames a second, 15 frames give 15 / 60 * 2 = 0.5. On the scaled
    // clock it would be only 0.025.
    Frames(15);
    EXPECT_NEAR(grade.Strength(), 0.5f, 0.05f);
    Frames(30);
    EXPECT_FLOAT_EQ(grade.Strength(), 1.0f);
    EXPECT_TRUE(grade.ChangesPicture());

    Time::SetTimeScale(1.0f);
    // Thirty frames undo the full fade and one is spare. Strength must land on exactly 0, since
    // that is what drops the pass.
    Frames(31);
    EXPECT_FLOAT_EQ(grade.Strength(), 0.0f);
    EXPECT_FALSE(grade.ChangesPicture());
}

TEST_F(SlowMotionGradeTest, OnTheGpuSlowMotionDarkensTheCornersAndKeepsTheCentre) {
    if (!UseOffscreen({160, 120})) GTEST_SKIP() << "no offscreen GL context";
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    Camera& cam = MakeCamera({0, 0, 0});
    auto white = Material::Create(Shader::Find("unlit"));
    white->lit = false;
    // The wall has to reach the corners of the view, because pixel (2, 2) is the one expected to
    // be white.
    MakeMesh(PrimitiveType::Quad, {0, 0, 5}, white, "Wall").GetTransform().SetLocalScale(Vec3(20));
    auto& grade = cam.GetGameObject().AddComponent<SlowMotionGradeEffect>();
    grade.m_shader = Assets::Load<Shader>("shaders/slow_motion_grade");
    ASSERT_TRUE(grade.m_shader);
    Frames(2);
    Image normal = renderer->ReadScreen();
    EXPECT_GT(static_cast<int>(normal.At(2, 2).r), 240) << "no grade in normal time";

    Time::SetTimeScale(0.1f);
    Frames(40);
    Image slow = renderer->ReadScreen();
    EXPECT_GT(static_cast<int>(slow.At(80, 60).g), 200) << "the centre stays bright";
    EXPECT_LT(static_cast<int>(slow.At(2, 2).g), 170) << "the corners darken";
}

}  // namespace

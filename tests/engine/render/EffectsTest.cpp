/*
 * Checks particles, trails, lines, sprites, billboards and world text by their counts and
 * geometry, with no real picture drawn. Particle tests step Simulate by hand, while trail tests
 * move an object and run whole frames, because a trail drops its points frame by frame. The result
 * is then read in one of two ways: from the draws of the last frame kept by the recording device,
 * or by passing a CaptureCollector straight to Collect and examining its vertices and indices. The
 * random seed and the time scale are global, so the fixture sets the one before and the other
 * after each test.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

class EffectsTest : public test::RenderTest {
  protected:
    // Particles may take random values from ranges and shapes; a fixed seed makes every run repeat
    // the same ones.
    void SetUp() override { Random::Seed(42); }
    // One test stops time. Resetting here also covers a test that an ASSERT ended early, which
    // would otherwise leave the next one at scale 0.
    void TearDown() override { Time::SetTimeScale(1); }
    // Nothing is emitted until the test calls Play, PlayAt or Emit, so a test can set all fields
    // first.
    ParticleSystem& MakeParticles() {
        auto& ps = GameObject::Create("Particles").AddComponent<ParticleSystem>();
        ps.m_playOnAwake = false;  // before its first frame, so it never starts by itself
        return ps;
    }
};

// Time line: 20 particles at 0 s; the step to 0.3 s passes the 0.25 s burst and makes 25; the step
// to 0.6 s passes the 0.5 s duration and ends the cycle; at 1.05 s the first 20 are past their 1 s
// lifetime; at 1.35 s the other 5 are too.
TEST_F(EffectsTest, BurstLivesItsLifetimeThenTheSystemDies) {
    auto& ps = MakeParticles();
    ps.m_playOnAwake = false;
    ps.m_looping = false;
    // With no steady emission the bursts are the only source, which makes the counts exact.
    ps.m_rateOverTime = 0;
    ps.m_duration = 0.5f;
    // Equal ends leave nothing to chance: each particle lives exactly 1 s.
    ps.m_startLifetime = {1, 1};
    ps.m_bursts = {{0.0f, 20}, {0.25f, 5}};
    EXPECT_FALSE(ps.IsAlive());
    // Play fires the burst at time 0 at once; the count is checked before any Simulate.
    ps.Play();
    EXPECT_EQ(ps.ParticleCount(), 20);
    ps.Simulate(0.3f);
    EXPECT_EQ(ps.ParticleCount(), 25);
    ps.Simulate(0.3f);
    EXPECT_FALSE(ps.IsPlaying()) << "a non-looping cycle ends";
    EXPECT_TRUE(ps.IsAlive()) << "its particles still live";
    ps.Simulate(0.45f);
    EXPECT_EQ(ps.ParticleCount(), 5) << "the first burst is 1.05 s old";
    ps.Simulate(0.3f);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(EffectsTest, ContinuousEmissionLoopsUntilStopped) {
    auto& ps = MakeParticles();
    ps.m_rateOverTime = 100;
    // Longer than the 2.5 s simulated in total, so no particle dies of age and the count changes
    // by emission alone.
    ps.m_startLifetime = {10, 10};
    ps.m_maxParticles = 150;
    ps.Play();
    // 100 per second over ten steps of 0.1 s gives 100 particles.
    for (int i = 0; i < 10; ++i) ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 100);
    // Another second would bring the total to 200, so the cap of 150 is what holds it.
    ps.Simulate(1.0f);
    EXPECT_EQ(ps.ParticleCount(), 150) << "capped at m_maxParticles";
    EXPECT_TRUE(ps.IsPlaying());
    // A plain Stop leaves living particles alone; passing true removes them as well.
    ps.Stop();
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 150);
    ps.Stop(true);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(EffectsTest, GravityAndSpeedMoveParticles) {
    auto& ps = MakeParticles();
    ps.m_playOnAwake = false;
    ps.m_shape = ParticleShape::Cone;
    // With no angle and no radius the cone shrinks to a single ray from the transform along +Z, so
    // the random shape has no say in the result.
    ps.m_angle = 0;
    ps.m_radius = 0;
    ps.m_startSpeed = {2, 2};
    ps.m_gravityModifier = 1;
    ps.m_startLifetime = {5, 5};
    ps.GetTransform().SetPosition({0, 10, 0});
    // With a single particle, the centre of the bounds is that particle's position.
    ps.Emit(1);
    ps.Simulate(1.0f);
    Bounds b = ps.WorldBounds();
    // Along +Z at 2 m/s, falling under gravity (one explicit Euler step of 1 s).
    EXPECT_NEAR(b.center.z, 2.0f, 1e-3f);
    // The velocity takes the whole second of gravity before the particle moves, so it falls 9.81
    // to y = 0.19, not the 4.905 of a true fall. Splitting the step would change the number: two
    // steps of 0.5 s fall about 7.36.
    EXPECT_NEAR(b.center.y, 10 - 9.81f, 1e-3f);
}

TEST_F(EffectsTest, PlayAtMovesAndRestarts) {
    auto& ps = MakeParticles();
    ps.m_playOnAwake = false;
    ps.m_bursts = {{0.0f, 3}};
    ps.PlayAt({4, 5, 6});
    EXPECT_EQ(ps.GetTransform().Position(), Vec3(4, 5, 6));
    EXPECT_EQ(ps.ParticleCount(), 3);
    // A restart fires the burst again but keeps the living particles: 3 + 3 = 6. No time passes
    // between the calls, so none has expired.
    ps.PlayAt({0, 0, 0});
    EXPECT_EQ(ps.ParticleCount(), 6);
}

TEST_F(EffectsTest, AMovingTrailKeepsItsLifetimeOfPointsAndDrawsThemInOrder) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto& go = GameObject::Create("Mover");
    auto& trail = go.AddComponent<TrailRenderer>();
    // At 60 fps this is 30 frames of points; the bounds of 29 and 31 allow for one frame either
    // way at the edge.
    trail.m_time = 0.5f;
    // Long enough for many rounds of expired points leaving the front of the buffer.
    for (int i = 0; i < 300; ++i) {
        go.GetTransform().SetPosition({0, 0, i * 0.1f});  // away from the camera, in view
        Frames(1);
        ASSERT_LE(trail.PointCount(), 31) << "frame " << i << ": 0.5 s at 60 fps";
    }
    EXPECT_GE(trail.PointCount(), 29);
    // One strip through the points (the newest lies where the head is), six indices per segment.
    ASSERT_FALSE(dev.Draws().empty());
    // For example, 30 points make 29 segments and 174 indices.
    EXPECT_EQ(dev.Draws().back().indexCount, static_cast<uint32_t>(trail.PointCount() - 1) * 6);
}

TEST_F(EffectsTest, TrailPointsExpireAndIgnoreTimeScaleWhenAsked) {
    UseRecording();
    MakeCamera({0, 0, -10});
    auto& go = GameObject::Create("Mover");
    auto& trail = go.AddComponent<TrailRenderer>();
    trail.m_time = 0.5f;
    for (int i = 0; i < 20; ++i) {
        go.GetTransform().SetPosition({i * 0.2f, 0, 0});
        Frames(1);
    }
    // 0.5 s at 60 fps keeps about 30 frames; 20 frames in, all points are young.
    EXPECT_EQ(trail.PointCount(), 20);
    // 40 frames last about 0.67 s, longer than the 0.5 s a point lives.
    Frames(40);  // standing still: no new points, the old ones age out (the head stays)
    EXPECT_LE(trail.PointCount(), 1);

    auto moveFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            go.GetTransform().Translate({0.2f, 0, 0});
            Frames(1);
        }
    };
    // Scaled time now stands still, so points can only age by the unscaled clock.
    Time::SetTimeScale(0);
    trail.m_ignoreTimeScale = true;
    moveFrames(5);
    EXPECT_GE(trail.PointCount(), 5);
    Frames(40);
    EXPECT_LE(trail.PointCount(), 1) << "unscaled time ages points even when the game is paused";

    trail.m_ignoreTimeScale = false;
    // Removes the head left over from the part before, so that the five moves give exactly five
    // points.
    trail.Clear();
    moveFrames(5);
    // The same wait emptied the trail on unscaled time, so points that survive it must be ageing
    // by the stopped clock.
    Frames(40);
    EXPECT_EQ(trail.PointCount(), 5) << "scaled time stands still at time scale 0";
}

// Collects one renderer's draws for a given view, keeping the geometry.
struct CaptureCollector : RenderCollector {
    // Keeps only a pointer, so the view must outlive the collector.
    explicit CaptureCollector(const CameraView& view) { m_view = &view; }
    void AddMesh(const MeshPtr&, int, const Material*, const Mat4&, const Color&, bool, int,
                 const SkinBinding*) override {}
};

TEST_F(EffectsTest, ATrailsWidthAndColourFollowTheAgeOfEachPointNotItsPlaceAlongTheStrip) {
    UseRecording();
    auto& go = GameObject::Create("Mover");
    auto& trail = go.AddComponent<TrailRenderer>();
    // With a lifetime of 1 s, the age in seconds is also the position on the curve and the
    // gradient. At age 0.25 the width is 2 * 0.75 = 1.5 and alpha is 0.75.
    trail.m_time = 1;
    // The first moves are tiny, 0.002 from frame 0 to frame 1; any minimum distance above that
    // would drop points and break the pairing with the recorded list.
    trail.m_minVertexDistance = 0;
    trail.m_widthMultiplier = 2;
    trail.m_widthCurve = Curve::Linear(0, 1, 1, 0);
    trail.m_colorGradient = Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {0, 1}});
    // Speeding up: equal steps in time are unequal steps along the strip.
    std::vector<std::pair<float, float>> dropped;  // x, time
    for (int i = 0; i < 30; ++i) {
        // The point of frame 15 is about half as old as the oldest one but lies 73 % of the way
        // from head to tail, so widths taken by distance would clearly fail.
        float x = 0.002f * static_cast<float>(i * i);
        go.GetTransform().SetPosition({x, 0, 0});
        Frames(1);
        // Read after the frame, so it is the time of the very frame that dropped the point.
        dropped.emplace_back(x, Time::TimeSinceStart());
    }
    CameraView view;
    view.position = {0, 0, -10};
    CaptureCollector c(view);
    trail.Collect(c);
    // Two vertices for each point. The oldest is 29 frames or 0.48 s old, so none has expired.
    ASSERT_EQ(c.transientVertices.size(), dropped.size() * 2);
    const float now = Time::TimeSinceStart();
    for (size_t i = 0; i < dropped.size(); ++i) {
        // Head first: pair i is the point dropped i frames ago.
        const auto& [x, time] = dropped[dropped.size() - 1 - i];
        const GpuVertex& a = c.transientVertices[2 * i];
        const GpuVertex& b = c.transientVertices[2 * i + 1];
        float age = now - time;
        // The two vertices lie on opposite edges of the strip, so their midpoint is the point
        // itself and their distance is the width.
        ASSERT_NEAR((a.position.x + b.position.x) * 0.5f, x, 1e-4f) << i;
        EXPECT_NEAR(glm::length(a.position - b.position), 2 * (1 - age), 1e-3f) << "point " << i;
        EXPECT_NEAR(a.color.a, 1 - age, 1e-3f) << "point " << i;
    }
}

// Trails whose points were dropped in the same frames share their ages: whatever differs between them
// (curve, multiplier, colour or alpha keys) still shows, whichever was drawn before.
TEST_F(EffectsTest, TrailsOfTheSameAgesEachDrawTheirOwnWidthAndColour) {
    UseRecording();
    // Both trails of a pair start from these same settings, so a case's one change is the only
    // difference in looks.
    auto make = [](const char* name) -> TrailRenderer& {
        auto& t = GameObject::Create(name).AddComponent<TrailRenderer>();
        t.m_time = 1;
        t.m_minVertexDistance = 0;
        t.m_widthMultiplier = 1;
        t.m_widthCurve = Curve::Linear(0, 1, 1, 0);
        t.m_colorGradient = Gradient({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 1}});
        return t;
    };
    // The label goes into every failure message, as all cases share the same checks.
    struct Case {
        const char* what;
        void (*change)(TrailRenderer&);
    };
    const Case cases[] = {
        {"curve", [](TrailRenderer& t) { t.m_widthCurve = Curve::Linear(0, 0.5f, 1, 0.5f); }},
        {"multiplier", [](TrailRenderer& t) { t.m_widthMultiplier = 3; }},
        {"colour keys",
         [](TrailRenderer& t) {
             t.m_colorGradient = Gradient({{Color(0, 1, 0), 0}, {Color(0, 1, 0), 1}}, {{1, 0}, {0, 1}});
         }},
        {"alpha keys",
         [](TrailRenderer& t) {
             t.m_colorGradient = Gradient({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{0.5f, 0}, {0.5f, 1}});
         }},
    };
    for (const Case& k : cases) {
        TrailRenderer& a = make("A");
        TrailRenderer& b = make("B");
        k.change(b);
        for (int i = 0; i < 6; ++i) {
            a.GetTransform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
            // Same x in the same frames, only one unit higher: B's points have the ages of A's.
            b.GetTransform().SetPosition({0.1f * static_cast<float>(i), 1, 0});
            Frames(1);
        }
        CameraView view;
        view.position = {0, 0, -10};
        // A is collected before and after B. The second pass must match the first exactly, which
        // shows that drawing B left nothing behind that alters A.
        CaptureCollector first(view), second(view), again(view);
        a.Collect(first);
        b.Collect(second);
        a.Collect(again);
        ASSERT_EQ(first.transientVertices.size(), second.transientVertices.size()) << k.what;
        ASSERT_EQ(first.transientVertices.size(), again.transientVertices.size()) << k.what;
        bool differs = false;
        for (size_t v = 0; v < first.transientVertices.size(); v += 2) {
            const GpuVertex* pa = &first.transientVertices[v];
            const GpuVertex* pb = &second.transientVertices[v];
            const GpuVertex* pc = &again.transientVertices[v];
            float widthA = glm::length(pa[0].position - pa[1].position);
            float widthB = glm::length(pb[0].position - pb[1].position);
            EXPECT_EQ(widthA, glm::length(pc[0].position - pc[1].position)) << k.what << " pair " << v / 2;
            EXPECT_EQ(pa[0].color, pc[0].color) << k.what << " pair " << v / 2;
            // One differing pair is enough, since a changed curve or gradient may still agree with
            // the old one at some ages.
            differs |= widthA != widthB || !(pa[0].color == pb[0].color);
        }
        EXPECT_TRUE(differs) << k.what;
        // B's own values: its settings at the ages of A's points (A's width is 1 - age).
        for (size_t v = 0; v < first.transientVertices.size(); v += 2) {
            // A's width is 1 - age, so the age can be read back from its geometry. In the
            // multiplier case a width of 0.95 means age 0.05, and B must be 0.95 * 3 = 2.85 wide.
            float ageA = 1 - glm::length(first.transientVertices[v].position -
                                         first.transientVertices[v + 1].position);
            float width = b.m_widthCurve.Evaluate(ageA) * b.m_widthMultiplier;
            EXPECT_NEAR(
                glm::length(second.transientVertices[v].position - second.transientVertices[v + 1].position),
                width, 1e-4f)
                << k.what << " pair " << v / 2;
            Color want = b.m_colorGradient.Evaluate(ageA);
            EXPECT_NEAR(second.transientVertices[v].color.g, want.g, 1e-4f) << k.what;
            EXPECT_NEAR(second.transientVertices[v].color.a, want.a, 1e-4f) << k.what;
        }
        Destroy(a.GetGameObject());
        Destroy(b.GetGameObject());
        Frames(1);
    }
}

// Mixes geometry copied in with AddTransient and strips written directly into the shared arrays.
// Each kind comes after the other, so a wrong vertex offset in either shows up.
TEST_F(EffectsTest, StripsBuiltInPlaceAndCopiedGeometryIndexTheirOwnVertices) {
    UseRecording();
    auto& line = GameObject::Create("Line").AddComponent<LineRenderer>();
    line.m_positions = {{-2, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    line.m_numCapVertices = 2;
    auto& mover = GameObject::Create("Mover");
    auto& trail = mover.AddComponent<TrailRenderer>();
    trail.m_minVertexDistance = 0;
    for (int i = 0; i < 4; ++i) {
        mover.GetTransform().SetPosition({static_cast<float>(i), 0, 1});
        Frames(1);
    }
    CameraView view;
    view.position = {0, 0, -10};
    CaptureCollector c(view);
    // Only counts and indices are checked, so the vertex values do not matter.
    GpuVertex quad[4];
    const uint32_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    const Material* m = DefaultEffectMaterial().get();
    c.AddTransient(quad, quadIndices, m, Mat4(1), Color::White());
    line.Collect(c);
    // No material: dropped, and what was built for it goes again.
    RenderCollector::TransientMark mark = c.BeginTransient();
    c.transientVertices.resize(c.transientVertices.size() + 3);
    c.transientIndices.insert(c.transientIndices.end(), {0, 1, 2});
    c.EndTransient(mark, nullptr, Mat4(1), Color::White());
    EXPECT_EQ(c.transientVertices.size(), mark.vertices);
    EXPECT_EQ(c.transientIndices.size(), mark.indices);
    trail.Collect(c);
    c.AddTransient(quad, quadIndices, m, Mat4(1), Color::White());
    // Quad, line, trail, quad: the triangle without a material leaves no item.
    ASSERT_EQ(c.items.size(), 4u);
    // An item's lowest and highest index must hit exactly the first and last vertex of its own
    // range. The first quad takes vertices 0 to 3, so the line has to start at index 4, although
    // the quad's own indices began at 0.
    for (const DrawItem& it : c.items) {
        ASSERT_LE(it.firstIndex + it.indexCount, c.transientIndices.size());
        uint32_t lo = UINT32_MAX, hi = 0;
        for (uint32_t i = it.firstIndex; i < it.firstIndex + it.indexCount; ++i) {
            lo = std::min(lo, c.transientIndices[i]);
            hi = std::max(hi, c.transientIndices[i]);
        }
        EXPECT_EQ(lo, it.firstVertex) << "item " << it.sequence;
        EXPECT_EQ(hi + 1, it.firstVertex + it.vertexCount) << "item " << it.sequence;
    }
}

TEST_F(EffectsTest, LineWidthsShapeTheStrip) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto& line = GameObject::Create("Line").AddComponent<LineRenderer>();
    line.m_positions = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    line.m_startWidth = 1;
    line.m_endWidth = 0;
    Frames(1);
    ASSERT_EQ(dev.Draws().size(), 1u);
    EXPECT_EQ(dev.Draws()[0].indexCount, 12u) << "two segments, two triangles each";
    line.m_numCapVertices = 4;
    Frames(1);
    // Four cap vertices split each round end into five triangles: 12 + 2 * 5 * 3 = 42 indices.
    EXPECT_EQ(dev.Draws()[0].indexCount, 12u + 2 * 5 * 3) << "two fans of five triangles";
    // A single point has no segment, and the caps, still switched on, must vanish with it.
    line.m_positions.resize(1);
    Frames(1);
    EXPECT_TRUE(dev.Draws().empty()) << "one point draws nothing";
}

TEST_F(EffectsTest, SpritesBillboardsAndTextDrawTransparent) {
    auto& dev = UseRecording();
    MakeCamera({0, 0, -10});
    auto sprite = Sprite::FromTexture(Texture::FromImage(Image(64, 32, {255, 255, 255, 255})));
    auto& sr = GameObject::Create("Sprite").AddComponent<SpriteRenderer>();
    sr.m_sprite = sprite;
    sr.m_color = {1, 0, 0, 1};
    // The sprite is 64 / 100 = 0.64 wide, and extents are half sizes, hence 0.32.
    EXPECT_NEAR(sr.WorldBounds().extents.x, 0.32f, 0.01f) << "64 px at 100 px per unit";
    GameObject::Create("Billboard").AddComponent<Billboard>();
    auto& text = GameObject::Create("Text").AddComponent<WorldText>();
    text.m_text = "Hi";
    Frames(1);
    // One draw for each object: both letters of the text share a single draw.
    ASSERT_EQ(dev.Draws().size(), 3u);
    for (auto& d : dev.Draws()) EXPECT_EQ(d.state.blend, BlendMode::Alpha);
    EXPECT_GT(text.Size().x, 0.3f);
}

}  // namespace

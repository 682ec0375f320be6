/*
 * Plays sprite animations in fixed frames and compares the ordered start, sprite and end
 * notifications with what each call should raise. Starting a run shows the current frame at once,
 * and further frames follow at intervals of the duration divided by the number of sprites. A run
 * without looping raises its end together with the last sprite. The frame index names the next
 * sprite to show, which explains where a stopped run goes on and why a finished one stands past
 * the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/sprite/SpriteAnimator.h"

using namespace engine;
using kit::SpriteAnimator;

namespace {

// Records every notification with the scaled time it came at; sprites are reported by name.
struct Recording {
    struct Entry {
        std::string what;
        float time;
    };
    std::vector<Entry> entries;
    // The handlers capture this, so a recording must stay at one address while attached. Assigning
    // a fresh Recording to the fixture's member keeps that address.
    std::vector<Connection> connections;

    void Attach(SpriteAnimator& a) {
        connections.push_back(a.OnAnimationStart.Connect([this] { Add("start"); }));
        connections.push_back(a.OnAnimationEnd.Connect([this] { Add("end"); }));
        connections.push_back(
            a.OnSetSprite.Connect([this](const SpritePtr& s) { Add(s ? s->name : "null"); }));
    }
    void Add(std::string what) { entries.push_back({std::move(what), Time::TimeSinceStart()}); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.what);
        return out;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const Entry& e : entries) n += e.what == what;
        return n;
    }
};

class SpriteAnimatorTest : public kittest::FrameTest {
  protected:
    /// An animator of `frames` sprites named "0", "1", ... with a sprite renderer beside it, created the way
    /// content creates it (fields set before its creation hook).
    SpriteAnimator& Make(int frames, float duration, bool loop = false, bool autoPlay = false) {
        GameObject& go = GameObject::Create("Flipbook");
        // Kept inactive while the fields are filled in; otherwise auto play could start before
        // there are sprites or a duration.
        go.SetActive(false);
        renderer = &go.AddComponent<SpriteRenderer>();
        auto& a = go.AddComponent<SpriteAnimator>();
        for (int i = 0; i < frames; ++i) {
            auto s = std::make_shared<Sprite>();
            s->name = std::to_string(i);
            a.m_sprites.push_back(s);
        }
        a.m_animationDuration = duration;
        a.m_loop = loop;
        a.m_autoPlay = autoPlay;
        // Attached before activation, so the notifications of an auto-played first frame are
        // recorded too.
        rec.Attach(a);
        go.SetActive(true);
        return a;
    }
    /// Frames until scaled time has advanced by `seconds` (rounded to whole frames).
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / kittest::kFrame))); }

    SpriteRenderer* renderer = nullptr;
    Recording rec;
};

TEST_F(SpriteAnimatorTest, FourFramesOverASecondShowAtEvenStepsAndEndWithTheLast) {
    auto& a = Make(4, 1.0f);
    float t0 = Time::TimeSinceStart();
    a.PlayAnimation();
    Seconds(1.5f);
    ASSERT_EQ(rec.Names(), (std::vector<std::string>{"start", "0", "1", "2", "3", "end"}));
    // Each of the four sprites gets 0.25 s. The end comes with the last sprite at 0.75, not after
    // a full second.
    const float expected[] = {0, 0, 0.25f, 0.5f, 0.75f, 0.75f};
    for (size_t i = 0; i < rec.entries.size(); ++i)
        EXPECT_NEAR(rec.entries[i].time - t0, expected[i], kittest::kFrame * 1.01f) << rec.entries[i].what;
    EXPECT_EQ(renderer->m_sprite->name, "3");
    // One past the last sprite: the index has moved on although nothing follows.
    EXPECT_EQ(a.FrameIndex(), 4);
    EXPECT_TRUE(a.HasAnimationEnded());
    // The flag stays set after a natural end: playing again does nothing until re-enabled.
    EXPECT_TRUE(a.IsAnimationRunning());
    // Ignored because the running flag is still set.
    a.PlayAnimation();
    Seconds(0.5f);
    EXPECT_EQ(rec.Count("start"), 1);
    // ... and disabling then raises the end a second time.
    a.SetEnabled(false);
    EXPECT_EQ(rec.Count("end"), 2);
}

TEST_F(SpriteAnimatorTest, SlowMotionSlowsThePace) {
    auto& a = Make(4, 1.0f);
    Time::SetTimeScale(0.5f);
    float real0 = Time::UnscaledTime();
    a.PlayAnimation();
    float realEnd = -1;
    // Real time is taken inside the handler, since the recorder keeps scaled time. The run needs
    // 0.75 s of scaled time, which is 1.5 s at half speed, and the 120 frames leave room for it.
    auto c = a.OnAnimationEnd.Connect([&] { realEnd = Time::UnscaledTime(); });
    Frames(120);
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(realEnd - real0, 1.5f, kittest::kFrame * 1.01f);
}

TEST_F(SpriteAnimatorTest, FrameIndexIsStoredModuloTheFrames) {
    struct Case {
        int32_t set;
        int32_t stored;
    };
    // Negative values wrap from the end. In C++ -6 % 4 is -2, so 4 has to be added to reach 2.
    const Case cases[] = {{6, 2}, {4, 0}, {3, 3}, {0, 0}, {-1, 3}, {-6, 2}};
    auto& a = Make(4, 1.0f);
    for (const Case& c : cases) {
        a.SetFrameIndex(c.set);
        EXPECT_EQ(a.FrameIndex(), c.stored) << c.set;
    }
    a.SetFrameIndex(6);
    a.PlayAnimation();
    // The index stored just before the run chooses its first sprite.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "2"}));
}

TEST_F(SpriteAnimatorTest, StopRaisesNoEndAndALaterPlayGoesOnFromTheCurrentFrame) {
    auto& a = Make(4, 1.0f);
    a.PlayAnimation();
    Seconds(0.3f);  // frames 0 and 1 shown
    a.StopAnimation();
    Seconds(0.5f);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "0", "1"}));
    EXPECT_FALSE(a.IsAnimationRunning());

    a.PlayAnimation();
    Seconds(1.0f);
    // The second run raises its own start and continues with sprite 2, because sprite 1 had
    // already been shown when the first was stopped.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "0", "1", "start", "2", "3", "end"}));
}

TEST_F(SpriteAnimatorTest, PlayWhileAStoppedRunWaitsLeavesExactlyOneRun) {
    auto& a = Make(4, 1.0f, /*loop=*/true);
    a.PlayAnimation();
    Seconds(0.1f);
    a.StopAnimation();
    a.PlayAnimation();  // the stopped run is still waiting for its next step
    // The new run goes on from frame 1 at once, then one frame every quarter second, not two.
    ASSERT_EQ(rec.Names().back(), "1");
    rec.entries.clear();
    Seconds(0.9f);
    // Sprite 1 was shown at the restart, so 0.9 s brings three more, at 0.25, 0.5 and 0.75. A
    // surviving old run would add extra entries in between.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"2", "3", "0"}));
}

TEST_F(SpriteAnimatorTest, DisablingEndsANonLoopingRunButNotALoopingOne) {
    struct Case {
        bool loop;
        int ends;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        // Clears the counts of the previous case before Make attaches the new animator to the same
        // recorder.
        rec = Recording{};
        auto& a = Make(4, 1.0f, c.loop);
        a.PlayAnimation();
        Seconds(0.3f);
        a.SetEnabled(false);
        EXPECT_EQ(rec.Count("end"), c.ends) << "loop " << c.loop;
        // Disabling stops the routine: nothing more is shown.
        size_t shown = rec.entries.size();
        // Long enough for four more sprites if the run had survived.
        Seconds(1.0f);
        EXPECT_EQ(rec.entries.size(), shown);
    }
}

TEST_F(SpriteAnimatorTest, AutoPlayStartsFromTheFirstFrameOnEveryEnable) {
    auto& a = Make(4, 1.0f, /*loop=*/true, /*autoPlay=*/true);
    // Sprites 0 to 2 have been shown by now, so going on would give sprite 3. Enabling with auto
    // play starts over at 0, unlike a play after a stop.
    Seconds(0.6f);
    a.SetEnabled(false);
    rec.entries.clear();
    a.SetEnabled(true);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "0"}));
    EXPECT_TRUE(a.IsAutoPlaying());
}

TEST_F(SpriteAnimatorTest, ADurationChangeSetsThePace) {
    auto& a = Make(4, 1.0f);
    EXPECT_FLOAT_EQ(a.FrameDeltaTime(), 0.25f);
    a.SetAnimationDuration(2.0f);
    // The interval follows the new duration at once: 2 s over 4 sprites is 0.5 s.
    EXPECT_FLOAT_EQ(a.FrameDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(a.AnimationDuration(), 2.0f);
}

TEST_F(SpriteAnimatorTest, ARunAfterAFinishedPassStartsOverInsteadOfReadingPastTheEnd) {
    auto& a = Make(2, 0.5f);
    a.PlayAnimation();
    Seconds(1.0f);
    // Equal to the number of sprites, so it is no valid index for the next run.
    ASSERT_EQ(a.FrameIndex(), 2);
    a.StopAnimation();  // clears the flag that a natural end leaves set
    rec.entries.clear();
    a.PlayAnimation();
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "0"}));
}

TEST_F(SpriteAnimatorTest, NoSpritesIsRefusedWithALogLine) {
    LogCapture log;
    auto& a = Make(0, 1.0f, /*loop=*/true);
    // Without sprites there is nothing to divide the duration by, so the result is 0.
    EXPECT_EQ(a.FrameDeltaTime(), 0.0f);
    a.PlayAnimation();
    // Taking the index modulo zero sprites would be undefined; the index stays at 0 instead.
    a.SetFrameIndex(3);
    Seconds(0.5f);
    EXPECT_TRUE(log.Contains("SpriteAnimator on \"Flipbook\" cannot play: it has no sprites"));
    EXPECT_FALSE(a.IsAnimationRunning());
    EXPECT_EQ(a.FrameIndex(), 0);
    EXPECT_TRUE(rec.entries.empty());
}

TEST_F(SpriteAnimatorTest, SpritesGivenAfterCreationPlayAtTheirPace) {
    auto& a = Make(0, 1.0f);
    for (const char* name : {"a", "b"}) {
        auto s = std::make_shared<Sprite>();
        s->name = name;
        // Added after activation, so the interval must come from the sprites present when the run
        // starts: 1 s over 2 is 0.5 s, the time of both "b" and the end.
        a.m_sprites.push_back(s);
    }
    a.PlayAnimation();
    Seconds(1.0f);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "a", "b", "end"}));
    EXPECT_NEAR(rec.entries.back().time - rec.entries.front().time, 0.5f, kittest::kFrame * 1.01f);
}

TEST_F(SpriteAnimatorTest, ANonPositivePaceIsRefused) {
    // Infinity would pass a test for greater than zero, and NaN fails every ordered comparison, so
    // both are tried beside zero and a negative value.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        LogCapture log;
        rec = Recording{};
        // A bad value can arrive in two ways. Here it is written into the field before activation,
        // and the refusal comes when the run is started.
        auto& a = Make(4, bad, /*loop=*/true);
        a.PlayAnimation();
        Seconds(0.1f);
        EXPECT_TRUE(log.Contains("its duration is not a positive number of seconds")) << bad;
        EXPECT_TRUE(rec.entries.empty()) << bad;

        auto& good = Make(4, 1.0f);
        // Here it comes through the setter, which logs the refusal and keeps the old duration and
        // pace.
        good.SetAnimationDuration(bad);
        EXPECT_FLOAT_EQ(good.AnimationDuration(), 1.0f) << bad;
        EXPECT_FLOAT_EQ(good.FrameDeltaTime(), 0.25f) << bad;
        EXPECT_TRUE(log.Contains("refused; a pass must take a positive time")) << bad;
    }
}

TEST_F(SpriteAnimatorTest, EmptyingTheSpritesDuringARunEndsItWithALogLine) {
    LogCapture log;
    auto& a = Make(4, 1.0f, /*loop=*/true);
    a.PlayAnimation();
    // Sprite 0 is already showing. The next step, due after 0.25 s, finds an empty list and has to
    // end the run, which as a loop would otherwise go on.
    a.m_sprites.clear();
    Seconds(0.5f);
    EXPECT_TRUE(log.Contains("stopped: it has no frames to show"));
    EXPECT_FALSE(a.IsAnimationRunning());
}

}  // namespace

/*
 * Runs coroutines on a component and checks in which frame each kind of wait resumes and which
 * events end a routine early. Waiter records frame numbers and flags for the tests to read, and
 * the manual clock makes a frame worth exactly 1/60 s, so the expected frames can be worked out.
 * Deactivating the object, destroying the component or stopping by handle ends a routine, while
 * disabling the component does not.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/Fixture.h"

using namespace engine;

namespace {

class Waiter : public Component {
  public:
    std::vector<int64_t> resumedAt;
    bool finished = false;
    // Awaits one thing chosen by kind, then records the frame in which it resumed. A kind outside
    // 0 to 5 awaits nothing and goes straight to the record.
    Routine Wait(int kind, float seconds) {
        switch (kind) {
            case 0:
                co_await WaitFrame{};
                break;
            case 1:
                co_await WaitSeconds{seconds};
                break;
            case 2:
                co_await WaitUnscaledSeconds{seconds};
                break;
            case 3:
                co_await WaitRealSeconds{seconds};
                break;
            case 4:
                co_await WaitPhysicsStep{};
                break;
            case 5:
                co_await WaitUntil{[this] { return Time::FrameCount() >= 3; }};
                break;
        }
        resumedAt.push_back(Time::FrameCount());
        finished = true;
    }
    Routine Forever() {
        // The destructor sets the flag when the coroutine's locals are destroyed. The loop has no
        // exit of its own, so the flag turns true only when the suspended routine is torn down
        // from outside.
        struct Guard {
            bool* flag;
            ~Guard() { *flag = true; }
        } g{&frameDestroyed};
        for (;;) {
            ++ticks;
            co_await WaitFrame{};
        }
    }
    Routine Parent() {
        co_await Child();
        resumedAt.push_back(Time::FrameCount());
    }
    Routine Child() {
        co_await WaitFrame{};
        co_await WaitFrame{};
        childDone = true;
    }
    int ticks = 0;
    bool frameDestroyed = false;
    bool childDone = false;
};

class RoutineTest : public test::RuntimeTest {};

struct WaitCase {
    const char* name;
    int kind;
    float seconds;
    float timeScale;
    int64_t expectedFrame;
};

TEST_F(RoutineTest, EveryWaitKindResumesOnTheRightFrame) {
    // Frames are 1/60 s apart; the routine starts after frame 0 and resumes in the frame given.
    const WaitCase cases[] = {
        {"frame", 0, 0, 1, 1},
        {"scaled 0.09s", 1, 0.09f, 1, 6},
        {"scaled at half speed", 1, 0.09f, 0.5f, 11},
        {"unscaled ignores time scale", 2, 0.09f, 0.0f, 6},
        {"real time", 3, 0.09f, 0.0f, 6},
        {"until frame 3", 5, 0, 1, 3},
        {"zero seconds still waits a frame", 1, 0.0f, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own runtime, so that its expected frame is counted from zero and not
        // from where the previous case stopped.
        engine::Runtime rt(engine::RuntimeOptions{1.0 / 60.0, nullptr});
        Time::SetTimeScale(c.timeScale);
        auto& w = GameObject::Create("w").AddComponent<Waiter>();
        rt.Step();  // frame 0
        w.StartRoutine(w.Wait(c.kind, c.seconds));
        // The limit of 30 frames turns a wait that does not resume into a failed assertion instead
        // of an endless loop.
        for (int i = 0; i < 30 && !w.finished; ++i) rt.Step();
        ASSERT_TRUE(w.finished);
        EXPECT_EQ(w.resumedAt[0], c.expectedFrame);
    }
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterAStep) {
    Time::SetFixedDeltaTime(0.02f);
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    Frames(1);
    w.StartRoutine(w.Wait(4, 0));
    Frames(1);  // 1/60 s < 0.02 s: no step yet
    EXPECT_FALSE(w.finished);
    // The second frame brings the time to about 0.033 s, enough for one step of 0.02 s.
    Frames(1);
    EXPECT_TRUE(w.finished);
    Time::SetFixedDeltaTime(0.0f);  // physics off: never resumes
    auto& w2 = GameObject::Create("w2").AddComponent<Waiter>();
    w2.StartRoutine(w2.Wait(4, 0));
    Frames(10);
    EXPECT_FALSE(w2.finished);
}

TEST_F(RoutineTest, StopsWithItsComponentAndWhenTheObjectIsDeactivated) {
    GameObject& go = GameObject::Create("w");
    auto& w = go.AddComponent<Waiter>();
    w.StartRoutine(w.Forever());
    Frames(3);
    EXPECT_EQ(w.ticks, 3);  // the first tick runs synchronously in StartRoutine, then frames 1 and 2
    go.SetActive(false);
    EXPECT_TRUE(w.frameDestroyed);  // locals of the coroutine were released
    Frames(3);
    go.SetActive(true);
    Frames(3);
    EXPECT_EQ(w.ticks, 3);  // not resumed by reactivation

    GameObject& go2 = GameObject::Create("w2");
    auto& w2 = go2.AddComponent<Waiter>();
    w2.StartRoutine(w2.Forever());
    Destroy(w2);
    Frames(2);
    // The count covers the whole scene, so the routine of the deactivated object has to be gone as
    // well as that of the destroyed component.
    EXPECT_EQ(scene().RoutineCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    w.StartRoutine(w.Forever());
    w.SetEnabled(false);
    Frames(3);
    EXPECT_EQ(w.ticks, 3);
}

TEST_F(RoutineTest, NestedRoutineIsAwaited) {
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    Frames(1);
    w.StartRoutine(w.Parent());
    Frames(2);
    EXPECT_TRUE(w.childDone);
    // The two frames were used up by the waits in Child. Parent does not go on in the frame in
    // which Child ends, but in the next one.
    EXPECT_TRUE(w.resumedAt.empty());
    Frames(1);
    ASSERT_EQ(w.resumedAt.size(), 1u);
}

TEST_F(RoutineTest, StopRoutineByHandle) {
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    RoutineHandle h = w.StartRoutine(w.Forever());
    Frames(1);
    w.StopRoutine(h);
    Frames(2);
    // The single tick is the one made inside StartRoutine; the frame before the stop did not add
    // another.
    EXPECT_EQ(w.ticks, 1);
    EXPECT_TRUE(w.frameDestroyed);
}

}  // namespace

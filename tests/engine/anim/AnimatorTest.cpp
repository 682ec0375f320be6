/*
 * Drives an Animator with controller fixtures and checks what it leaves on the objects: scale,
 * child position, alpha, active flags, events and state info. The fixture class owns the runtime
 * and builds a small object tree for the clips to pose. A test builds that tree, sets parameters
 * or calls Play, steps some frames and reads the result. The first step of a new animator lets no
 * time pass, so n frames amount to (n - 1) * 0.1 s of clip time. The final test needs no runtime
 * and hands broken controllers straight to the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiImage.h"

using namespace engine;

namespace animtest {

/// Counts the events it receives, both through the interface and as registered methods.
class EventCounter final : public Component, public IAnimationEventReceiver {
  public:
    // Filled through the interface. The ping test finds "Tick" here and its argument in lastTick,
    // so one clip event arrives by both routes.
    std::vector<std::string> received;
    int pings = 0;
    int lastTick = 0;
    void OnAnimationEvent(const AnimationEvent& e) override { received.push_back(e.functionName); }
    void Ping() { ++pings; }
    void Tick(int value) { lastTick = value; }
};

}  // namespace animtest

// A clip event carries its function name as text; registration lets that text reach a C++ method,
// and Tick also takes the event's int argument.
ENGINE_REGISTER_METHOD(animtest::EventCounter, Ping);
ENGINE_REGISTER_METHOD(animtest::EventCounter, Tick);

namespace {

using animtest::EventCounter;

// Time advances 0.1 s per Step whatever the wall clock does, so the expected poses can be worked
// out by hand.
class AnimatorTest : public ::testing::Test {
  protected:
    AnimatorTest() : runtime(RuntimeOptions{0.1, nullptr}) {
        Assets::SetRoots({std::string(SLICEWAY_TEST_FIXTURES) + "/engine/anim/fixtures"});
        // The asset cache is shared between tests, so it is emptied here and again in the
        // destructor to keep one root's controllers from answering for another's.
        Assets::ClearCache();
    }
    ~AnimatorTest() override { Assets::ClearCache(); }

    // Builds Animated/Child/Badge, the paths the tests look up with Find. Badge starts inactive so
    // that a clip switching it on is visible. The controller is named before the first step, and
    // the returned reference belongs to the new object.
    Animator& Make(const std::string& controller) {
        GameObject& go = GameObject::Create("Animated");
        GameObject& child = GameObject::Create("Child", go.GetTransform());
        child.AddComponent<RectTransform>();
        child.AddComponent<UiImage>();
        GameObject& badge = GameObject::Create("Badge", child.GetTransform());
        badge.SetActive(false);
        auto& a = go.AddComponent<Animator>();
        a.m_controller.Set(controller);
        return a;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    // Scale of the animated root itself. In the toggle controller it rests at 1 in Off and at 3 in
    // On.
    static float ScaleX(Animator& a) { return a.GetTransform().LocalScale().x; }

    Runtime runtime;
};

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    Animator& a = Make("anim/hit");
    int hitHash = Animator::StringToHash("Hit");
    Frames(2);
    EXPECT_EQ(ScaleX(a), 1.0f);
    a.SetTrigger("hit");
    // Counts rising edges, not frames spent in Hit. A trigger that stayed set would fire again
    // once the state returned to Idle, and entries would pass 1 within these 3 s.
    int entries = 0;
    bool wasInHit = false;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        bool inHit = a.GetCurrentAnimatorStateInfo(0).nameHash == hitHash;
        if (inHit && !wasInHit) ++entries;
        wasInHit = inHit;
    }
    EXPECT_EQ(entries, 1);  // back in Idle after the hit, and not again
    EXPECT_FALSE(wasInHit);
    EXPECT_FALSE(a.GetBool("hit"));
    EXPECT_EQ(ScaleX(a), 1.0f);
}

TEST_F(AnimatorTest, BoolTransitionBlendsOverItsDuration) {
    Animator& a = Make("anim/toggle");
    Frames(2);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Off"));
    a.SetBool("IsOn", true);
    Frames(1);  // the transition starts: nothing has moved yet
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("On"));
    EXPECT_FLOAT_EQ(ScaleX(a), 1.0f);
    // The blend runs from 1 to 3 over 0.5 s, so each 0.1 s step adds a fifth of the difference: 1
    // + 2 * 0.2 = 1.4, then 1.8, 2.2 and 2.6. The fifth step ends the transition at exactly 3.
    const float expected[] = {1.4f, 1.8f, 2.2f, 2.6f};
    for (float e : expected) {
        Frames(1);
        EXPECT_TRUE(a.IsInTransition(0));
        EXPECT_NEAR(ScaleX(a), e, 1e-4f);
    }
    Frames(1);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("On"));
    EXPECT_FLOAT_EQ(ScaleX(a), 3.0f);
    // With no transition running there is no next state, which reads as hash 0.
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).nameHash, 0);
}

TEST_F(AnimatorTest, ClipPosesChildrenGraphicsAndActiveFlags) {
    Animator& a = Make("anim/toggle");
    Transform& child = *a.GetTransform().Find("Child");
    GameObject& badge = a.GetTransform().Find("Child/Badge")->GetGameObject();
    // Looked up by base class; the UiImage added in Make is what answers.
    Graphic& graphic = *child.GetGameObject().GetComponent<Graphic>();
    a.SetBool("IsOn", true);  // stay in On
    // The second argument is a normalized start time. At 0.25 the child's y is 25 and alpha 0.75;
    // three more steps reach 0.55 and y 55, which is also past the point where the badge turns on.
    a.Play("On", 0.25f);
    Frames(1);  // first frame: no time passes
    EXPECT_NEAR(child.LocalPosition().y, 25.0f, 1e-3f);
    EXPECT_NEAR(graphic.Alpha(), 0.75f, 1e-4f);
    EXPECT_FALSE(badge.ActiveSelf());
    Frames(3);  // 0.55 s
    EXPECT_NEAR(child.LocalPosition().y, 55.0f, 1e-3f);
    EXPECT_TRUE(badge.ActiveSelf());
    // Back to a state that does not animate them: the values from before the animator touched them.
    a.SetBool("IsOn", false);
    a.Play("Off");
    // One step is enough for the restore, because Play switches at once instead of blending.
    Frames(1);
    EXPECT_NEAR(child.LocalPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(graphic.Alpha(), 1.0f, 1e-4f);
    EXPECT_FALSE(badge.ActiveSelf());
}

TEST_F(AnimatorTest, ClipEventFiresOncePerLoop) {
    Animator& a = Make("anim/ping");
    auto& counter = a.GetGameObject().AddComponent<EventCounter>();
    // The pings lie at the middle of each one-second pass, so 3.0 s covers 0.5, 1.5 and 2.5.
    Frames(31);  // 3.0 s after the first frame
    EXPECT_EQ(counter.pings, 3);
    EXPECT_EQ(counter.lastTick, 7);  // "int" argument
    int ticks = 0;
    // Adds 1 for each match, since the comparison converts to 0 or 1.
    for (auto& name : counter.received) ticks += name == "Tick";
    EXPECT_EQ(ticks, 4);  // at 0, 1, 2 and 3 s: each start of a pass
    // A long step crosses several passes and fires each one.
    a.Advance(2.0f);
    // Going from 3.0 s to 5.0 s in one call passes 3.5 and 4.5, which lifts the count from 3 to 5.
    EXPECT_EQ(counter.pings, 5);
}

TEST_F(AnimatorTest, StateInfoAndExitToANonLoopingState) {
    Animator& a = Make("anim/ping");
    a.GetGameObject().AddComponent<EventCounter>();
    Frames(6);  // 0.5 s
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.nameHash, Animator::StringToHash("Loop"));
    // The full path puts the layer name in front of the state name, so the two hashes differ.
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Loop"));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-5f);
    EXPECT_TRUE(info.loop);
    a.SetInteger("level", 2);  // not greater than 2
    Frames(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Loop"));
    a.SetInteger("level", 3);
    Frames(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Stop"));
    // 2.5 s, enough to pass the event at 2.0 s in Stop.
    Frames(25);
    info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_GE(info.normalizedTime, 0.999f);  // a clip that ended keeps counting
    EXPECT_FALSE(info.loop);
    EXPECT_EQ(a.GetGameObject().GetComponent<EventCounter>()->pings, 1 + 1);  // 0.5 in Loop, 2.0 in Stop

    // An animator without a controller must answer queries with zeros instead of failing.
    Animator& empty = GameObject::Create("Empty").AddComponent<Animator>();
    Frames(1);
    info = empty.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.nameHash, 0);
    EXPECT_EQ(info.fullPathHash, 0);
    EXPECT_EQ(info.length, 0.0f);
    EXPECT_FALSE(empty.IsInTransition(0));
}

TEST_F(AnimatorTest, DisabledAnimatorStopsAndStartsOverWhenEnabled) {
    Animator& a = Make("anim/toggle");
    Frames(1);
    a.SetBool("IsOn", true);
    // One step starts the transition and five complete it, which leaves two to spare in On.
    Frames(8);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("On"));
    float time = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    a.SetEnabled(false);
    Frames(3);
    EXPECT_FLOAT_EQ(ScaleX(a), 3.0f);  // the pose stays
    a.SetEnabled(true);
    // Checked before any step: enabling itself puts the state and the parameters back to their
    // defaults.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Off"));  // defaults again
    EXPECT_FALSE(a.GetBool("IsOn"));
    EXPECT_NE(a.GetCurrentAnimatorStateInfo(0).normalizedTime, time);
    a.SetBool("IsOn", true);  // set after enabling: kept
    Frames(1);
    EXPECT_TRUE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, UnknownParametersAndStatesWarnOnce) {
    Animator& a = Make("anim/toggle");
    LogCapture log;
    a.SetBool("Missing", true);
    a.SetBool("Missing", true);
    // A write of the wrong type is refused as a whole, so IsOn still reads false at the end.
    a.SetFloat("IsOn", 2.0f);  // wrong type
    a.Play("Nowhere");
    EXPECT_EQ(log.Count("no parameter \"Missing\""), 1);
    EXPECT_EQ(log.Count("has another type"), 1);
    EXPECT_EQ(log.Count("no state \"Nowhere\""), 1);
    EXPECT_FALSE(a.GetBool("IsOn"));
}

TEST(AnimatorControllerTest, BadControllersAreLoadErrorsWithTheirPath) {
    // Path is the JSON pointer the error must carry, empty for the whole document; message is only
    // a part of the expected text.
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {R"({"states": [{"name": "A", "clip": {"curves": [{"property": "size", "keys": [[0, 1]]}]}}]})",
         "/states/0/clip/curves/0/property", "unknown property"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})",
         "/states/0/transitions/0/to", "no state \"B\""},
        {R"({"parameters": [{"name": "f", "type": "float"}],
             "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "f", "mode": "If"}]}]}]})",
         "/states/0/transitions/0/conditions/0/mode", "does not fit"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "/states/0/transitions/0",
         "conditions or an exit time"},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"property": "alpha", "keys": [[1, 0], [0, 1]]}]}}]})",
         "/states/0/clip/curves/0/keys/1", "must increase"},
        {R"({"states": []})", "", "at least one state"},
        {R"({"parameters": [{"name": "t", "type": "trigger"}],
             "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "t", "mode": 1}]}]}]})",
         "/states/0/transitions/0/conditions/0/mode", "expected a string, got number"},
        {R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "function": "F", "int": 1099511627776}]}}]})",
         "/states/0/clip/events/0/int", "expected an integer from -2147483648 to 2147483647"},
        {R"({"states": [{"name": "A", "speed": 1e300}]})", "/states/0/speed",
         "expected a speed of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LoadContext ctx("anim/bad");
        EXPECT_FALSE(AnimatorController::FromJson("anim/bad", Json::parse(c.json), ctx));
        // Stops here on an empty list, because the failure message below reads the first error.
        ASSERT_FALSE(ctx.Errors().empty());
        bool found = false;
        // Path and message must match in the same error; further errors beside it are allowed.
        for (auto& e : ctx.Errors())
            found |= e.path == c.path && e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << ctx.Errors()[0].ToString();
    }
}

}  // namespace

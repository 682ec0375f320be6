// The world as a record store: ids that know their world, stale ids, the lock while contacts are
// delivered, and many bodies leaving in one frame.
#include <gtest/gtest.h>

#include "engine/content/Reflection.h"
#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using test::HookRecorder;

namespace {

class WorldTest : public test::PhysicsTest {};

TEST_F(WorldTest, IdsOfAnotherWorldAndStaleIdsAreRefused) {
    Scene& other = runtime.Scenes().PersistentScene();
    PhysicsWorld& otherWorld = *PhysicsWorld::Of(&other);
    ASSERT_NE(&otherWorld, &world());
    EXPECT_NE(otherWorld.Serial(), world().Serial());

    GameObject& box = DynamicBox("Box", {0, 5, 0});
    auto& body = *box.GetComponent<Rigidbody>();
    body.SetVelocity({1, 0, 0});
    BodyId id = body.Id();
    ColliderId collider = box.GetComponent<BoxCollider>()->Id();
    ASSERT_TRUE(world().IsValid(id));
    EXPECT_EQ(id.world, world().Serial());

    {
        LogCapture log;
        // The same slot numbers mean nothing in the other world.
        EXPECT_FALSE(otherWorld.IsValid(id));
        EXPECT_FALSE(otherWorld.IsValid(collider));
        EXPECT_EQ(otherWorld.GetVelocity(id), Vec3(0));
        otherWorld.SetVelocity(id, {0, 50, 0});
        Bounds b;
        EXPECT_FALSE(otherWorld.GetColliderBounds(collider, b));
        EXPECT_FALSE(log.Lines().empty());
    }
    EXPECT_EQ(body.Velocity(), Vec3(1, 0, 0));

    // Once the body is gone its id is stale, even after a new body takes the slot.
    Destroy(body);
    Steps(1);
    EXPECT_FALSE(world().IsValid(id));
    GameObject& next = DynamicBox("Next", {3, 5, 0});
    BodyId nextId = next.GetComponent<Rigidbody>()->Id();
    EXPECT_EQ(nextId.index, id.index);
    EXPECT_NE(nextId, id);
    {
        LogCapture log;
        world().SetVelocity(id, {0, 50, 0});
        EXPECT_EQ(world().GetVelocity(id), Vec3(0));
    }
    EXPECT_EQ(next.GetComponent<Rigidbody>()->Velocity(), Vec3(0));
    // A null id is no error: it is what a disabled component holds.
    LogCapture quiet;
    EXPECT_EQ(world().GetVelocity(BodyId{}), Vec3(0));
    EXPECT_TRUE(quiet.Lines().empty());
}

/// Asks the world for a step from inside a contact hook.
class ReentrantStepper : public Component {
  public:
    int64_t stepsBefore = -1, stepsAfter = -1;

  protected:
    void OnContactEnter(const Collision&) override {
        PhysicsWorld& w = *PhysicsWorld::Of(GetScene());
        stepsBefore = w.Stats().steps;
        w.PhysicsStep(0.02f);
        stepsAfter = w.Stats().steps;
    }
};

#ifdef NDEBUG
TEST_F(WorldTest, AStepAskedForWhileContactsAreDeliveredIsRefused) {
    Ground();
    GameObject& box = DynamicBox("Box", {0, 0.6f, 0});
    auto& stepper = box.AddComponent<ReentrantStepper>();
    LogCapture log;
    Steps(10);
    ASSERT_NE(stepper.stepsBefore, -1) << "the box never touched the ground";
    EXPECT_EQ(stepper.stepsAfter, stepper.stepsBefore);
    EXPECT_TRUE(log.Contains("refused while contacts are delivered"));
    // The world steps normally afterwards.
    int64_t steps = world().Stats().steps;
    Steps(1);
    EXPECT_EQ(world().Stats().steps, steps + 1);
}
#else
TEST_F(WorldTest, AStepAskedForWhileContactsAreDeliveredAsserts) {
    Ground();
    GameObject& box = DynamicBox("Box", {0, 0.6f, 0});
    box.AddComponent<ReentrantStepper>();
    EXPECT_DEATH(Steps(10), "delivers contacts");
}
#endif

TEST_F(WorldTest, HundredsLeavingInOneFrameLeaveTheRestUntouched) {
    Ground();
    auto& survivorLog = DynamicBox("Survivor", {0, 0.5f, 0}).AddComponent<HookRecorder>();
    std::vector<GameObject*> doomed;
    for (int i = 0; i < 300; ++i)
        doomed.push_back(&DynamicBox("Doomed", {float(i % 20 - 10) * 1.2f, 0.5f, float(i / 20 + 2) * 1.2f}));
    Steps(20);
    ASSERT_EQ(survivorLog.Count("contact enter"), 1);
    ASSERT_EQ(world().Stats().bodies, 301);

    for (GameObject* go : doomed) Destroy(*go);
    // New boxes made in the same frame may take the freed slots: they must get contacts of their own.
    std::vector<HookRecorder*> newcomers;
    for (int i = 0; i < 50; ++i)
        newcomers.push_back(
            &DynamicBox("Newcomer", {float(i % 10 - 5) * 1.5f, 1.0f, -4.0f - float(i / 10) * 1.5f})
                 .AddComponent<HookRecorder>());
    Steps(60);
    PhysicsWorldStats s = world().Stats();
    EXPECT_EQ(s.bodies, 51);
    EXPECT_EQ(s.colliders, 52);
    EXPECT_EQ(s.touchingPairs, 51);  // each box on the ground, nothing else
    EXPECT_EQ(survivorLog.Count("contact exit"), 0);
    for (HookRecorder* log : newcomers) {
        ASSERT_EQ(log->Count("contact enter"), 1);
        EXPECT_EQ(log->First("contact enter")->other, "Ground");
        EXPECT_NEAR(log->GetTransform().Position().y, 0.5f, 0.02f);
    }
}

TEST_F(WorldTest, AStackOfBoxesComesToRest) {
    Ground();
    std::vector<GameObject*> stack;
    for (int i = 0; i < 8; ++i)
        stack.push_back(&DynamicBox("Level", {0.02f * float(i % 2), 0.5f + 1.0f * i, 0}));
    Steps(300);
    for (int i = 0; i < 8; ++i) {
        Vec3 p = stack[i]->GetTransform().Position();
        EXPECT_NEAR(p.y, 0.5f + 1.0f * i, 0.05f) << "level " << i;
        EXPECT_NEAR(p.x, 0.02f * float(i % 2), 0.05f) << "level " << i;
        EXPECT_TRUE(stack[i]->GetComponent<Rigidbody>()->IsSleeping()) << "level " << i;
    }
}

}  // namespace

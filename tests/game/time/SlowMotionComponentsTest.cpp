/*
 * Checks what can ask for or forbid slow motion near the player: trigger volumes that remember the
 * player while it is inside, and enablers that count by distance and facing. Kinematic bodies are
 * moved through the volumes and the physics is stepped so that enters and exits arrive before the
 * queries run. Zones and enablers sit under a level object, which the NoSlowMotionZone and
 * SlowMotionEnabler queries take as their root, while the trigger query walks an ordered list. The
 * two queries that return a kind write it to `index` on success, and the tests expect -1 to
 * survive a failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsFixture.h"
#include "game/config/GameManagerData.h"
#include "game/time/NoSlowMotionZone.h"
#include "game/time/SlowMotionEnabler.h"
#include "game/time/SlowMotionTrigger.h"

using namespace engine;
using namespace game;

namespace {

// Adds to the physics fixture the bodies and zones these tests share. Bodies are kinematic, so
// they go exactly where MoveTo sends them and can overlap without pushing each other apart.
class SlowMotionComponentsTest : public test::PhysicsTest {
  protected:
    SlowMotionComponentsTest() { Physics::SetGravity(Vec3(0)); }

    /// The player as the game builds it: a kinematic body tagged "Player" whose collider sits on a child,
    /// all on the layer "Player".
    Rigidbody& Player(Vec3 position) {
        GameObject& player = GameObject::Create("Player");
        player.SetTag("Player");
        player.GetTransform().SetPosition(position);
        auto& body = player.AddComponent<Rigidbody>();
        body.SetKinematic(true);
        // The collider is on a child without the tag, so a zone has to get from the collider it
        // touches to the tagged body. The first test expects the recorded object to be this root,
        // not the capsule.
        GameObject& shape = GameObject::Create("Capsule", player.GetTransform());
        shape.AddComponent<SphereCollider>().m_radius = 0.4f;
        // Comes after the child is created, since the recursion can only reach children that
        // already exist.
        player.SetLayerRecursively(Layers::NameToLayer("Player"));
        return body;
    }
    /// Something else that moves through the zones: untagged, on the default layer.
    Rigidbody& Crate(Vec3 position) {
        GameObject& crate = DynamicBox("Crate", position, Vec3(0.5f));
        auto* body = crate.GetComponent<Rigidbody>();
        body->SetKinematic(true);
        return *body;
    }
    template <class T>
    T& Zone(Vec3 position, GameObject& parent) {
        GameObject& zone = StaticBox("Zone", position, Vec3(2));
        // The queries that take a level look below it, so a zone left outside would not be found.
        // The levels stand at the origin, so the zone's position is the same in the level's space
        // and in the world.
        zone.GetTransform().SetParent(&parent.GetTransform());
        zone.GetComponent<BoxCollider>()->m_isTrigger = true;
        return zone.AddComponent<T>();
    }
    void MoveTo(Rigidbody& body, Vec3 position) {
        body.MovePosition(position);
        // MovePosition takes effect during a step, not at the call. The steps let the body arrive
        // and the enter or exit be delivered before the test looks.
        Steps(2);
    }
};

TEST_F(SlowMotionComponentsTest, ZonesRecordOnlyThePlayerWhileItIsInside) {
    GameObject& level = GameObject::Create("Level");
    auto& trigger = Zone<SlowMotionTrigger>({0, 0, 0}, level);
    trigger.m_type = SlowMotionType::Slowest;
    auto& noSlowMo = Zone<NoSlowMotionZone>({6, 0, 0}, level);
    Rigidbody& player = Player({-5, 0, 0});
    Rigidbody& crate = Crate({-5, 0, 3});
    std::vector<Ref<SlowMotionTrigger>> triggers{Ref<SlowMotionTrigger>(trigger)};
    int32_t index = -1;

    // The crate enters first and alone, so a zone that recorded whatever touches it would fail
    // here.
    MoveTo(crate, {0, 0, 0});
    EXPECT_FALSE(trigger.IsCollidingWithPlayer());
    EXPECT_FALSE(SlowMotionTrigger::FirstHoldingPlayer(triggers, index));
    EXPECT_EQ(index, -1);

    MoveTo(player, {0, 0, 0.5f});
    EXPECT_TRUE(trigger.IsCollidingWithPlayer());
    EXPECT_TRUE(SlowMotionTrigger::FirstHoldingPlayer(triggers, index));
    EXPECT_EQ(index, static_cast<int32_t>(SlowMotionType::Slowest));
    MoveTo(crate, {0, 0, 6});  // something else leaving changes nothing
    EXPECT_TRUE(trigger.IsCollidingWithPlayer());

    // The same check for the other kind of zone: the crate is inside, while the player is still in
    // the trigger 6 m away.
    MoveTo(crate, {6, 0, 0});
    EXPECT_FALSE(NoSlowMotionZone::AnyHoldsPlayer(level));
    MoveTo(player, {6, 0, 0.5f});
    EXPECT_FALSE(trigger.IsCollidingWithPlayer());
    EXPECT_EQ(noSlowMo.m_player.Get(), &player.GetGameObject());
    EXPECT_TRUE(NoSlowMotionZone::AnyHoldsPlayer(level));
    MoveTo(crate, {6, 0, 6});
    EXPECT_TRUE(NoSlowMotionZone::AnyHoldsPlayer(level));

    noSlowMo.GetGameObject().SetActive(false);  // only active zones count
    EXPECT_FALSE(NoSlowMotionZone::AnyHoldsPlayer(level));
    noSlowMo.GetGameObject().SetActive(true);  // the player still inside is found again
    // Switching the zone back on is not enough by itself; the physics has to run before the player
    // is noticed again.
    Steps(2);
    EXPECT_TRUE(NoSlowMotionZone::AnyHoldsPlayer(level));
    MoveTo(player, {12, 0, 0});
    EXPECT_FALSE(noSlowMo.m_player);
    EXPECT_FALSE(NoSlowMotionZone::AnyHoldsPlayer(level));
}

// A zone or trigger switched off gets no exit: the player leaving meanwhile must not stay recorded.
TEST_F(SlowMotionComponentsTest, PlayerLeavingWhileAZoneIsOffIsNotRememberedAfterwards) {
    GameObject& level = GameObject::Create("Level");
    auto& trigger = Zone<SlowMotionTrigger>({0, 0, 0}, level);
    Zone<NoSlowMotionZone>({0, 0, 0}, level);
    Rigidbody& player = Player({0, 0, 0.5f});
    Steps(2);
    ASSERT_TRUE(trigger.IsCollidingWithPlayer());
    ASSERT_TRUE(NoSlowMotionZone::AnyHoldsPlayer(level));
    // Switching off the parent takes both zones out at once, so the player's move to x = 8 happens
    // with neither of them listening.
    level.SetActive(false);
    MoveTo(player, {8, 0, 0});
    level.SetActive(true);
    Steps(2);
    EXPECT_FALSE(trigger.IsCollidingWithPlayer());
    EXPECT_FALSE(NoSlowMotionZone::AnyHoldsPlayer(level));
    // Coming back in must be recorded as usual, which shows that forgetting the player did not
    // leave the zones deaf.
    MoveTo(player, {0, 0, 0.5f});
    EXPECT_TRUE(trigger.IsCollidingWithPlayer());
    EXPECT_TRUE(NoSlowMotionZone::AnyHoldsPlayer(level));
}

TEST_F(SlowMotionComponentsTest, FirstTriggerInOrderThatHoldsThePlayerGivesTheKind) {
    GameObject& level = GameObject::Create("Level");
    GameObject& playerObject = GameObject::Create("Player");
    auto& slower = Zone<SlowMotionTrigger>({0, 0, 0}, level);
    slower.m_type = SlowMotionType::Slower;
    auto& slowest = Zone<SlowMotionTrigger>({0, 0, 0}, level);
    slowest.m_type = SlowMotionType::Slowest;
    std::vector<Ref<SlowMotionTrigger>> triggers{Ref<SlowMotionTrigger>(slower),
                                                 Ref<SlowMotionTrigger>(slowest)};

    int32_t index = -1;
    // The player is written in directly instead of being moved there, so only the order of the
    // list decides the outcome. The results also fix the numbers of the kinds: 2 for Slowest and 1
    // for Slower.
    slowest.m_player.Reset(&playerObject);
    EXPECT_TRUE(SlowMotionTrigger::FirstHoldingPlayer(triggers, index));
    EXPECT_EQ(index, 2);
    // Now both hold the player, and the earlier entry wins although the later one is slower.
    slower.m_player.Reset(&playerObject);
    EXPECT_TRUE(SlowMotionTrigger::FirstHoldingPlayer(triggers, index));
    EXPECT_EQ(index, 1);
    // The list still has its entry for the destroyed trigger. The query must skip it and go on to
    // the next, which brings the answer back to 2.
    Destroy(slower.GetGameObject());  // a trigger removed with its object no longer counts
    Steps(1);
    EXPECT_TRUE(SlowMotionTrigger::FirstHoldingPlayer(triggers, index));
    EXPECT_EQ(index, 2);
}

// The camera stands at the player, level, looking down +Z, unless a case says otherwise.
TEST_F(SlowMotionComponentsTest, EnablerCountsWhenNearAndFaced) {
    struct Case {
        const char* name;
        Vec3 position;
        float range;
        Vec3 cameraForward;
        bool expected;
    };
    // A range of 0 means the default of 4.25 m. At (1, 0, 3) the angle is 18.4 degrees, within 30;
    // at (2.5, 0, 2.5) it is 45 degrees at a distance of only 3.54 m, so the angle alone rejects
    // it. Height and camera pitch are left out of the angle: (0, 3, 1) lies 71.6 degrees above the
    // horizon and still counts as straight ahead.
    const Case cases[] = {
        {"ahead within the default range", {0, 0, 4}, 0, {0, 0, 1}, true},
        {"ahead beyond the default range", {0, 0, 4.5f}, 0, {0, 0, 1}, false},
        {"its own longer range", {0, 0, 6}, 8, {0, 0, 1}, true},
        {"its own shorter range", {0, 0, 3}, 2, {0, 0, 1}, false},
        {"inside the angle", {1, 0, 3}, 0, {0, 0, 1}, true},
        {"outside the angle", {2.5f, 0, 2.5f}, 0, {0, 0, 1}, false},
        {"behind", {0, 0, -2}, 0, {0, 0, 1}, false},
        {"high above but straight ahead", {0, 3, 1}, 0, {0, 0, 1}, true},
        {"camera tilted down", {0, 0, 3}, 0, {0, -0.8f, 0.6f}, true},
        {"camera looking straight down", {0, 0, 3}, 0, {0, -1, 0}, true},
        {"camera turned away", {0, 0, 3}, 0, {1, 0, 0}, false},
    };
    const GameManagerData data;  // 4.25 m, 30 degrees
    GameObject& camera = GameObject::Create("Camera");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& level = GameObject::Create("Level");
        GameObject& object = GameObject::Create("Enemy", level.GetTransform());
        object.GetTransform().SetPosition(c.position);
        auto& enabler = object.AddComponent<SlowMotionEnabler>();
        enabler.m_range = c.range;
        enabler.m_type = SlowMotionType::Slower;
        camera.GetTransform().SetRotation(LookRotation(c.cameraForward, Vec3(0, 1, 0)));
        // Looking straight down is parallel to the up vector given to LookRotation, which leaves
        // the roll undefined. A quarter turn about X takes +Z to -Y and gives this case a definite
        // pose.
        if (c.cameraForward == Vec3(0, -1, 0)) camera.GetTransform().SetRotation(AngleAxis(90, {1, 0, 0}));
        int32_t index = -1;
        EXPECT_EQ(SlowMotionEnabler::FirstInPlayerRange(level, Vec3(0), &camera.GetTransform(), data, index),
                  c.expected);
        // 1 is the number of Slower; -1 shows that a miss left the caller's value alone.
        EXPECT_EQ(index, c.expected ? 1 : -1);
        Destroy(level);
    }
}

TEST_F(SlowMotionComponentsTest, OnlyEnabledEnablersCountAndTheFirstInOrderWins) {
    GameObject& level = GameObject::Create("Level");
    GameObject& camera = GameObject::Create("Camera");
    // All the objects share one spot 2 m ahead, in range and faced, so only their state and their
    // order under the level can tell them apart.
    auto add = [&](SlowMotionType type) -> SlowMotionEnabler& {
        GameObject& o = GameObject::Create("Object", level.GetTransform());
        o.GetTransform().SetPosition({0, 0, 2});
        auto& e = o.AddComponent<SlowMotionEnabler>();
        e.m_type = type;
        return e;
    };
    SlowMotionEnabler& dead = add(SlowMotionType::Slowest);
    SlowMotionEnabler& hidden = add(SlowMotionType::Slower);
    add(SlowMotionType::Slow);
    dead.SetEnabled(false);  // a dead enemy switches its enabler off
    hidden.GetGameObject().SetActive(false);

    GameManagerData data;
    int32_t index = -1;
    EXPECT_TRUE(SlowMotionEnabler::FirstInPlayerRange(level, Vec3(0), &camera.GetTransform(), data, index));
    // The first two are passed over, one for its disabled component and one for its inactive
    // object, leaving Slow, whose number is 0.
    EXPECT_EQ(index, 0);
    dead.SetEnabled(true);
    EXPECT_TRUE(SlowMotionEnabler::FirstInPlayerRange(level, Vec3(0), &camera.GetTransform(), data, index));
    // Once enabled again, the first object takes precedence and gives Slowest.
    EXPECT_EQ(index, 2);

    index = -1;
    EXPECT_FALSE(SlowMotionEnabler::FirstInPlayerRange(level, Vec3(0), nullptr, data, index));  // no camera
    data.m_slowMotionNearObjsEnabled = false;
    EXPECT_FALSE(SlowMotionEnabler::FirstInPlayerRange(level, Vec3(0), &camera.GetTransform(), data, index));
    EXPECT_EQ(index, -1);
}

TEST_F(SlowMotionComponentsTest, RangeBelowTheFloatEpsilonMeansTheDefault) {
    GameObject& o = GameObject::Create("Object");
    auto& e = o.AddComponent<SlowMotionEnabler>();
    // The comparison is strict: a range equal to the epsilon is kept as the object's own, while 0
    // and negative values fall back to the default passed in.
    const std::pair<float, float> cases[] = {{0, 4.25f}, {kFloatEpsilon, kFloatEpsilon}, {2, 2}, {-1, 4.25f}};
    for (auto [range, expected] : cases) {
        e.m_range = range;
        EXPECT_EQ(e.GetRange(4.25f), expected) << range;
    }
}

}  // namespace

/*
 * Drives a player down a straight path built in code and checks how the ride starts, how hits and
 * death change speed, health and level state, and what zones, contacts and camera targets do in
 * return. Build fills the fixture's level, move and player pointers, so it has to run before a
 * test reads them; after that, simulated time passes only through Steps and Seconds. Slicing data,
 * events and time scale are global, so the fixture sets them up and takes them down around each
 * test. Tests that run a table of cases build a level per row and destroy it before the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/spline/Spline.h"
#include "game/config/GameManagerData.h"
#include "game/level/CameraTarget.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelTriggers.h"
#include "game/player/Player.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/time/SlowMotionTrigger.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/spline/Spline3DMovement.h"
#include "kit/time/TimeScaleManager.h"

using namespace engine;
using namespace game;

namespace {

// Metres per second: 1 s of riding covers 4 m, one 0.02 s frame 0.08 m and the whole path 15 s.
constexpr float kDefaultSpeed = 4;

/// A level built in code: a straight path of 60 m along +Z, the player on it at the start (a kinematic
/// capsule on the layer "Player", tagged "Player"), on a 0.02 s clock. Everything is created under an
/// inactive root and switched on together, as a loaded level is.
class PlayerTest : public test::PhysicsTest {
  protected:
    PlayerTest() {
        Physics::SetGravity(Vec3(0));
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
        SetSlicingDataOverride(&data);
    }
    ~PlayerTest() override {
        // Withdrawn here because the override points at the member data, which is destroyed right
        // after this body.
        SetSlicingDataOverride(nullptr);
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
    }

    /// `extra` adds zones and targets below the level before it is switched on.
    void Build(bool tapToStart, const std::function<void(GameObject&)>& extra = nullptr) {
        // Each call overwrites level, move and player. A test that needs the earlier level after a
        // second Build has to keep its own reference.
        GameObject& root = GameObject::Create("Level");
        root.SetActive(false);
        level = &root.AddComponent<LevelManager>();
        level->m_tapToStart = tapToStart;
        GameObject& track = GameObject::Create("Track", root.GetTransform());
        auto& spline = track.AddComponent<Spline>();
        // The handles are 20 m long, a third of the 60 m span. On a cubic Bezier that puts the
        // control points at z = 0, 20, 40 and 60, evenly spaced.
        spline.m_knots = {SplineKnot{{0, 0, 0}, {0, 0, 0}, {0, 0, 20}},
                          SplineKnot{{0, 0, 60}, {0, 0, -20}, {0, 0, 0}}};
        // The knots were written straight into the field, so the spline has to be told that
        // anything derived from them is stale.
        spline.MarkDirty();
        GameObject& body = GameObject::Create("Player", track.GetTransform());
        body.SetTag("Player");
        body.SetLayer(Layers::NameToLayer("Player"));
        body.AddComponent<Rigidbody>().SetKinematic(true);
        auto& capsule = body.AddComponent<CapsuleCollider>();
        capsule.m_center = {0, 0.6f, 0};
        capsule.m_radius = 0.35f;
        capsule.m_height = 1.1f;
        move = &body.AddComponent<kit::Spline3DMovement>();
        move->m_defaultSpeed = kDefaultSpeed;
        move->m_stopAtEnd = true;
        player = &body.AddComponent<Player>();
        // Runs while the root is still inactive, so a callback can set the fields of what it adds
        // before any of it goes live.
        if (extra) extra(root);
        root.SetActive(true);
        // Two frames have already run when a test gets control, so a level with tap to start may
        // have moved its player a little. Distances are therefore compared with a recorded start,
        // not with 0.
        Steps(2);
    }
    /// A trigger box across the path at `z`, 4 m long.
    template <class T>
    T& Zone(GameObject& root, float z) {
        // The box reaches from z - 2 to z + 2. A zone at 10 covers 8 to 12, and with the capsule's
        // radius of 0.35 m the player touches it from about 7.65 to 12.35.
        GameObject& zone = StaticBox("Zone", {0, 1, z}, {6, 3, 4});
        // Put under the level's root before the component is added, so the zone is switched on
        // with the level and destroyed with it.
        zone.GetTransform().SetParent(&root.GetTransform());
        zone.GetComponent<BoxCollider>()->m_isTrigger = true;
        return zone.AddComponent<T>();
    }
    // Emits the global slicing event by hand. The listeners get the signal of a cut without a
    // mesh, a blade or any geometry work.
    void Cut() {
        GameObject& thing = GameObject::Create("Thing");
        Slicable& s = thing.AddComponent<Slicable>();
        Slicable::OnAnyObjectSliced().Emit(s);
    }
    /// Frames of 0.02 s for `seconds`.
    void Seconds(float seconds) { Steps(static_cast<int>(seconds / kStep + 0.5f)); }

    // The game code reads this same object through the override, so tests compare against its
    // fields instead of repeating the numbers.
    GameManagerData data;
    // Set by Build and not owned. These three dangle once the level is destroyed, until the next
    // Build.
    LevelManager* level = nullptr;
    kit::Spline3DMovement* move = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerTest, AutoStartedPlayStandsUntilTheFirstCutUnlessTheLevelIsTapToStart) {
    struct Case {
        bool tapToStart;
        float speedBeforeCut;
    } cases[] = {{false, 0}, {true, kDefaultSpeed}};
    for (const Case& c : cases) {
        int rides = 0;
        // Connected before Build, since with tap to start the ride may begin in Build's own steps.
        // The lambda refers to a local, so the connection is declared after rides and goes before
        // it.
        auto connection = Player::OnRideStart().Connect([&] { ++rides; });
        Build(c.tapToStart);
        EXPECT_EQ(level->m_state, LevelState::UserInput) << c.tapToStart;
        Seconds(1);
        EXPECT_EQ(player->GetSpeed(), c.speedBeforeCut) << c.tapToStart;
        EXPECT_EQ(rides, c.tapToStart ? 1 : 0) << "the ride starts with the speed";
        float before = move->m_currentDistance;
        Cut();
        EXPECT_EQ(rides, 1) << "at the cut itself, for the menu face to go with it";
        Seconds(1);
        // A second cut during the ride must change neither the speed nor the count. The distance
        // checked below covers the 1 s between the two cuts: 4 m, with 0.1 m of slack for about
        // one frame.
        Cut();
        EXPECT_EQ(player->GetSpeed(), kDefaultSpeed) << c.tapToStart;
        EXPECT_NEAR(move->m_currentDistance - before, kDefaultSpeed, 0.1f) << c.tapToStart;
        EXPECT_EQ(rides, 1) << "once per player";
        EXPECT_TRUE(player->RideStarted());
        Destroy(level->GetGameObject());
        // Lets the requested destruction take place before the next row builds its level.
        Steps(1);
    }
}

// Levels are swapped with the old one going after the new one is made.
TEST_F(PlayerTest, ASpeedZoneGoingWithItsLevelLeavesTheNextLevelsPlayerStanding) {
    // Nobody enters this zone: neither level gets a cut, so both players stand at the start, 28 m
    // short of its near edge. Only its destruction could affect the new player.
    Build(false, [&](GameObject& root) { Zone<PlayerSpeedTrigger>(root, 30).m_speed = 9; });
    GameObject& old = level->GetGameObject();
    Build(false);
    // Both levels exist at this point, and the new one must already be the current instance;
    // otherwise the teardown below would not cover the overlap this test is about.
    ASSERT_EQ(LevelManager::Instance(), level);
    Destroy(old);
    Seconds(1);
    EXPECT_EQ(player->GetSpeed(), 0.0f);
    EXPECT_FALSE(player->RideStarted());
}

TEST_F(PlayerTest, ThreeHitsKillAfterTwoPushBacksAndAHitDuringOneRestartsIt) {
    Build(true);
    int hits = 0;
    auto connection = Player::OnPlayerGetHit().Connect([&] { ++hits; });
    // Rides about 4 m first, so there is path behind the player to be pushed back over.
    Seconds(1);
    player->TakeDamage();
    EXPECT_EQ(player->m_health, 2);
    Seconds(0.5f);
    EXPECT_LT(player->GetSpeed(), 0) << "pushed back";
    EXPECT_NEAR(player->GetSpeed(), -data.m_playerMoveBackSpeed, 1e-5f);
    player->TakeDamage();  // 0.5 s into the first push-back: a fresh 0.75 s
    // This ends 1.2 s after the first hit, well past the 0.75 s the first push-back would have
    // lasted, so a negative speed proves that the second hit restarted the timer. The 0.1 s that
    // follows passes the new end at 1.25 s.
    Seconds(0.7f);
    EXPECT_LT(player->GetSpeed(), 0) << "still pushed back 0.7 s after the second hit";
    Seconds(0.1f);
    EXPECT_EQ(player->GetSpeed(), kDefaultSpeed) << "back to the default speed";
    // Takes the last point of health: the player stops dead instead of being pushed back, and the
    // level is lost.
    player->TakeDamage();
    EXPECT_EQ(hits, 3);
    EXPECT_FALSE(player->IsAlive);
    EXPECT_EQ(player->GetSpeed(), 0);
    EXPECT_EQ(level->m_state, LevelState::Lost);
    player->TakeDamage();
    EXPECT_EQ(hits, 3) << "a hit at 0 health is ignored";
}

TEST_F(PlayerTest, DeathDuringAPushBackStaysStillAndARevivalRestoresHealthAndSpeed) {
    Build(true);
    Seconds(1);
    // Two hits in the same frame both count and leave 1 health, so the death that follows comes
    // from Die and not from the hits.
    player->TakeDamage();
    player->TakeDamage();
    player->Die();  // while the second push-back runs
    float where = move->m_currentDistance;
    Seconds(1);
    // Exact equality on purpose: a single frame of leftover push-back would already move the
    // distance.
    EXPECT_EQ(move->m_currentDistance, where) << "a dead player does not slide on";
    EXPECT_EQ(player->GetSpeed(), 0);
    level->RevivePlayer();
    EXPECT_TRUE(player->IsAlive);
    EXPECT_EQ(player->m_health, data.m_playerMaxHealth);
    EXPECT_EQ(level->m_state, LevelState::UserInput);
    // Shorter than a push-back's 0.75 s. One that had been frozen by death and began again on
    // revival would still show as a negative speed.
    Seconds(0.5f);
    EXPECT_EQ(player->GetSpeed(), kDefaultSpeed) << "the push-back does not survive death";
    player->TakeDamage();
    EXPECT_EQ(player->m_health, data.m_playerMaxHealth - 1) << "a revived player can be hit again";
}

TEST_F(PlayerTest, DeathDuringAWinKeepsTheWin) {
    Build(true);
    // Asserted, because without the win in place the three hits would simply lose the level.
    ASSERT_TRUE(level->SkipLevel());
    for (int i = 0; i < 3; ++i) player->TakeDamage();
    EXPECT_FALSE(player->IsAlive);
    EXPECT_EQ(level->m_state, LevelState::Win);
    EXPECT_EQ(level->m_resultReason, "skipped");
}

TEST_F(PlayerTest, SpeedZonesSetTheSpeedAndOnlyAZoneThatDoesNotKeepItRestoresTheDefault) {
    struct Case {
        bool keep;
        float afterExit;
    } cases[] = {{true, 9}, {false, kDefaultSpeed}};
    for (const Case& c : cases) {
        PlayerSpeedTrigger* zone = nullptr;
        Build(true, [&](GameObject& root) {
            // Covers 8 to 12 m, so a distance of 10 is inside. At 16 the player is clear of it,
            // even at speed 9 with its 0.18 m per frame.
            zone = &Zone<PlayerSpeedTrigger>(root, 10);
            zone->m_speed = 9;
            zone->m_keepSpeedOnExit = c.keep;
        });
        while (move->m_currentDistance < 10) Steps(1);
        EXPECT_EQ(player->GetSpeed(), 9) << c.keep;
        while (move->m_currentDistance < 16) Steps(1);
        EXPECT_EQ(player->GetSpeed(), c.afterExit) << c.keep;
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(PlayerTest, ContactsHurtByTheOtherSidesLayer) {
    struct Case {
        const char* layer;
        bool deathCollider;
        int hits;
    } cases[] = {{"Default", false, 0},
                 {"Enemy", false, 1},
                 {"EnemySword", false, 0},
                 {"EnemySword", true, 1},
                 {"Projectile_Enemy", false, 1}};
    for (const Case& c : cases) {
        // Not tap to start and no cut, so the player stays at the origin and the box can be
        // brought to it.
        Build(false);
        int hits = 0;
        auto connection = Player::OnPlayerGetHit().Connect([&] { ++hits; });
        GameObject& other = DynamicBox("Other", {0, 0.6f, 3}, Vec3(0.4f));
        other.SetLayer(Layers::NameToLayer(c.layer));
        other.GetComponent<Rigidbody>()->SetKinematic(true);
        if (c.deathCollider) other.AddComponent<PlayerDeathCollider>();
        Steps(1);
        // The height of 0.6 m is the capsule's centre, so the box ends up inside the player. It
        // was 3 m away for a step first, which makes this a contact that begins.
        other.GetComponent<Rigidbody>()->MovePosition({0, 0.6f, 0});
        // A projectile that hits is destroyed, possibly already within these steps: read it through a Ref.
        Ref<GameObject> ref(other);
        // The box stays in contact for several steps, yet the expected count is at most one hit.
        Steps(3);
        EXPECT_EQ(hits, c.hits) << c.layer << " " << c.deathCollider;
        if (std::string(c.layer) == "Projectile_Enemy") {
            EXPECT_TRUE(!ref || ref->IsDestroyRequested());
        }
        Destroy(level->GetGameObject());
        // The box is not part of the level and needs its own destruction, unless a hit has already
        // requested it.
        if (ref && !ref->IsDestroyRequested()) Destroy(*ref);
        Steps(1);
    }
}

TEST_F(PlayerTest, KnifeWithoutAConfiguredProjectileIsReportedOnceAndNothingIsThrown) {
    Build(true);
    SetEquippedWeapon(WeaponType::ThrowingKnife);
    LogCapture log;
    // A thrown knife would show up as one more child of the level.
    size_t before = level->GetTransform().Children().size();
    player->ThrowKnife();
    player->ThrowKnife();
    EXPECT_EQ(log.Count("No player projectile configured"), 1);
    EXPECT_EQ(level->GetTransform().Children().size(), before);
    // The equipped weapon does not belong to the level and this fixture does not reset it, so the
    // test puts it back.
    SetEquippedWeapon(WeaponType::Sword);
}

TEST_F(PlayerTest, PathEndWinsAndASlowMotionZoneOnTheWayIsAskedFor) {
    SlowMotionTrigger* slow = nullptr;
    Build(true, [&](GameObject& root) { slow = &Zone<SlowMotionTrigger>(root, 30); });
    bool askedInside = false, askedBefore = false;
    // The ride takes about 750 frames at full speed. The limit ends the loop if the level never
    // finishes, and the state check below then fails.
    while (level->m_state == LevelState::UserInput && engine::Time::FrameCount() < 2000) {
        Steps(1);
        bool asked = kit::TimeScaleManager::IsSlowMotionEnabled();
        // The zone covers 28 to 32 m. The samples stop 3 m short of it and start again 1 m inside,
        // so the exact frame of entry does not matter.
        if (move->m_currentDistance < 25) askedBefore |= asked;
        if (move->m_currentDistance > 29 && move->m_currentDistance < 31) askedInside |= asked;
    }
    EXPECT_FALSE(askedBefore);
    EXPECT_TRUE(askedInside);
    EXPECT_EQ(level->m_state, LevelState::Win);
    EXPECT_EQ(level->m_resultReason, "path_end");
    EXPECT_FALSE(kit::TimeScaleManager::IsSlowMotionEnabled()) << "off again past the zone";
}

TEST_F(PlayerTest, ClosestCameraTargetIsAheadAndInRange) {
    std::vector<CameraTarget*> t;
    Build(true, [&](GameObject& root) {
        struct Spot {
            Vec3 position;
            float range;
        } spots[] = {{{0, 0, -2}, 0}, {{0, 0, 6}, 0}, {{1, 0, 4}, 3}, {{0, 0, 8}, 0}};
        // Pushed in the order of the spots, so t[i] is the target of spots[i]. A range of 0 means
        // no limit.
        for (const Spot& s : spots) {
            GameObject& o = GameObject::Create("Target", root.GetTransform());
            o.GetTransform().SetPosition(s.position);
            t.push_back(&o.AddComponent<CameraTarget>());
            t.back()->m_maxRange = s.range;
        }
    });
    // Behind: never; (1, 0, 4) is 4.1 m away, outside its 3 m range; so the unlimited one at 6 m.
    EXPECT_EQ(level->GetClosestCameraTarget({0, 0, 0}, {0, 0, 1}), t[1]);
    // From z = 2 the target at (1, 0, 4) is about 2.2 m away, inside its range of 3 and nearer
    // than the 4 m to t[1].
    EXPECT_EQ(level->GetClosestCameraTarget({0, 0, 2}, {0, 0, 1}), t[2]) << "within range from 2 m on";
    EXPECT_EQ(level->GetClosestCameraTarget({0, 0, 0}, {0, 0, -1}), t[0]);
    t[1]->SetEnabled(false);
    // With t[1] disabled and t[2] still out of range, the next one ahead is t[3] at 8 m.
    EXPECT_EQ(level->GetClosestCameraTarget({0, 0, 0}, {0, 0, 1}), t[3]);
    EXPECT_EQ(level->GetClosestCameraTarget({0, 0, 20}, {0, 0, 1}), nullptr);
}

TEST_F(PlayerTest, ObjectTriggerAndPopupTriggerAnswerOnlyThePlayer) {
    PopupTrigger* popup = nullptr;
    ActivateObjectTrigger* switcher = nullptr;
    GameObject *shown = nullptr, *both = nullptr, *hidden = nullptr;
    Build(true, [&](GameObject& root) {
        popup = &Zone<PopupTrigger>(root, 10);
        popup->m_type = PopupTriggerType::PremiumLevel;
        switcher = &Zone<ActivateObjectTrigger>(root, 20);
        shown = &GameObject::Create("Shown", root.GetTransform());
        both = &GameObject::Create("Both", root.GetTransform());
        hidden = &GameObject::Create("Hidden", root.GetTransform());
        shown->SetActive(false);
        both->SetActive(false);
        switcher->m_objectsToEnable = {Ref<GameObject>(shown), Ref<GameObject>(both)};
        switcher->m_objectsToDisable = {Ref<GameObject>(both), Ref<GameObject>(hidden)};
    });
    LogCapture log;
    // A crate passing through both zones does nothing.
    GameObject& crate = DynamicBox("Crate", {0, 1, 5}, Vec3(0.5f));
    crate.GetComponent<Rigidbody>()->SetKinematic(true);
    // Six frames in all, so the player has ridden less than a metre and is far from the first
    // zone. Anything triggered here would be the crate's doing.
    for (float z : {10.0f, 20.0f}) {
        crate.GetComponent<Rigidbody>()->MovePosition({0, 1, z});
        Steps(3);
    }
    EXPECT_EQ(popup->m_requests, 0);
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(hidden->ActiveSelf());
    Cut();
    while (move->m_currentDistance < 24) Steps(1);
    // The player spends about a second inside the zone, but entering it counts as one request.
    EXPECT_EQ(popup->m_requests, 1);
    EXPECT_TRUE(log.Contains("Popup trigger: premium level -1"));
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(both->ActiveSelf()) << "listed in both: ends up inactive";
    EXPECT_FALSE(hidden->ActiveSelf());
}

}  // namespace

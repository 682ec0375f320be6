/*
 * Drives enemies in a level built in code and checks their drops, damage, removal, walking,
 * respawning and part in winning or losing the level. Tests that need the level call Build first,
 * place the player, make enemies under the level's root, then advance the fixed clock with Steps
 * or Seconds before reading state. Those that rebuild the level for several cases destroy it and
 * step once at the end of each round, so the next round counts only its own objects. Enemies,
 * knives and drops can vanish while time advances, so a test that outlives one holds a Ref and
 * checks it. Run statistics are global, so counters are compared with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/spline/Spline.h"
#include "game/collectables/DroppedObject.h"
#include "game/enemy/EnemySpawner.h"
#include "game/stats/RunStats.h"
#include "kit/spline/Spline3DMovement.h"
#include "tests/game/enemy/EnemyFixture.h"

using namespace engine;
using namespace game;

namespace {

// Gives the fixture's player a path for the tests that need one. Ride uses the level root and the
// player, so Build has to run first.
class EnemyBehaviourTest : public test::EnemyTest {
  protected:
    /// Puts the player on a straight path from `from` to `to` (it stands there: play has not seen a cut).
    kit::Spline3DMovement& Ride(Vec3 from, Vec3 to) {
        // The track hangs below the level root, so destroying the level removes it too.
        GameObject& track = GameObject::Create("Track", Root());
        auto& spline = track.AddComponent<Spline>();
        // Handles a third of the chord long and lying along it keep the curve straight. From (0,
        // 0, -4) to (0, 2, 4) a third is (0, 0.67, 2.67), so the inner control points sit at z
        // -1.33 and 1.33.
        Vec3 third = (to - from) / 3.0f;
        spline.m_knots = {SplineKnot{from, Vec3(0), third}, SplineKnot{to, -third, Vec3(0)}};
        // The knots were written straight into the field, so the spline has to be told that they
        // changed before it is used.
        spline.MarkDirty();
        auto& ride = player->GetGameObject().AddComponent<kit::Spline3DMovement>();
        ride.m_spline.Reset(&spline);
        ride.m_stopAtEnd = true;
        player->m_splineMovement.Reset(&ride);
        // One frame with the new component in place, before the caller changes the ride or adds
        // enemies.
        Steps(1);
        return ride;
    }
};

// The sets must match exactly, so this catches both a value outside the range and one that is
// never drawn. {3, 6} must give 3, 4 and 5 but not 6; {5, 2} is empty and must give 5. No level is
// needed, as DropCount works from the record alone.
TEST_F(EnemyBehaviourTest, DropCountTakesTheRangeWithoutItsMaximumAndMinWhenTheRangeIsEmpty) {
    struct Case {
        int min, max;
        std::set<int> seen;
    } cases[] = {{3, 6, {3, 4, 5}}, {4, 4, {4}}, {5, 2, {5}}, {0, 1, {0}}};
    // A fixed seed makes the 300 draws the same on each run, so a missing value can't come and go
    // by chance.
    Random::Seed(7);
    for (const Case& c : cases) {
        data.m_droppedObjectsMin = c.min;
        data.m_droppedObjectsMax = c.max;
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) seen.insert(Enemy::DropCount(data));
        EXPECT_EQ(seen, c.seen) << c.min << ".." << c.max;
    }
}

TEST_F(EnemyBehaviourTest, ACutEnemyScattersItsDropsUnderTheLevelAndTheyLeaveOneAfterAnother) {
    data.m_droppedObjectsToSpawnOnEnemyDeath = {AssetRef<Template>("templates/collectables/drop_coin")};
    // Equal bounds make an empty range, for which DropCount returns the minimum: exactly 5 drops.
    data.m_droppedObjectsMin = data.m_droppedObjectsMax = 5;
    data.m_droppedObjectMoveDelay = 0.2f;
    Build();
    PlacePlayer({0, 0, -30});  // far: the enemy stands
    Enemy& enemy = MakeEnemy({});
    Steps(2);
    ASSERT_TRUE(SwordCollisionHandler::SliceObject(enemy.GetGameObject(), 10, {0, 1, 0}, {0, 1, 5},
                                                   {0, 0, -1}, Vec3(0)));
    // Collected in child order before another step runs. The order matters, since drop i is
    // matched with the i-th expected time below: 1 s plus i times the 0.2 s delay, so drop 3
    // leaves at 1.6 s.
    std::vector<Ref<DroppedObject>> drops;
    for (Transform* c : Root().Children())
        if (auto* d = c->GetGameObject().GetComponent<DroppedObject>()) drops.emplace_back(d);
    ASSERT_EQ(drops.size(), 5u);
    // Each drop is left to physics until its wait is over, then flies (kinematic) to the player.
    const float expected[] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f};
    // -1 marks a drop that has not left yet, so only the first flying frame is recorded.
    std::vector<float> left(5, -1);
    // 100 frames are 2 s, just past the last departure at 1.8 s.
    for (int frame = 1; frame <= 100; ++frame) {
        Steps(1);
        for (size_t i = 0; i < drops.size(); ++i)
            if (left[i] < 0 && drops[i] && drops[i]->IsFlying()) left[i] = static_cast<float>(frame) * kStep;
    }
    // The tolerance is one frame and a rounding margin, far below the 0.2 s between two drops, so
    // swapped drops would fail.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(left[i], expected[i], kStep * 1.01f) << "drop " << i;
}

// The fixture's constructor empties the template list, so nothing has to be set here. Four deaths
// in two levels must give two log lines: one line would mean the notice is kept across levels,
// four that it is repeated for each death.
TEST_F(EnemyBehaviourTest, WithoutDropTemplatesADeathDropsNothingAndSaysSoOncePerLevel) {
    LogCapture log;
    for (int levelRun = 0; levelRun < 2; ++levelRun) {
        Build();
        PlacePlayer({0, 0, -30});
        for (int i = 0; i < 2; ++i) {
            Enemy& enemy = MakeEnemy({Vec3(2.0f * static_cast<float>(i), 0, 5)});
            Steps(1);
            // Calls the death step directly, so the result does not depend on a cut or a hit.
            enemy.OnDeath();
            Steps(1);
        }
        EXPECT_EQ(CountBelowLevel<DroppedObject>(), 0);
        Destroy(level->GetGameObject());
        Steps(1);
    }
    EXPECT_EQ(log.Count("drops nothing"), 2) << "one line for each level";
}

// Health goes 3, 2, 1 over the first two hits, with the enemy still idle; the hit that would use
// up the last point cuts it instead, which shows in both the cut counter and the level's kill
// count.
TEST_F(EnemyBehaviourTest, HealthThreeTakesTwoProjectileHitsAndTheThirdCuts) {
    Build();
    PlacePlayer({0, 0, -30});
    Enemy& enemy = MakeEnemy({.health = 3, .kinematic = true});  // pushed by nothing: each knife lands
    Ref<Enemy> ref(enemy);
    HealthComponent* health = enemy.GetComponent<HealthComponent>();
    Steps(2);
    const int cutsBefore = RunStats::Get().cuts;
    const int expectedHealth[] = {2, 1};
    for (int hit = 0; hit < 3; ++hit) {
        // Each hit needs a new knife because the last one is destroyed. It starts 2 m in front of
        // the enemy, well outside the trigger's 0.5 m radius.
        GameObject& knife = Probe("Knife", "Projectile_Reflected", {0, 1, 3});
        Ref<GameObject> knifeRef(knife);
        // The knife spends a step outside first, so that the move below is an entry into the
        // trigger.
        Steps(1);
        knife.GetTransform().SetPosition({0, 1, 5});  // inside the enemy's trigger
        Steps(2);
        EXPECT_FALSE(knifeRef) << "the projectile is spent on hit " << hit;
        // After the third hit the enemy and its health component are gone, so neither may be read
        // then.
        if (hit < 2) {
            ASSERT_TRUE(ref) << "hit " << hit;
            EXPECT_EQ(health->m_health, expectedHealth[hit]);
            EXPECT_EQ(enemy.State, EnemyState::Idle);
        }
    }
    EXPECT_FALSE(ref) << "the third hit cuts it";
    EXPECT_EQ(RunStats::Get().cuts, cutsBefore + 1);
    EXPECT_EQ(level->m_killCount, 1);
}

// What took the enemy out, and whether the level counts a kill, hears OnEnemyDied and gets drops.
TEST_F(EnemyBehaviourTest, RemovalRunsTheDeathStepOnlyWhenThePlayerCausedIt) {
    // Three drops for each death that counts, so the check below expects either 3 or 0.
    data.m_droppedObjectsToSpawnOnEnemyDeath = {AssetRef<Template>("templates/collectables/drop_coin")};
    data.m_droppedObjectsMin = data.m_droppedObjectsMax = 3;
    enum class How { BladeInKillTrigger, ProjectileOnUncuttable, FallBelowKillY, ReviveNextToIt, Cut };
    struct Case {
        const char* name;
        How how;
        bool kill;
    } cases[] = {{"blade in a kill-on-contact trigger", How::BladeInKillTrigger, true},
                 {"projectile on an enemy that cannot be cut", How::ProjectileOnUncuttable, true},
                 {"fell below the kill height", How::FallBelowKillY, false},
                 {"cleared by a revive", How::ReviveNextToIt, false},
                 {"cut", How::Cut, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        PlacePlayer({0, 0, -30});
        EnemyOptions o;
        // Each case departs from the default enemy only in what its way of removal needs.
        o.killTrigger = c.how == How::BladeInKillTrigger;
        o.slicable = c.how != How::ProjectileOnUncuttable;
        if (c.how == How::FallBelowKillY) o.position = {30, -9.5f, 0};  // off the ground's edge
        // 2 m from the player at z -30, near enough for the revive to clear it.
        if (c.how == How::ReviveNextToIt) o.position = {0, 0, -28};
        Enemy& enemy = MakeEnemy(o);
        Ref<Enemy> ref(enemy);
        int died = 0;
        // Connected before the removal is set off, so that no event is missed.
        Connection watch = Enemy::OnEnemyDied().Connect([&](Enemy&) { ++died; });
        const int killsBefore = RunStats::Get().kills;
        Steps(2);
        switch (c.how) {
            case How::BladeInKillTrigger: {
                GameObject& blade = Probe("Blade", "Sword", {0, 1, 3});
                Steps(1);
                blade.GetTransform().SetPosition({0, 1, 5});
                break;
            }
            case How::ProjectileOnUncuttable: {
                GameObject& knife = Probe("Knife", "Projectile_Player", {0, 1, 3});
                Steps(1);
                knife.GetTransform().SetPosition({0, 1, 5});
                break;
            }
            case How::FallBelowKillY:
                break;
            case How::ReviveNextToIt:
                // A revive follows a loss, so the level is lost first and gets a frame in that
                // state.
                level->Lose();
                Steps(1);
                level->RevivePlayer();
                break;
            case How::Cut:
                SwordCollisionHandler::SliceObject(enemy.GetGameObject(), 10, {0, 1, 0}, {0, 1, 5},
                                                   {0, 0, -1}, Vec3(0));
                break;
        }
        Seconds(0.5f);  // drops wait a second before they fly to the player
        EXPECT_EQ(CountBelowLevel<DroppedObject>(), c.kill ? 3 : 0);
        // Two seconds in all, so that a removal that takes time has finished before the Ref is
        // checked.
        Seconds(1.5f);
        EXPECT_FALSE(ref) << "the enemy is gone";
        EXPECT_EQ(died, c.kill ? 1 : 0);
        EXPECT_EQ(level->m_killCount, c.kill ? 1 : 0);
        EXPECT_EQ(RunStats::Get().kills - killsBefore, c.kill ? 1 : 0);
        // Leftover drops go with the level; otherwise the next case would start with them in the
        // scene.
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

// The enemy starts half a metre above y -10 and beyond the ground, so it soon falls below the kill
// height.
TEST_F(EnemyBehaviourTest, ARemovedEnemyWithoutARagdollShrinksAwayOverItsRemoveDuration) {
    Build();
    PlacePlayer({0, 0, -30});
    Enemy& enemy = MakeEnemy({.position = {30, -9.5f, 0}});
    enemy.m_onRemoveDuration = 0.5f;
    // The loop below stops on the first frame that finds the enemy out of Idle. The frame cap ends
    // it if that never happens, and the checks after it then fail instead of the test hanging.
    Ref<Enemy> ref(enemy);
    while (ref && ref->State == EnemyState::Idle && Time::FrameCount() < 1000) Steps(1);
    // Still alive here: leaving Idle starts the shrinking, and the object goes only when that
    // ends.
    ASSERT_TRUE(ref);
    EXPECT_LT(ref->GetTransform().Position().y, -10.0f);
    // Half of the 0.5 s duration. The wide bounds of 0.2 and 0.8 accept an eased curve as well as
    // a linear one, but not a jump to either end.
    Seconds(0.25f);
    ASSERT_TRUE(ref);
    float halfway = ref->GetTransform().LocalScale().x;
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.8f);
    // 0.6 s in all, a little past the duration.
    Seconds(0.35f);
    EXPECT_FALSE(ref);
}

TEST_F(EnemyBehaviourTest, AnAttackingEnemyStandsWhileThePlayerIsInRangeAndWalksAgainWhenItLeaves) {
    Build();
    PlacePlayer({0, 0, 0});
    // Kinematic and without a body collider, so its position comes from its own walking and not
    // from being pushed.
    Enemy& enemy = MakeEnemy({.position = {0, 0, 5}, .collider = false, .kinematic = true, .attackRange = 2});
    auto* move = enemy.GetComponent<EnemyMovement>();
    auto* attack = enemy.GetComponent<EnemySwordAttack>();
    // From z 5 to the attack range of 2 is 3 m, which takes 3 s at 1 m/s; the last second is spent
    // standing.
    Seconds(4);
    float z = enemy.GetTransform().Position().z;
    EXPECT_TRUE(attack->IsAttacking);
    EXPECT_FALSE(move->IsMoving);
    EXPECT_NEAR(z, 2.0f, 0.1f) << "it walked up to its attack range";
    Seconds(1);
    EXPECT_NEAR(enemy.GetTransform().Position().z, z, 1e-3f) << "and stands while attacking";
    // The player is now about 5 m away: outside the attack range of 2 but inside the 9 m in which
    // the enemy follows.
    PlacePlayer({0, 0, -3});
    Seconds(0.5f);
    EXPECT_FALSE(attack->IsAttacking);
    EXPECT_TRUE(move->IsMoving);
    // Half a second covers up to 0.5 m; asking for 0.3 leaves time to notice and set off.
    EXPECT_LT(enemy.GetTransform().Position().z, z - 0.3f) << "it follows again";
}

// Brackets both limits of walking: the near one lies between 0.30 and 0.35 m, the far one is the
// default m_rangeToMove of 9, with 8.9 inside it and 9.1 outside.
TEST_F(EnemyBehaviourTest, WithinAboutAThirdOfAMetreOfThePlayerItStopsWalking) {
    struct Case {
        float distance;
        bool moving;
    } cases[] = {{0.30f, false}, {0.35f, true}, {8.9f, true}, {9.1f, false}};
    for (const Case& c : cases) {
        Build();
        PlacePlayer({0, 0, 0});
        Enemy& enemy = MakeEnemy({.position = {c.distance, 0, 0}, .collider = false, .kinematic = true});
        Steps(1);
        EXPECT_EQ(enemy.GetComponent<EnemyMovement>()->IsMoving, c.moving) << c.distance;
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(EnemyBehaviourTest, APlayerStraightAboveOrBelowLeavesTheLastHeading) {
    Build();
    PlacePlayer({3, 0, 0});
    // With a speed of 0 the enemy turns but stays at the origin, so the player can be put exactly
    // above it later.
    Enemy& enemy = MakeEnemy({.position = {0, 0, 0}, .collider = false, .kinematic = true, .moveSpeed = 0});
    Seconds(2);
    Quat facing = enemy.GetTransform().Rotation();
    // The model faces its own backward axis: -Z points at the player.
    EXPECT_NEAR(glm::dot(facing * Vec3(0, 0, -1), Vec3(1, 0, 0)), 1.0f, 1e-3f);
    // The horizontal offset to the player is now zero. Normalizing it would give NaN and spoil the
    // rotation, hence the finite check before the comparison.
    for (float y : {4.0f, -4.0f}) {
        PlacePlayer({0, y, 0});
        Seconds(0.5f);
        Quat q = enemy.GetTransform().Rotation();
        ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))
            << y;
        // A quaternion and its negative are the same rotation, so only the size of the dot product
        // counts.
        EXPECT_NEAR(std::abs(glm::dot(q, facing)), 1.0f, 1e-4f) << y;
    }
}

// Replacements come one delay apart, not all at once. In the first case, two deaths at 0 bring
// spawns at 1 and 2 s; the third, at 0.5 s, finds the count of 2 already taken up and brings
// nothing.
TEST_F(EnemyBehaviourTest, SpawnersReplaceDeathsAfterTheirDelayUntilTheirCountRunsOut) {
    struct Case {
        const char* name;
        int maxSpawnCount;
        float delay;
        std::vector<float> deaths;  // seconds from the start
        std::vector<float> spawns;  // the replacements' times
    } cases[] = {
        {"two of two, a second apart; the third death brings none", 2, 1, {0, 0, 0.5f}, {1, 2}},
        {"a negative count never runs out", -1, 0.5f, {0, 0, 0}, {0.5f, 1, 1.5f}},
        {"a spent spawner spawns nothing", 0, 0.5f, {0}, {}},
    };
    AssetRef<Template> plain("templates/enemies/enemy_plain");
    // If the template failed to load, the missing spawns would look like a fault in the spawner.
    ASSERT_TRUE(plain.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemySpawner* spawner = nullptr;
        // The callback runs while the level is still switched off, so the spawner's settings are
        // in place before it becomes active.
        Build([&](GameObject& root) {
            GameObject& go = GameObject::Create("Spawner", root.GetTransform());
            go.GetTransform().SetPosition({10, 0, 10});
            spawner = &go.AddComponent<EnemySpawner>();
            spawner->m_enemyTemplate = plain;
            spawner->m_maxSpawnCount = c.maxSpawnCount;
            spawner->m_delay = c.delay;
        });
        PlacePlayer({0, 0, -30});
        std::vector<Ref<Enemy>> victims;
        // Spaced 2 m apart from x -10, away from the spawner at x 10 and out of walking range of
        // the player.
        for (size_t i = 0; i < c.deaths.size(); ++i)
            victims.emplace_back(MakeEnemy({Vec3(-10.0f + 2.0f * static_cast<float>(i), 0, 0)}));
        Steps(1);
        const int start = static_cast<int>(Time::FrameCount());
        std::vector<float> spawned;
        size_t nextDeath = 0;
        int enemiesBefore = CountBelowLevel<Enemy>();
        // About 4 s, well beyond the last expected spawn at 2 s, so that a surplus one is caught
        // too.
        for (int frame = 0; frame <= 200; ++frame) {
            // Deaths that are due are issued before the step, so two deaths at 0 fall into the
            // same frame. The small margin below absorbs rounding in the frame time.
            float t = static_cast<float>(Time::FrameCount() - start) * kStep;
            while (nextDeath < c.deaths.size() && c.deaths[nextDeath] <= t + 1e-4f)
                victims[nextDeath++]->OnDeath();
            Steps(1);
            // A rise in the count is recorded as spawns at t; a fall, when a victim leaves, only
            // lowers the baseline.
            int enemies = CountBelowLevel<Enemy>();
            for (int k = enemiesBefore; k < enemies; ++k) spawned.push_back(t);
            enemiesBefore = enemies;
        }
        // Stops here on a wrong count, as the loop below indexes both lists together.
        ASSERT_EQ(spawned.size(), c.spawns.size());
        // Never before its time; late by no more than a few frames of bookkeeping.
        for (size_t i = 0; i < spawned.size(); ++i) {
            // For a spawn due at 1 s the two checks accept 0.99 to 1.08 s.
            EXPECT_GE(spawned[i], c.spawns[i] - 0.5f * kStep) << i;
            EXPECT_LE(spawned[i], c.spawns[i] + 4.0f * kStep) << i;
        }
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

// Each case ends on the second enemy's cut but for a different reason: in the first it is kill 2
// of 2, in the second the kill target is 0 and only the boss can decide. Comparing the reason
// tells the two apart.
TEST_F(EnemyBehaviourTest, TheLevelIsWonByItsKillTargetOrWhenItsLastBossIsGone) {
    struct Case {
        const char* name;
        int winKillCount;
        EnemyType second;
        const char* reason;
    } cases[] = {{"kill target of two", 2, EnemyType::Normal, "kill_target"},
                 {"the boss falls", 0, EnemyType::Boss, "bosses"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy* first = nullptr;
        Enemy* second = nullptr;
        Build([&](GameObject& root) {
            level = root.GetComponent<LevelManager>();
            level->m_winKillCount = c.winKillCount;
        });
        PlacePlayer({0, 0, -30});
        first = &MakeEnemy({.position = {-2, 0, 5}});
        second = &MakeEnemy({.position = {2, 0, 5}, .type = c.second});
        Ref<Enemy> boss(second);
        // The boss arrived after the level's first frame: ask again as a level built with it would.
        level->m_hasBoss = level->AnyBossLeft();
        Steps(1);
        first->OnDeath();
        Steps(2);
        EXPECT_EQ(level->m_state, LevelState::UserInput) << "one down is not enough";
        SwordCollisionHandler::SliceObject(second->GetGameObject(), 10, {0, 1, 0}, {2, 1, 5}, {0, 0, -1},
                                           Vec3(0));
        Steps(2);
        EXPECT_FALSE(boss);
        EXPECT_EQ(level->m_state, LevelState::Win);
        EXPECT_EQ(level->m_resultReason, c.reason);
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

// The raised stretches of a level's ride are banks without colliders: an enemy on one walks on the path's
// height, up and down, whether the physics moves it or it moves itself.
TEST_F(EnemyBehaviourTest, OnARisingPathAnEnemyWalksOnThePathsHeight) {
    // The dynamic enemy gets a collider and the kinematic one none, so both ways of moving are
    // covered.
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        Build();
        PlacePlayer({0, 0, 0});
        Ride({0, 0, -4}, {0, 2, 4});  // rises 1 m every 4 m
        Enemy& enemy = MakeEnemy({.position = {0, 0, 3.5f}, .collider = !kinematic, .kinematic = kinematic});
        // The enemy starts at y 0, while the path at z 3.5 is 1.875 m high; this second lets it
        // reach that height.
        Seconds(1);
        for (int i = 0; i < 3; ++i) {
            Vec3 p = enemy.GetTransform().Position();
            // The path's line: y is (z + 4) / 4, so at z 2 it is 1.5.
            EXPECT_NEAR(p.y, (p.z + 4) / 4, 0.08f) << "at z " << p.z;
            Seconds(0.5f);
        }
        EXPECT_LT(enemy.GetTransform().Position().z, 2.5f) << "it kept walking";
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(EnemyBehaviourTest, AtThePathsEndAKillTargetLevelWaitsWhileEnemiesComeThenIsLost) {
    // The target is two but only one enemy will exist, so its death can't win the level.
    Build([&](GameObject& root) { root.GetComponent<LevelManager>()->m_winKillCount = 2; });
    PlacePlayer({0, 0, 0});
    kit::Spline3DMovement& ride = Ride({0, 0, -10}, {0, 0, 0});
    // Sets the end of the ride by hand instead of riding there.
    ride.m_hasReachedEnd = true;
    Enemy& enemy = MakeEnemy({.position = {0, 0, 8}, .collider = false, .kinematic = true});
    Seconds(LevelManager::kKillTargetEndWait + 2);
    EXPECT_EQ(level->m_state, LevelState::UserInput) << "an enemy is still coming";
    enemy.OnDeath();
    // Half a second short of a full wait after the kill; the next second takes it half a second
    // past.
    Seconds(LevelManager::kKillTargetEndWait - 0.5f);
    EXPECT_EQ(level->m_state, LevelState::UserInput) << "a kill starts the wait again";
    Seconds(1);
    EXPECT_EQ(level->m_state, LevelState::Lost);
    EXPECT_EQ(level->m_resultReason, "kill_target_missed");
    // back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(RunStats::Get().levels.empty());
    EXPECT_EQ(RunStats::Get().levels.back().reason, "kill_target_missed");
}

}  // namespace

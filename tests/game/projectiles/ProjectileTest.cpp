/*
 * Follows projectiles from the shot to their end: when an enemy fires, how a spawner spaces its
 * shots, what a blade or a shield does to them, and whom they hurt before and after being turned.
 * Shots enter the level in two ways: Launch creates one directly with a chosen direction and
 * owner, while Shooter builds an enemy whose EnemyShoot works through a ProjectileSpawner. Either
 * way they become direct children of the level's root, which is where the helpers look for them.
 * BuildLevel has to come first, because both hang their objects into that level. A projectile can
 * be destroyed during a step, so tests that keep watching one hold it through a Ref and check that
 * before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/projectiles/EnemyShoot.h"
#include "game/projectiles/Gun.h"
#include "game/projectiles/Projectile.h"
#include "game/projectiles/ProjectileSpawner.h"
#include "game/projectiles/Protector.h"
#include "game/sword/Sword.h"
#include "game/sword/SwordInputEnabler.h"
#include "kit/behaviours/BasicRotator.h"
#include "kit/camera/SmoothLookAt.h"
#include "tests/game/enemy/EnemyFixture.h"

using namespace engine;
using namespace game;

namespace {

// Templates from the game's content: speed, type and colliders of these projectiles come from
// there, not from this file.
constexpr const char* kArrow = "templates/projectiles/arrow";
constexpr const char* kFireball = "templates/projectiles/fireball";
constexpr const char* kAxe = "templates/projectiles/axe";
constexpr const char* kKnife = "templates/projectiles/knife";

/// The enemy fixture with the game's own layer matrix (who hits whom matters here), a sword record for
/// blades, and an aim point at the player's chest.
class ProjectileTest : public test::EnemyTest {
  protected:
    ProjectileTest() {
        LayerMatrix::LoadGlobal();
        data.m_swordDataArray = {SwordData{}};
        data.m_weaponDataArray = {WeaponData{"Sword", "", true, 0, 1, false},
                                  WeaponData{"Knife", "", false, 0, 1, true},
                                  WeaponData{"Laser", "", true, 1, 1.5f, true}};
        // The equipped weapon outlives a level, so each test starts again from the sword.
        SetEquippedWeapon(WeaponType::Sword);
    }

    void BuildLevel() {
        Build();
        GameObject& chest = GameObject::Create("Chest", player->GetTransform());
        // One point 1.2 m above the player's origin serves as both targets set below. Shots
        // launched level at that height meet the body.
        chest.GetTransform().SetLocalPosition({0, 1.2f, 0});
        player->m_projectileTargetTrans.Reset(&chest);
        player->m_projectileThrowTargetTrans.Reset(&chest);
    }

    // Skips the shooter and the spawner's wait: the projectile is in flight when this returns. The
    // owner may be null, which leaves a shot with nobody to be sent back to, and isPlayer sets the
    // side it is fired for.
    Projectile& Launch(const char* tmpl, Vec3 at, Vec3 direction, GameObject* owner, bool isPlayer = false) {
        // The quaternion takes w first, so this is the identity rotation; the direction of flight
        // comes from the parameter below.
        GameObject* go = Instantiate(AssetRef<Template>(tmpl), at, Quat(1, 0, 0, 0), &Root());
        EXPECT_NE(go, nullptr) << tmpl;
        auto* projectile = go->GetComponent<Projectile>();
        ProjectileParam param;
        param.direction = direction;
        param.isPlayer = isPlayer;
        param.owner.Reset(owner);
        projectile->Create(param);
        return *projectile;
    }

    /// A standing enemy at `at` with a spawner of `templates` at its muzzle and a shooter.
    EnemyShoot& Shooter(Vec3 at, std::vector<std::string> templates, int health = 1) {
        EnemyOptions o;
        o.position = at;
        // Without movement the distance to the player stays what the test asked for.
        o.moveSpeed = 0;
        o.health = health;
        Enemy& enemy = MakeEnemy(o);
        GameObject& muzzle = GameObject::Create("Muzzle", enemy.GetTransform());
        muzzle.GetTransform().SetLocalPosition({0, 1.45f, -0.6f});
        auto& spawner = enemy.GetGameObject().AddComponent<ProjectileSpawner>();
        for (auto& t : templates) spawner.m_projectileTemplates.emplace_back(t);
        spawner.m_projectileSpawnTrans.Reset(&muzzle);
        // Added last, when the spawner it fires through is already on the object and configured.
        return enemy.GetGameObject().AddComponent<EnemyShoot>();
    }

    /// Runs `seconds` and returns, for every projectile that appeared below the level, the time it did.
    std::vector<float> SpawnTimes(float seconds) {
        std::vector<float> times;
        // Remembered by instance id and not by address, since a new projectile may be given the
        // memory of a destroyed one.
        std::set<uint64_t> seen;
        int frames = static_cast<int>(seconds / kStep + 0.5f);
        // The level is looked at once per frame, so each time is a multiple of kStep. A projectile
        // already there at the call is reported for the first frame.
        for (int f = 1; f <= frames; ++f) {
            Steps(1);
            for (Transform* c : Root().Children())
                if (c->GetGameObject().GetComponent<Projectile>() &&
                    seen.insert(c->GetGameObject().GetInstanceId().Packed()).second)
                    times.push_back(static_cast<float>(f) * kStep);
        }
        return times;
    }

    // Lists only the projectiles that still exist, so callers have to ask while the shots are in
    // flight.
    std::vector<std::string> ProjectileNames() {
        std::vector<std::string> names;
        for (Transform* c : Root().Children())
            if (c->GetGameObject().GetComponent<Projectile>()) names.push_back(c->GetGameObject().Name());
        return names;
    }

    /// A blade as the player carries one: the sword with its input enabler, and the collider object with
    /// the collision handler on the "Sword" layer.
    SwordCollisionHandler& Blade() {
        // Tests call HandleContact on the returned handler with a point and direction of their
        // choice, so no swing has to be simulated.
        GameObject& sword = GameObject::Create("Sword", Root());
        sword.GetTransform().SetPosition({0, 1.2f, 1.0f});
        sword.AddComponent<Sword>();
        sword.AddComponent<SwordInputEnabler>();
        GameObject& edge = GameObject::Create("BladeCollider", sword.GetTransform());
        edge.SetLayer(Layers::NameToLayer("Sword"));
        auto& handler = edge.AddComponent<SwordCollisionHandler>();
        // The enabler looks its handler up when created; this one arrived later.
        sword.GetComponent<SwordInputEnabler>()->m_swordCollisionHandler.Reset(&handler);
        return handler;
    }
};

TEST_F(ProjectileTest, TheBladeTurnsSendsBackOrCutsEachKindAndLeavesSpentOnesAndGuardedEnemiesAlone) {
    struct Case {
        const char* what;
        ProjectileType type;
        bool slicable, spent;
        ContactAction expected;
    } cases[] = {
        {"reflectable", ProjectileType::Reflectable, false, false, ContactAction::ReflectProjectile},
        {"sent back", ProjectileType::ReflectBackToAttacker, false, false, ContactAction::SendBackProjectile},
        {"cuttable", ProjectileType::Slicable, true, false, ContactAction::CutProjectile},
        {"cuttable without a mesh to cut", ProjectileType::Slicable, false, false, ContactAction::Ignore},
        {"spent reflectable", ProjectileType::Reflectable, false, true, ContactAction::Ignore},
        {"spent cuttable", ProjectileType::Slicable, true, true, ContactAction::Ignore},
    };
    BuildLevel();
    WeaponData sword;
    for (const Case& c : cases) {
        GameObject& go = GameObject::Create("Shot", Root());
        go.SetLayer(Layers::NameToLayer("Projectile_Enemy"));
        auto& p = go.AddComponent<Projectile>();
        p.m_type = c.type;
        if (c.slicable) go.AddComponent<Slicable>();
        // Marks the projectile as spent while its object stays in the level, which is the state
        // the last two rows are about.
        if (c.spent) p.DestroySuccess();
        // The decision is static and needs only the object and the weapon, so no blade is built
        // for this test.
        EXPECT_EQ(SwordCollisionHandler::DecideContact(go, sword), c.expected) << c.what;
    }
    Enemy& guarded = MakeEnemy({});
    GameObject& shield = GameObject::Create("Shield", guarded.GetTransform());
    // The shield sits on a child object, yet a contact with the enemy itself is ignored as well.
    shield.AddComponent<Protector>();
    EXPECT_EQ(SwordCollisionHandler::DecideContact(guarded.GetGameObject(), sword), ContactAction::Ignore);
}

TEST_F(ProjectileTest, AShooterFiresOnlyBeyondItsMinimumRangeAndWithinItsRange) {
    struct Case {
        float distance;
        bool shoots;
    } cases[] = {{1.5f, false}, {2.5f, true}, {9.5f, true}, {10.5f, false}};
    for (const Case& c : cases) {
        BuildLevel();
        EnemyShoot& shoot = Shooter({0, 0, c.distance}, {kArrow});
        shoot.m_shootRange = 10;
        shoot.m_shootMinRange = 2;
        shoot.m_shootStraightForward = true;
        shoot.m_shootDir = {1, 0, 0};  // away from everything: the shots are only counted
        EXPECT_EQ(!SpawnTimes(1.0f).empty(), c.shoots) << "player " << c.distance << " away";
        // The shots are children of the level and go with it, so they cannot be counted in the
        // next row.
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(ProjectileTest, WithADelayOf2AndAnAimOfHalfASecondShotsCome2Point5SecondsApart) {
    BuildLevel();
    EnemyShoot& shoot = Shooter({0, 0, 5}, {kArrow});
    shoot.m_delay = 2;
    shoot.m_waitAnimDelay = 0.5f;
    shoot.m_shootStraightForward = true;
    shoot.m_shootDir = {1, 0, 0};
    // Long enough for four shots, expected near 0.83, 3.33, 5.83 and 8.33 s.
    std::vector<float> times = SpawnTimes(8.5f);
    ASSERT_GE(times.size(), 3u);
    // Aim, then the spawner's wait before its first projectile.
    EXPECT_NEAR(times[0], 0.5f + 0.333f, 2 * kStep);
    // The spawner's wait of 0.333 s delays every shot alike and so drops out of the gaps, leaving
    // the delay of 2 s plus the aim of 0.5 s. Comparing neighbours keeps rounding to frames from
    // adding up.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 2.5f, 2 * kStep);
}

TEST_F(ProjectileTest, AShotOfThreeSpawnsThreeProjectilesAThirdOfASecondApartTheFirstAfterAThird) {
    BuildLevel();
    PlacePlayer({0, 0, -30});
    EnemyShoot& shoot = Shooter({0, 0, 5}, {kArrow});
    // The shooter must not fire on its own; the only projectiles are those requested from the
    // spawner below.
    shoot.SetEnabled(false);
    ProjectileSpawner& spawner = *shoot.GetComponent<ProjectileSpawner>();
    ProjectileParam p;
    p.direction = {1, 0, 0};
    // One parameter for each projectile. The call returns at once with the flag set, and the
    // projectiles appear over the steps that follow.
    spawner.SpawnProjectiles({p, p, p});
    EXPECT_TRUE(spawner.IsSpawningProjectiles);
    std::vector<float> times = SpawnTimes(1.5f);
    ASSERT_EQ(times.size(), 3u);
    // Each wait ends on the first frame past it.
    for (size_t i = 0; i < 3; ++i) {
        float gap = times[i] - (i == 0 ? 0.0f : times[i - 1]);
        // A wait cannot end early and ends at most one frame late. With frames of 0.02 s it ends
        // on the 17th, after 0.34 s.
        EXPECT_GE(gap, 0.333f) << "projectile " << i;
        EXPECT_LE(gap, 0.333f + kStep) << "projectile " << i;
    }
    EXPECT_FALSE(spawner.IsSpawningProjectiles);
}

TEST_F(ProjectileTest, InOrderSpawnersFireTheirTemplatesInTurnAndANonLoopingOneStopsForGood) {
    struct Case {
        bool loop;
        // Four shots are requested in both rows. Without looping the third and fourth produce
        // nothing, because each of the two templates has had its turn.
        std::vector<std::string> names;
    } cases[] = {{false, {"Arrow", "Fireball"}}, {true, {"Arrow", "Fireball", "Arrow", "Fireball"}}};
    for (const Case& c : cases) {
        BuildLevel();
        PlacePlayer({0, 0, -30});
        EnemyShoot& shoot = Shooter({0, 0, 5}, {kArrow, kFireball});
        shoot.SetEnabled(false);
        ProjectileSpawner& spawner = *shoot.GetComponent<ProjectileSpawner>();
        spawner.m_loop = c.loop;
        std::vector<std::string> fired;
        for (int shot = 0; shot < 4; ++shot) {
            ProjectileParam p;
            p.direction = {1, 0, 0};
            spawner.SpawnProjectiles({p});
            // Longer than the spawner's wait of 0.333 s, so the projectile is out before the names
            // are read.
            Seconds(0.5f);
            for (const std::string& n : ProjectileNames()) fired.push_back(n);
            // Cleared after each shot, otherwise its name would be read again in the next round.
            for (Transform* t : Root().Children())
                if (t->GetGameObject().GetComponent<Projectile>()) Destroy(t->GetGameObject());
            Steps(1);
        }
        EXPECT_EQ(fired, c.names) << (c.loop ? "looping" : "not looping");
        // A spawner that has run through its list marks itself as stopped; a looping one never
        // does.
        EXPECT_EQ(spawner.m_stopShoot, !c.loop);
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(ProjectileTest, ATurnedProjectileFliesBackOnTheReflectedLayerForThePlayersSide) {
    BuildLevel();
    Enemy& thrower = MakeEnemy({Vec3(0, 0, 8)});
    struct Case {
        const char* tmpl;
        bool sendBack;
    } cases[] = {{kArrow, false}, {kAxe, true}};
    for (const Case& c : cases) {
        // Launched 3 m to the side of both the player and the thrower, flying away from the
        // thrower, so neither is in the way when it turns.
        Ref<Projectile> ref(&Launch(c.tmpl, {3, 1.4f, 6}, {0, 0, -1}, &thrower.GetGameObject()));
        Steps(3);
        ASSERT_TRUE(ref) << c.tmpl;
        Projectile& p = *ref;
        if (c.sendBack)
            p.ReflectBackToOwner(10);
        else
            p.Reflect(10);
        EXPECT_TRUE(p.IsReflected) << c.tmpl;
        // Launched for the enemy's side; turning it changes the side as well as the layer, and the
        // two have to agree on whom it may hurt.
        EXPECT_TRUE(p.m_isPlayer) << c.tmpl;
        EXPECT_EQ(p.GetGameObject().Layer(), Layers::NameToLayer("Projectile_Reflected")) << c.tmpl;
        Vec3 before = p.GetTransform().Position();
        Steps(3);
        // Checked again because the steps in between could have destroyed the projectile that p
        // refers to.
        ASSERT_TRUE(ref) << c.tmpl;
        EXPECT_GT(p.GetTransform().Position().z, before.z) << c.tmpl << " flies back towards the thrower";
    }
}

TEST_F(ProjectileTest, ASecondSendBackChangesNothingAndOneWithoutItsThrowerIsSpent) {
    BuildLevel();
    Enemy& thrower = MakeEnemy({Vec3(0, 0, 8)});
    Ref<Projectile> ref(&Launch(kAxe, {0, 1.4f, 6}, {0, 0, -1}, &thrower.GetGameObject()));
    Steps(2);
    ASSERT_TRUE(ref);
    Projectile& axe = *ref;
    axe.ReflectBackToOwner(10);
    EXPECT_FLOAT_EQ(axe.m_speed, 55);
    EXPECT_EQ(axe.m_targetObj.Get(), &thrower.GetGameObject());
    // The call is repeated on a projectile already on its way back. Speed, target and side must
    // stay as the first call left them.
    axe.ReflectBackToOwner(10);
    EXPECT_FLOAT_EQ(axe.m_speed, 55);
    EXPECT_EQ(axe.m_targetObj.Get(), &thrower.GetGameObject());
    EXPECT_TRUE(axe.IsReflected);
    EXPECT_TRUE(axe.m_isPlayer) << "a second turn would have flipped the side back";

    // Without an owner there is nothing to fly back to, so the call ends the projectile instead of
    // turning it. It is read with no step in between, while the object still exists.
    Projectile& orphan = Launch(kAxe, {2, 1.4f, 6}, {0, 0, -1}, nullptr);
    orphan.ReflectBackToOwner(10);
    EXPECT_TRUE(orphan.m_destroyed);
    EXPECT_FALSE(orphan.IsReflected);
}

TEST_F(ProjectileTest, AThrownKnifeThatHitsAnEnemyDropsUnderGravity) {
    BuildLevel();
    EnemyOptions o;
    o.position = {0, 0, 5};
    o.health = 3;  // the hit hurts without cutting: the knife stays to be watched
    o.moveSpeed = 0;
    Enemy& enemy = MakeEnemy(o);
    Ref<Projectile> knife(&Launch(kKnife, {0, 1.0f, 1}, {0, 0, 1}, &player->GetGameObject(), true));
    // Time for the knife to cover the 4 m to the enemy; the health check below confirms that it
    // has hit.
    Seconds(0.3f);
    ASSERT_TRUE(knife);
    EXPECT_EQ(enemy.GetComponent<HealthComponent>()->m_health, 2);
    float y = knife->GetTransform().Position().y;
    Seconds(0.4f);
    ASSERT_TRUE(knife);
    // A free fall at 9.81 m/s² covers about 0.78 m in 0.4 s, so 0.3 m tells falling from hanging
    // or flying on level.
    EXPECT_LT(knife->GetTransform().Position().y, y - 0.3f);
    EXPECT_FALSE(knife->GetGameObject().GetComponentInChildren<kit::BasicRotator>(true))
        << "it stops spinning";
}

TEST_F(ProjectileTest, ArcProgressRunsFromThrowerToTargetAndCountsATargetStraightAboveAsArrived) {
    struct Case {
        // Both lead to the aim point, the first from the missile and the second from its thrower.
        Vec3 toAim, ownerToAim;
        float progress;
    } cases[] = {
        {{6, 0, 8}, {6, 0, 8}, 0},      // at the thrower
        {{3, 0, 4}, {6, 0, 8}, 0.5f},   // half way
        {{3, 5, 4}, {6, -1, 8}, 0.5f},  // heights do not count
        {{12, 0, 16}, {6, 0, 8}, 0},    // further than the thrower: clamped
        {{0, 3, 0}, {0, 3, 0}, 1},      // target straight above the thrower
        {{1, 3, 0}, {0, 3, 0}, 1},      // ... and the missile already beside it
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Projectile::GuidedProgress(c.toAim, c.ownerToAim), c.progress)
            << c.toAim.x << "," << c.toAim.z << " of " << c.ownerToAim.x << "," << c.ownerToAim.z;

    BuildLevel();
    // The same corner case in a real flight: the player is straight above the thrower, so the arc
    // has no horizontal length. A division by zero would spread into the position as a value that
    // is not finite.
    PlacePlayer({0, 4, 0});
    EnemyOptions o;
    o.position = {0, 0, 0};
    // The axe starts inside the enemy's body, so the enemy gets no collider it could run into.
    o.collider = false;
    o.moveSpeed = 0;
    Enemy& below = MakeEnemy(o);
    Ref<Projectile> axe(&Launch(kAxe, {0, 1.4f, 0}, {0, 1, 0}, &below.GetGameObject()));
    for (int i = 0; i < 30 && axe; ++i) {
        Steps(1);
        // The axe may reach the player and be destroyed during the step, which ends the test early
        // without failing it.
        if (!axe) break;
        Vec3 p = axe->GetTransform().Position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "step " << i;
    }
}

TEST_F(ProjectileTest, AProjectileHitsOnceEvenWhileItLingersAfterItsHit) {
    BuildLevel();
    // An arrow into the player: one point of health, however long it lies against the body afterwards.
    Launch(kArrow, {0, 1.2f, 3}, {0, 0, -1}, nullptr);
    // Leaves time for the flight of 3 m and for the arrow to lie against the player afterwards.
    // The expected loss is one point out of 3.
    Seconds(1.5f);
    EXPECT_EQ(player->m_health, 2);

    // Spent before they arrive, they hurt nobody: the player's contact and the enemy's trigger both check.
    Projectile& atPlayer = Launch(kArrow, {0, 1.2f, 3}, {0, 0, -1}, nullptr);
    atPlayer.DestroySuccess();
    EnemyOptions o;
    // In a lane 3 m beside the arrow's, so each spent projectile meets only its own target.
    o.position = {3, 0, 5};
    o.health = 3;
    o.moveSpeed = 0;
    Enemy& enemy = MakeEnemy(o);
    Projectile& atEnemy = Launch(kKnife, {3, 1.0f, 2}, {0, 0, 1}, &player->GetGameObject(), true);
    atEnemy.DestroySuccess();
    Seconds(0.8f);
    EXPECT_EQ(player->m_health, 2);
    EXPECT_EQ(enemy.GetComponent<HealthComponent>()->m_health, 3);
}

TEST_F(ProjectileTest, ABlockedBladeIsKnockedAwayAndCutsNothingFor0Point25Seconds) {
    BuildLevel();
    PlacePlayer({0, 0, -30});
    SwordCollisionHandler& handler = Blade();
    Ref<Sword> sword(handler.GetGameObject().GetComponentInParent<Sword>());
    GameObject& shield = GameObject::Create("Shield", Root());
    shield.SetLayer(Layers::NameToLayer("Protector"));
    shield.AddComponent<Protector>();
    GameObject& target = GameObject::Create("Target", Root());
    target.AddComponent<MeshRenderer>().m_mesh = SharedPrimitive(PrimitiveType::Cube);
    target.AddComponent<Slicable>();
    // Becomes empty when the object is destroyed, and that is how the test sees a cut.
    Ref<GameObject> targetRef(&target);
    Steps(1);

    handler.HandleContact(shield, {0, 1.2f, 2}, {0, 0, -1});
    EXPECT_FALSE(sword->m_inputEnabled);
    // The block pushes the sword by writing a mouse movement into it, as if the player had moved
    // the pointer.
    EXPECT_EQ(sword->m_mouseDelta, Vec2(0, 500));
    EXPECT_FALSE(handler.Enabled());
    // Timeline from the block at 0: the contact at 0.2 s is refused, the input is still off one
    // frame later, and after another 0.1 s, at about 0.32 s, the 0.25 s are over.
    Seconds(0.2f);
    handler.HandleContact(target, {0, 1.2f, 2}, {0, 0, -1});
    Steps(1);
    EXPECT_TRUE(targetRef) << "no cut while the blade is blocked";
    EXPECT_FALSE(sword->m_inputEnabled);
    Seconds(0.1f);
    EXPECT_TRUE(sword->m_inputEnabled);
    EXPECT_TRUE(handler.Enabled());
    // The same contact as before, so only the end of the block can explain the different outcome.
    handler.HandleContact(target, {0, 1.2f, 2}, {0, 0, -1});
    Steps(1);
    EXPECT_FALSE(targetRef) << "cut once the blade is back";
}

TEST_F(ProjectileTest, AShotTurnedOrSentBackByTheBladeReachesItsThrowerAndTheTriggerKillsIt) {
    struct Case {
        const char* tmpl;
        float distance;
    } cases[] = {{kArrow, 8}, {kAxe, 8}, {kAxe, 11}};
    for (const Case& c : cases) {
        BuildLevel();
        SwordCollisionHandler& handler = Blade();
        // Built with the default health of 1, so a single hit by the returned shot is enough to
        // kill.
        EnemyShoot& shoot = Shooter({0, 0, c.distance}, {c.tmpl});
        shoot.m_shootRange = 12;
        Ref<Enemy> thrower(shoot.GetComponent<Enemy>());
        int deaths = 0;
        Connection died = Enemy::OnEnemyDied().Connect([&](Enemy&) { ++deaths; });
        Ref<Projectile> shot;
        // Waits for the enemy to fire by itself. The limit of 200 frames turns a shooter that
        // never does into a failed assertion.
        for (int i = 0; i < 200 && !shot; ++i) {
            Steps(1);
            for (Transform* t : Root().Children())
                if (auto* p = t->GetGameObject().GetComponent<Projectile>()) shot.Reset(p);
        }
        ASSERT_TRUE(shot) << c.tmpl;
        shoot.SetEnabled(false);  // one is enough
        // Lets the shot come within 2 m of the player, where the blade would meet it, and stops
        // early if it is destroyed on the way.
        for (int i = 0; i < 300 && shot && shot->GetTransform().Position().z > 2; ++i) Steps(1);
        ASSERT_TRUE(shot) << c.tmpl;
        handler.HandleContact(shot->GetGameObject(), shot->GetTransform().Position(), {0, 0, -1});
        EXPECT_TRUE(shot->IsReflected) << c.tmpl;
        Seconds(2.0f);
        // Exactly one: the death must be neither missed nor reported twice.
        EXPECT_EQ(deaths, 1) << c.tmpl << " from " << c.distance;
        // The enemy's object may be gone by now or still be there in its final state; both count
        // as removed.
        EXPECT_TRUE(!thrower || thrower->State == EnemyState::Removed) << c.tmpl;
        EXPECT_EQ(player->m_health, 3) << c.tmpl << " never reached the player";
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

// The level is assembled here instead of by BuildLevel, since the camera and the sword have to
// hang below the player's view. One level then serves three checks in turn: the look of each
// weapon, the laser held and released, and the thrown knife.
TEST_F(ProjectileTest,
       TheEquippedWeaponPicksTheLookTheLaserFlaresWhileHeldAndATapThrowsAKnifeAlongThePointer) {
    // Input is global: reset before use and again at the end, so no pointer state reaches other
    // tests.
    Input::Reset();
    Input::SetScreenSize({1280, 720});
    data.m_playerProjectile = AssetRef<Template>(kKnife);
    // A player as the levels carry one: a view with the camera and the sword (its look below "Mesh").
    GameObject& root = GameObject::Create("Level");
    root.SetActive(false);
    level = &root.AddComponent<LevelManager>();
    GameObject& body = GameObject::Create("Player", root.GetTransform());
    body.SetLayer(Layers::NameToLayer("Player"));
    GameObject& view = GameObject::Create("View", body.GetTransform());
    view.GetTransform().SetLocalPosition({0, 2, 0});
    GameObject& cam = GameObject::Create("Camera", view.GetTransform());
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    GameObject& swordObj = GameObject::Create("Sword", view.GetTransform());
    swordObj.GetTransform().SetLocalPosition({0.35f, -0.45f, 1.4f});
    auto& sword = swordObj.AddComponent<Sword>();
    GameObject& mesh = GameObject::Create("Mesh", swordObj.GetTransform());
    auto& steel = mesh.AddComponent<MeshRenderer>();
    steel.m_mesh = SharedPrimitive(PrimitiveType::Cube);
    sword.m_mesh.Reset(&mesh);
    player = &body.AddComponent<Player>();
    // Switched on only when the whole hierarchy and the sword's mesh reference are in place.
    root.SetActive(true);
    Steps(1);
    level->StartGameplay();
    // The test assigned none of these three, so they must have been set up by the player itself.
    ASSERT_TRUE(player->m_kunaiSkin && player->m_laserSkin && player->m_laserAniamtor);

    struct Case {
        WeaponType weapon;
        bool sword, kunai, laser, steel;
    } cases[] = {{WeaponType::ThrowingKnife, false, true, false, false},
                 {WeaponType::Laser, true, false, true, false},
                 {WeaponType::Sword, true, false, false, true}};
    for (const Case& c : cases) {
        SetEquippedWeapon(c.weapon);
        // The change of look is checked one step after the weapon has been set.
        Steps(1);
        EXPECT_EQ(swordObj.ActiveSelf(), c.sword) << static_cast<int>(c.weapon);
        EXPECT_EQ(player->m_kunaiSkin->ActiveSelf(), c.kunai) << static_cast<int>(c.weapon);
        EXPECT_EQ(player->m_laserSkin->ActiveSelf(), c.laser) << static_cast<int>(c.weapon);
        EXPECT_EQ(steel.Enabled(), c.steel) << static_cast<int>(c.weapon);
    }

    SetEquippedWeapon(WeaponType::Laser);
    for (bool held : {true, false}) {
        // An injected event counts from the next input frame, so the order is inject, NewFrame,
        // then the step in which the player reads it.
        Input::InjectPointer({640, 360}, held ? PointerPhase::Down : PointerPhase::Up);
        Input::NewFrame();
        Steps(1);
        EXPECT_EQ(player->m_laserAniamtor->GetBool("active"), held);
    }

    // A tap at the screen's centre with nothing under it: the knife flies along the camera's view.
    SetEquippedWeapon(WeaponType::ThrowingKnife);
    Input::InjectPointer({640, 360}, PointerPhase::Down);
    Input::NewFrame();
    Steps(1);
    // Down and up fall into separate input frames, which makes this a press followed by a release.
    Input::InjectPointer({640, 360}, PointerPhase::Up);
    Input::NewFrame();
    Steps(1);
    std::vector<Projectile*> knives;
    for (Transform* t : Root().Children())
        if (auto* p = t->GetGameObject().GetComponent<Projectile>()) knives.push_back(p);
    ASSERT_EQ(knives.size(), 1u) << "one tap, one knife";
    EXPECT_TRUE(knives[0]->m_isPlayer);
    EXPECT_EQ(knives[0]->GetGameObject().Layer(), Layers::NameToLayer("Projectile_Player"));
    // A dot product of unit vectors above 0.999 means less than about 2.6 degrees between them.
    EXPECT_GT(glm::dot(knives[0]->m_direction, cam.GetTransform().Forward()), 0.999f);
    SetEquippedWeapon(WeaponType::Sword);
    Input::Reset();
}

TEST_F(ProjectileTest, AGunEasesBackAlongItsParentAndAShotFlashesItsMuzzle) {
    BuildLevel();
    PlacePlayer({0, 0, -30});
    EnemyShoot& shoot = Shooter({0, 0, 5}, {kArrow});
    // Keeps the enemy from firing, so the flash further down can only come from the shot requested
    // there.
    shoot.SetEnabled(false);
    GameObject& gunObj = GameObject::Create("Gun", shoot.GetTransform());
    gunObj.AddComponent<kit::SmoothLookAt>().m_lerpSpeed = 6;
    gunObj.AddComponent<Gun>();
    gunObj.GetTransform().SetLocalRotation(AngleAxis(60, kUp));  // knocked aside, as a recoil would
    Vec3 parentForward = shoot.GetTransform().Forward();
    Seconds(0.1f);
    float early = glm::dot(gunObj.GetTransform().Forward(), parentForward);
    Seconds(1.0f);
    // 0.99 is the cosine of about 8 degrees, so more than that must be left of the 60 after 0.1 s.
    // By 1.1 s the rest has to be below about 2.6 degrees.
    EXPECT_LT(early, 0.99f) << "it eases rather than snaps";
    EXPECT_GT(glm::dot(gunObj.GetTransform().Forward(), parentForward), 0.999f);

    ProjectileSpawner& spawner = *shoot.GetComponent<ProjectileSpawner>();
    auto& flash = gunObj.AddComponent<ParticleSystem>();
    flash.m_looping = false;
    // If the flash played by itself on being added, it would already be alive before the shot and
    // the check would prove nothing.
    flash.m_playOnAwake = false;
    spawner.m_particleMuzzleFlash.Reset(&flash);
    ProjectileParam p;
    p.direction = {1, 0, 0};
    spawner.SpawnProjectiles({p});
    EXPECT_FALSE(flash.IsAlive()) << "the flash waits for the projectile";
    // Just past the spawner's wait of 0.333 s, so the flash has started and had little time to
    // burn out.
    Seconds(0.36f);
    EXPECT_TRUE(flash.IsAlive());
}

TEST_F(ProjectileTest, AModelsPartsBecomeOneMeshSharedByEveryInstanceAndKeepTheirPlaceAndLook) {
    BuildLevel();
    Projectile& a = Launch(kArrow, {0, 1, 10}, {0, 0, 1}, nullptr);
    Projectile& b = Launch(kArrow, {2, 1, 10}, {1, 0, 0}, nullptr);
    Steps(1);
    auto* ra = a.GetComponent<MeshRenderer>();
    auto* rb = b.GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    // Compares the pointers: the two arrows share one mesh and do not merely have equal copies.
    EXPECT_EQ(ra->GetMesh(), rb->GetMesh());
    EXPECT_EQ(a.GetGameObject().GetComponentsInChildren<MeshRenderer>(true).size(), 1u)
        << "the parts are gone";
    // Shaft, head and fletching in the arrow's own axes: it reaches from the fletching to the tip along z,
    // with a material for each look.
    Bounds bounds = ra->GetMesh()->GetBounds();
    // Measured in the mesh's own space, so the flight direction does not matter. From -0.51 to
    // 0.615 the arrow is about 1.125 m long.
    EXPECT_NEAR(bounds.Max().z, 0.615f, 0.01f);
    EXPECT_NEAR(bounds.Min().z, -0.51f, 0.01f);
    // Extents are half sizes, so the arrow is less than 0.3 m wide. A part that lost its place in
    // the merge would likely widen it or shift the ends checked above.
    EXPECT_LT(bounds.extents.x, 0.15f);
    EXPECT_EQ(ra->m_materials.size(), 3u);
}

}  // namespace

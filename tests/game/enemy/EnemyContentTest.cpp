// The authored enemies and levels: what the code relies on being there. A character template that replaces
// an enemy's "Model" must keep the same contract (an Animator with the enemy's parameters, a RagdollPuppet,
// the sockets the held items name).
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiImage.h"
#include "game/collectables/Collectable.h"
#include "game/enemy/EnemyHeldItem.h"
#include "game/enemy/EnemySockets.h"
#include "game/enemy/EnemySpawner.h"
#include "game/enemy/HealthBar.h"
#include "kit/ragdoll/RagdollPuppet.h"
#include "tests/game/enemy/EnemyFixture.h"

using namespace engine;
using namespace game;

namespace {

class EnemyContentTest : public test::EnemyTest {};

// Each template is checked for its parts as soon as it is instantiated, then stepped once for what
// depends on the enemy having started, and removed before the next one takes the same spot.
TEST_F(EnemyContentTest, EveryEnemyTemplateHasItsPartsAndAModelThatAnswersTheEnemysCalls) {
    struct Case {
        const char* id;
        EnemyType type;
        // A lower bound, so health can be raised in a template without touching this test. The
        // shielded enemy needs at least 2 and the boss at least 10.
        int minHealth;
        bool bar;
    } cases[] = {{"templates/enemies/enemy_plain", EnemyType::Normal, 1, false},
                 {"templates/enemies/enemy_sentry", EnemyType::Normal, 1, false},
                 {"templates/enemies/enemy_shielded", EnemyType::Normal, 2, false},
                 {"templates/enemies/enemy_archer", EnemyType::Normal, 1, false},
                 {"templates/enemies/enemy_boss", EnemyType::Boss, 10, true}};
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AssetRef<Template> ref(c.id);
        ASSERT_TRUE(ref.Get());
        GameObject& go = Instantiate(*ref.Get(), {0, 0, 20}, Quat(1, 0, 0, 0), &Root());
        Enemy* enemy = go.GetComponent<Enemy>();
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->m_type, c.type);
        EXPECT_EQ(go.Layer(), Layers::NameToLayer("Enemy"));
        EXPECT_NE(go.GetComponent<Rigidbody>(), nullptr);
        EXPECT_NE(go.GetComponent<Collider>(), nullptr);
        EXPECT_NE(go.GetComponent<EnemyMovement>(), nullptr);
        EXPECT_NE(go.GetComponent<EnemySwordAttack>(), nullptr);
        EXPECT_NE(go.GetComponent<Slicable>(), nullptr);
        ASSERT_NE(go.GetComponent<HealthComponent>(), nullptr);
        EXPECT_GE(go.GetComponent<HealthComponent>()->m_maxHealth, c.minHealth);
        EXPECT_NE(go.GetComponentInChildren<EnemyTriggerCollider>(), nullptr);
        // Checked both ways: the boss must have a bar, and the other templates must not.
        EXPECT_EQ(go.GetComponentInChildren<HealthBar>() != nullptr, c.bar);

        Transform* model = go.GetTransform().Find("Model");
        ASSERT_NE(model, nullptr);
        auto* animator = model->GetGameObject().GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_TRUE(animator->m_controller.Get());
        // Parameters are looked up by name and a result below zero counts as missing, so a
        // replacement model whose controller names one differently fails here.
        for (const char* p : {"moving", "shooting", "sword_attack", "damage"})
            EXPECT_GE(animator->m_controller.Get()->FindParameter(p), 0) << p;
        EXPECT_NE(model->GetGameObject().GetComponent<kit::RagdollPuppet>(), nullptr);
        EXPECT_NE(FindSocket(*model, "Chest"), nullptr);

        std::vector<EnemyHeldItem*> items = go.GetComponentsInChildren<EnemyHeldItem>();
        ASSERT_FALSE(items.empty());
        for (EnemyHeldItem* item : items)
            EXPECT_NE(FindSocket(*model, item->m_socket), nullptr) << item->m_socket;
        // One held item on the weapon layer is enough; the others may be on any layer.
        bool weapon = false;
        for (EnemyHeldItem* item : items)
            weapon = weapon || item->GetGameObject().Layer() == Layers::NameToLayer("EnemySword");
        EXPECT_TRUE(weapon) << "its weapon is on the enemy sword layer";
        // Projectiles and the bot aim at the chest, whose bone the model builds after the enemy is made.
        Ref<Enemy> started(enemy);
        Steps(1);
        ASSERT_TRUE(started);
        // Looked up again because the transform found before the step need not be the bone the
        // model has built since.
        Transform* chest = FindSocket(*model, "Chest");
        ASSERT_NE(chest, nullptr);
        Vec3 aim = started->GetProjectileTargetPos();
        EXPECT_LT(glm::length(aim - chest->Position()), 1e-4f);
        // The enemy stands at y = 0, so the aim point must be higher than 0.8. The check before
        // this one would also pass if the chest and the aim point were both down at the feet.
        EXPECT_GT(aim.y - go.GetTransform().Position().y, 0.8f) << "at the chest, not the feet";
        Destroy(go);
        Steps(1);
    }
}

// The levels are instantiated without Build, as each template brings its own LevelManager, and
// their contents are counted before any frame is stepped, so spawners have had no frames in which
// to add enemies.
TEST_F(EnemyContentTest, TheLevelsHaveEnemiesPickupsASpawnerAKillTargetAndABoss) {
    int killTargetLevels = 0, bossLevels = 0, spawners = 0;
    for (const char* id : {"levels/level_01", "levels/level_02", "levels/level_03", "levels/premium_01"}) {
        SCOPED_TRACE(id);
        AssetRef<Template> ref(id);
        ASSERT_TRUE(ref.Get());
        GameObject& built = Instantiate(*ref.Get());
        auto* manager = built.GetComponent<LevelManager>();
        ASSERT_NE(manager, nullptr);
        std::vector<Enemy*> enemies = built.GetComponentsInChildren<Enemy>();
        EXPECT_GE(enemies.size(), 4u);
        EXPECT_GE(built.GetComponentsInChildren<Collectable>().size(), 8u);
        bool boss = false;
        for (Enemy* e : enemies) boss = boss || e->m_type == EnemyType::Boss;
        // A bool adds 0 or 1, so these totals count levels, not bosses or spawners. Giving a
        // second level a boss or a kill target breaks the exact checks below, while more levels
        // with spawners are fine.
        bossLevels += boss;
        killTargetLevels += manager->m_winKillCount > 0;
        spawners += !built.GetComponentsInChildren<EnemySpawner>().empty();
        Destroy(built);
        Steps(1);
    }
    EXPECT_EQ(killTargetLevels, 1);
    EXPECT_EQ(bossLevels, 1);
    EXPECT_GE(spawners, 1);
}

TEST_F(EnemyContentTest, TheSwordFollowsItsHandAndFallsHarmlessWhenTheEnemyIsCut) {
    Build();
    PlacePlayer({0, 0, -30});
    AssetRef<Template> ref("templates/enemies/enemy_plain");
    GameObject& go = Instantiate(*ref.Get(), {0, 0, 5}, Quat(1, 0, 0, 0), &Root());
    // Fetched before the first step, while the sword is still under the enemy. Once it has left
    // that hierarchy, a search from `go` would no longer find it.
    EnemyHeldItem* sword = go.GetComponentInChildren<EnemyHeldItem>();
    ASSERT_NE(sword, nullptr);
    Ref<GameObject> swordObj(sword->GetGameObject());
    Transform* hand = FindSocket(go.GetTransform(), sword->m_socket);
    ASSERT_NE(hand, nullptr);
    Steps(3);
    EXPECT_FALSE(swordObj->GetTransform().IsChildOf(go.GetTransform())) << "out of the enemy's body";
    // The sword's place measured in the hand's own space. Moving the enemy 1 unit along x must
    // leave this value unchanged to within 0.001; a sword left behind would be off by about 1 unit
    // at normal scale.
    Vec3 offset = hand->InverseTransformPoint(swordObj->GetTransform().Position());
    go.GetTransform().SetPosition({1, 0, 5});
    Steps(2);
    EXPECT_NEAR(glm::length(hand->InverseTransformPoint(swordObj->GetTransform().Position()) - offset), 0.0f,
                1e-3f)
        << "it keeps its place in the hand";
    EXPECT_NE(swordObj->GetComponent<PlayerDeathCollider>(), nullptr);
    // The point {1, 1, 5} lies one unit above where the enemy now stands. From the cut on, the
    // test goes through the sword's Ref alone and no longer touches `go`.
    ASSERT_TRUE(SwordCollisionHandler::SliceObject(go, 10, {0, 1, 0}, {1, 1, 5}, {0, 0, -1}, Vec3(0)));
    Steps(2);
    ASSERT_TRUE(swordObj) << "it lies on the ground for a moment";
    // A dropped sword must no longer kill the player: the component is gone, the layer is that of
    // cut pieces, and a Rigidbody lets it fall.
    EXPECT_EQ(swordObj->GetComponent<PlayerDeathCollider>(), nullptr);
    EXPECT_EQ(swordObj->Layer(), Layers::NameToLayer("SlicedPart"));
    EXPECT_NE(swordObj->GetComponent<Rigidbody>(), nullptr);
    Seconds(2.5f);
    EXPECT_FALSE(swordObj);
}

TEST_F(EnemyContentTest, TheBossBarShowsTheNearestTrackedHealthOnlyDuringPlay) {
    Build();
    PlacePlayer({0, 0, -30});
    AssetRef<Template> ref("templates/enemies/enemy_boss");
    GameObject& boss = Instantiate(*ref.Get(), {0, 0, -10}, Quat(1, 0, 0, 0), &Root());
    Ref<GameObject> bossRef(boss);
    // Also found before stepping, because the bar moves out of the boss's hierarchy to the top
    // level. The Ref made from it tells at the end whether the bar was destroyed.
    HealthBar* bar = boss.GetComponentInChildren<HealthBar>();
    ASSERT_NE(bar, nullptr);
    Ref<HealthBar> barRef(bar);
    auto* health = boss.GetComponent<HealthComponent>();
    Steps(2);
    EXPECT_EQ(bar->GetTransform().Parent(), nullptr) << "the canvas left the boss for the screen";
    ASSERT_TRUE(bar->m_obj && bar->m_fillImage);
    EXPECT_TRUE(bar->m_obj->ActiveSelf());
    EXPECT_EQ(bar->Tracked(), health);
    // Takes half the health, so a maximum of 10 would lose 5 and the fill should settle near 0.5.
    // Two seconds are allowed for the fill to get there, to within 0.02.
    health->TakeDamage(health->m_maxHealth / 2);
    Seconds(2);
    EXPECT_NEAR(bar->m_fillImage->FillAmount(), health->m_healthPercentage(), 0.02f);
    level->Lose();
    Steps(1);
    EXPECT_FALSE(bar->m_obj->ActiveSelf()) << "hidden out of play";
    // Hiding the bar also refills it, so the half-empty value from the damage above is not kept.
    EXPECT_EQ(bar->m_fillImage->FillAmount(), 1.0f);
    // The bar is no longer a child of the boss, so destroying the boss does not take it along
    // through the hierarchy; it has to go by its own means within two steps.
    Destroy(boss);
    Steps(2);
    EXPECT_FALSE(barRef) << "the bar goes with its boss";
}

}  // namespace

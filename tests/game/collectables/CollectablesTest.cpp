/*
 * Steps a small built level to check drops that fly to the player and pickups taken by touch,
 * reading the level's coin and key totals next to the collect events. Build comes first in each
 * test, since the helpers and checks use the player and level it leaves in place. Positions are
 * then set directly, a few frames are stepped so the game and physics can react, and the outcome
 * is compared. Drops and pickups destroy themselves once collected, so a Ref is held where a test
 * looks at one afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/SphereCollider.h"
#include "game/collectables/Collectable.h"
#include "game/collectables/DroppedObject.h"
#include "tests/game/enemy/EnemyFixture.h"

using namespace engine;
using namespace game;

namespace {

class CollectablesTest : public test::EnemyTest {
  protected:
    /// A drop as the templates make one, `distance` from the player's aim point, waiting `wait` seconds.
    DroppedObject& MakeDrop(float distance, float wait) {
        GameObject& go = GameObject::Create("Drop");
        go.GetTransform().SetParent(&Root(), false);
        go.GetTransform().SetPosition(player->GetProjectileTargetPos() + Vec3(0, 0, distance));
        auto& body = go.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        go.AddComponent<SphereCollider>().m_radius = 0.1f;
        auto& drop = go.AddComponent<DroppedObject>();
        // With gravity off and the launch forces at zero, the drop stays `distance` away while it
        // waits, so the length of its flight is known. These fields have to be set before Create
        // runs.
        drop.m_forceScale = drop.m_forwardForceScale = drop.m_torqueScale = 0;
        drop.m_minYForceDir = 0;
        drop.m_timeToCollect = wait;
        drop.Create(0);
        return drop;
    }
    /// A pickup: a trigger sphere at `at` with no animation, so it goes as soon as it is collected.
    Collectable& MakePickup(kit::CurrencyType type, int amount, Vec3 at) {
        GameObject& go = GameObject::Create("Pickup");
        go.GetTransform().SetParent(&Root(), false);
        go.GetTransform().SetPosition(at);
        auto& sphere = go.AddComponent<SphereCollider>();
        sphere.m_isTrigger = true;
        sphere.m_radius = 0.5f;
        auto& c = go.AddComponent<Collectable>();
        c.m_currencyType = type;
        c.m_amount = amount;
        return c;
    }
};

TEST_F(CollectablesTest, ADropThreeUnitsAwayArrivesOnTheNextFrameInsteadOfPassingThePlayer) {
    Build();
    int collected = 0;
    Connection watch = DroppedObject::OnDropCollected().Connect([&] { ++collected; });
    DroppedObject& drop = MakeDrop(3, 0.1f);
    Ref<DroppedObject> ref(drop);
    while (ref && !ref->IsFlying() && Time::FrameCount() < 100) Steps(1);
    ASSERT_TRUE(ref && ref->IsFlying());
    // The first step of the flight has already been taken in this frame. With 3 units to go and a
    // step of 10, the move has to be cut to 3; a full step would leave the drop 7 units past the
    // aim point.
    EXPECT_NEAR(glm::length(drop.GetTransform().Position() - player->GetProjectileTargetPos()), 0.0f, 1e-5f)
        << "a step of 10 stops at the aim point";
    EXPECT_EQ(collected, 0);
    // Arrival and collection fall in different frames: the drop rests on the aim point uncounted,
    // and this step counts and destroys it.
    Steps(1);
    EXPECT_EQ(collected, 1);
    EXPECT_FALSE(ref);
}

TEST_F(CollectablesTest, DropsKeepFlyingWhileTheGameIsPaused) {
    Build();
    int collected = 0;
    Connection watch = DroppedObject::OnDropCollected().Connect([&] { ++collected; });
    DroppedObject& drop = MakeDrop(25, 0.5f);
    Ref<DroppedObject> ref(drop);
    // 25 units at 2 a frame take 13 frames (12.5 rounded up). They come after the half second of
    // waiting, and both must fit in the second stepped below.
    drop.m_collectSpeed = 2;
    kit::TimeScaleManager::Pause();
    Steps(1);
    ASSERT_EQ(Time::TimeScale(), 0.0f);
    Seconds(1);
    EXPECT_EQ(collected, 1) << "waited half a second and flew 25 units, 2 a frame, all on a stopped clock";
    EXPECT_FALSE(ref);
    kit::TimeScaleManager::Unpause();
}

TEST_F(CollectablesTest, OnlyThePlayerOrItsBladeCollectsAndTwoTouchesInOneFrameCountOnce) {
    struct Case {
        const char* name;
        const char* layer;
        bool underPlayer;
        // Serves as both the coins added and the announcements expected, which agree because the
        // pickup is worth 1.
        int coins;
    } cases[] = {{"the player's body", "Player", true, 1},
                 {"the blade", "Sword", false, 1},
                 {"an enemy walking through", "Enemy", false, 0},
                 {"a flying half", "SlicedPart", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        PlacePlayer({0, 0, -30});
        const int before = level->m_collectedCoins;
        int announced = 0;
        Connection watch = Collectable::OnCoinCollected().Connect([&] { ++announced; });
        MakePickup(kit::CurrencyType::Coin, 1, {0, 1, 5});
        // Two colliders of the same kind arrive in the same physics step.
        for (float x : {-0.2f, 0.2f}) {
            GameObject& toucher = Probe("Toucher", c.layer, {x, 1, 2});
            // The world position is kept under the new parent; otherwise the player's place at z =
            // -30 would shift the probe away from z = 2.
            if (c.underPlayer) toucher.GetTransform().SetParent(&player->GetTransform(), true);
        }
        Steps(1);
        std::vector<GameObject*> touchers;
        std::function<void(Transform&)> find = [&](Transform& t) {
            if (t.GetGameObject().Name() == "Toucher") touchers.push_back(&t.GetGameObject());
            for (Transform* ch : t.Children()) find(*ch);
        };
        find(Root());
        ASSERT_EQ(touchers.size(), 2u);
        for (GameObject* g : touchers)
            g->GetTransform().SetPosition(g->GetTransform().Position() + Vec3(0, 0, 3));
        // The move of 3 has put both touchers at z = 5, with x at -0.2 and 0.2, inside the
        // pickup's radius of 0.5. Two contacts begin together, and just one may pay out.
        Steps(2);
        EXPECT_EQ(level->m_collectedCoins - before, c.coins);
        EXPECT_EQ(announced, c.coins);
        Destroy(level->GetGameObject());
        Steps(1);
    }
}

TEST_F(CollectablesTest, AKeyWorthTwoAddsTwoKeysToTheLevelAndAThrowingKnifePickupAddsNothing) {
    Build();
    PlacePlayer({0, 0, -30});
    int keys = 0;
    Connection watch = Collectable::OnKeyCollected().Connect([&] { ++keys; });
    const int coinsBefore = level->m_collectedCoins;
    MakePickup(kit::CurrencyType::Key, 2, {0, 1, -28});
    MakePickup(kit::CurrencyType::ThrowingKnifeAmmo, 5, {0, 1, -26});
    Steps(1);
    player->GetTransform().SetPosition({0, 0.5f, -28});
    Steps(2);
    player->GetTransform().SetPosition({0, 0.5f, -26});
    Steps(2);
    // The amount goes into the level's total while the event fires once for the pickup, so a key
    // worth 2 gives 2 here and 1 in `keys`. The knife pickup changes neither.
    EXPECT_EQ(level->m_collectedKeys, 2);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(level->m_collectedCoins, coinsBefore);
}

TEST_F(CollectablesTest, TheAuthoredCoinSplitsThenDestroysItselfAtTheEndOfItsAnimation) {
    Build();
    PlacePlayer({0, 0, -30});
    AssetRef<Template> coinTemplate("templates/collectables/coin");
    ASSERT_TRUE(coinTemplate.Get());
    GameObject& coin = Instantiate(*coinTemplate.Get(), {0, 1, 0}, Quat(1, 0, 0, 0), &Root());
    Ref<GameObject> ref(coin);
    GameObject* burst =
        coin.GetTransform().Find("Burst") ? &coin.GetTransform().Find("Burst")->GetGameObject() : nullptr;
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->ActiveSelf());
    Steps(5);
    const int before = level->m_collectedCoins;
    player->GetTransform().SetPosition({0, 0.5f, 0});
    Steps(2);
    EXPECT_EQ(level->m_collectedCoins, before + 1);
    ASSERT_TRUE(ref) << "it stays for its split animation";
    EXPECT_TRUE(burst->ActiveSelf());
    // The player stays on the coin all this time, so the last check also shows that a coin playing
    // its animation is not counted again.
    Seconds(0.6f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(level->m_collectedCoins, before + 1);
}

}  // namespace

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/spline/Spline.h"
#include "game/enemy/Enemy.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/slicing/Slicable.h"
#include "game/time/SlowMotionTrigger.h"
#include "kit/spline/Spline3DMovement.h"

using namespace engine;
using namespace game;

namespace {

// The levels the game plays, as the main scene lists them: each funnel, then the premium levels.
std::vector<std::vector<std::string>> ListedLevels() {
    std::ifstream in(std::string(SLICEWAY_CONTENT_DIR) + "/scenes/main.json");
    Json scene = Json::parse(in);
    std::vector<std::vector<std::string>> lists;
    for (const Json& object : scene["objects"])
        for (const Json& c : object.value("components", Json::array())) {
            if (c.value("type", "") != "GameManager") continue;
            for (const Json& funnel : c["m_levelFunnels"]) lists.push_back(funnel["m_levels"]);
            lists.emplace_back();
            for (const Json& premium : c["m_premiumLevels"])
                lists.back().push_back(premium["m_levelContent"]);
        }
    return lists;
}

// Every level as authored is a ride: a player on a path that bends and climbs, a speed zone, a slow-motion
// zone and cuttable props before the end, 40 to 90 seconds long at the player's cruising speed.
TEST(LevelContent, EveryLevelIsARideOfFortyToNinetySeconds) {
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    std::vector<std::string> ids;
    for (const auto& list : ListedLevels()) ids.insert(ids.end(), list.begin(), list.end());
    ASSERT_FALSE(ids.empty());
    for (const std::string& id : ids) {
        AssetRef<Template> asset;
        asset.Set(id);
        GameObject* level = Instantiate(asset);
        ASSERT_NE(level, nullptr) << id;
        auto* player = level->GetComponentInChildren<Player>();
        ASSERT_NE(player, nullptr) << id;
        auto* move = player->GetComponent<kit::Spline3DMovement>();
        ASSERT_TRUE(move && move->m_spline) << id;
        EXPECT_TRUE(move->m_stopAtEnd) << id << ": the ride ends at the path's end";
        const Spline& path = *move->m_spline.Get();
        float seconds = path.Length() / move->m_defaultSpeed;
        EXPECT_GE(seconds, 40.0f) << id;
        EXPECT_LE(seconds, 90.0f) << id;

        // Bends and a climb or drop: the heading turns and the height changes along the way.
        float minY = 1e9f, maxY = -1e9f, maxTurn = 0;
        Vec3 startDir = path.SampleAtDistance(0).tangent;
        for (float d = 0; d < path.Length(); d += 1.0f) {
            SplineSample s = path.SampleAtDistance(d);
            minY = std::min(minY, s.location.y);
            maxY = std::max(maxY, s.location.y);
            Vec3 flat = SafeNormalize(Vec3(s.tangent.x, 0, s.tangent.z));
            maxTurn =
                std::max(maxTurn, glm::degrees(std::acos(glm::clamp(glm::dot(flat, startDir), -1.0f, 1.0f))));
        }
        EXPECT_GT(maxY - minY, 1.5f) << id;
        // The ground is at 0: a path that dips below it drags the rider's body through the ground.
        EXPECT_GT(minY, -0.01f) << id;
        EXPECT_GT(maxTurn, 20.0f) << id;

        EXPECT_NE(level->GetComponentInChildren<PlayerSpeedTrigger>(), nullptr) << id;
        EXPECT_NE(level->GetComponentInChildren<SlowMotionTrigger>(), nullptr) << id;
        EXPECT_GE(level->GetComponentsInChildren<Slicable>().size(), 3u) << id;
        EXPECT_NE(level->GetTransform().Find("Props/FinishArch"), nullptr) << id;
        Destroy(*level);
        runtime.Step();
    }
}

// Each funnel ends its ramp somewhere: a level won by its boss, and one won by a kill target its enemies
// can meet without the spawners' help.
TEST(LevelContent, EveryFunnelHasABossLevelAndAReachableKillTarget) {
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    std::vector<std::vector<std::string>> lists = ListedLevels();
    lists.pop_back();  // the premium levels are no funnel
    ASSERT_GE(lists.size(), 2u);
    for (const auto& funnel : lists) {
        bool boss = false, killTarget = false;
        for (const std::string& id : funnel) {
            AssetRef<Template> asset;
            asset.Set(id);
            GameObject* level = Instantiate(asset);
            ASSERT_NE(level, nullptr) << id;
            auto* manager = level->GetComponent<LevelManager>();
            ASSERT_NE(manager, nullptr) << id;
            std::vector<Enemy*> enemies = level->GetComponentsInChildren<Enemy>();
            for (const Enemy* e : enemies) boss = boss || e->m_type == EnemyType::Boss;
            if (manager->m_winKillCount > 0) {
                killTarget = true;
                EXPECT_LE(manager->m_winKillCount, static_cast<int>(enemies.size())) << id;
            }
            Destroy(*level);
            runtime.Step();
        }
        EXPECT_TRUE(boss) << funnel.front() << "'s funnel";
        EXPECT_TRUE(killTarget) << funnel.front() << "'s funnel";
    }
}

}  // namespace

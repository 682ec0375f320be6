#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/spline/Spline.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/slicing/Slicable.h"
#include "game/time/SlowMotionTrigger.h"
#include "kit/spline/Spline3DMovement.h"

using namespace engine;
using namespace game;

namespace {

// Every level as authored is a ride: a player on a path that bends and climbs, a speed zone, a slow-motion
// zone and cuttable props before the end, 40 to 90 seconds long at the player's cruising speed.
TEST(LevelContent, EveryLevelIsARideOfFortyToNinetySeconds) {
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    for (const char* id : {"levels/level_01", "levels/level_02", "levels/level_03", "levels/premium_01"}) {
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

}  // namespace

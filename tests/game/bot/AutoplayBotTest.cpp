// The bot's aim: which target it swipes at and where, and that the reach it assumes is the authored blade's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/bot/AutoplayBot.h"
#include "game/player/Player.h"
#include "tests/game/sword/LevelBladeFixture.h"

using namespace engine;
using namespace game;

namespace {

float DistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::distance(p, a + ab * t);
}

using BotBlade = test::LevelBladeTest;

// The bot's swipe through a point it counts as in reach passes the steel through it; through one it counts
// out of reach the steel stays clear of it, however the finger moves.
TEST_F(BotBlade, TheReachTheBotAssumesIsWhereTheBladeGoes) {
    struct Case {
        Vec2 fraction;  // of the screen, from its bottom left
        float depth;
    } cases[] = {
        {{0.5f, 0.5f}, 3.0f},  {{0.3f, 0.45f}, 2.5f}, {{0.15f, 0.5f}, 3.8f}, {{0.8f, 0.7f}, 3.4f},
        {{0.07f, 0.5f}, 2.4f}, {{0.08f, 0.4f}, 3.0f}, {{0.9f, 0.2f}, 2.6f},  {{0.5f, 0.13f}, 2.2f},
        {{0.2f, 0.5f}, 3.0f},  {{0.15f, 0.5f}, 3.2f}, {{0.25f, 0.3f}, 2.8f}, {{0.5f, 0.8f}, 3.9f},
        {{0.5f, 0.5f}, 4.2f},  {{0.7f, 0.5f}, 2.3f},  {{0.35f, 0.6f}, 3.6f}, {{0.1f, 0.5f}, 3.0f},
        {{0.5f, 0.45f}, 1.8f}, {{0.5f, 0.5f}, 1.2f},
    };
    Load({540, 960});
    levelObject->GetComponentInChildren<Player>()->SetGameplayEnabled(false);
    const SwordData& data = GameManager::Data().m_swordDataArray.at(0);
    Vec2 size(screen);
    for (const Case& c : cases) {
        Vec2 point = c.fraction * size;
        const Camera* camera = Camera::Main();
        AutoplayBot::Projection view{[camera](Vec3 p) { return camera->WorldToScreenPoint(p); },
                                     [camera](Vec3 p) { return camera->ScreenToWorldPoint(p); }};
        Vec3 world = camera->ScreenToWorldPoint(Vec3(point, c.depth));
        bool reaches = AutoplayBot::BladeReaches(data, size, view, world);
        float closest = 1e9f;
        onFrame = [&] {
            closest = std::min(closest, DistanceToSegment(world, steel->TransformPoint({0, 0, -0.5f}),
                                                          steel->TransformPoint({0, 0, 0.5f})));
        };
        for (Vec2 dir : {Vec2(1, 0), Vec2(-1, 0.6f)}) {
            std::vector<AutoplayBot::Step> steps = AutoplayBot::Swipe(point, dir, size.y * 0.18f, size);
            for (const AutoplayBot::Step& s : steps) {
                for (int i = 1; i < s.delay; ++i) Frame();
                Pointer(s.position, s.phase == 0   ? PointerPhase::Down
                                    : s.phase == 1 ? PointerPhase::Move
                                                   : PointerPhase::Up);
            }
            for (int i = 0; i < 20; ++i) Frame();
        }
        onFrame = nullptr;
        std::string where = "(" + std::to_string(c.fraction.x) + ", " + std::to_string(c.fraction.y) +
                            ") at " + std::to_string(c.depth) + " m";
        // Reached: within a body's half width of the steel's line. Not: clear of a limb.
        if (reaches)
            EXPECT_LT(closest, 0.45f) << where;
        else
            EXPECT_GT(closest, 0.2f) << where;
    }
}

// The screen as the world: a point's pixels are its x and y, its depth its z.
const AutoplayBot::Projection kFlat{[](Vec3 p) { return p; }, [](Vec3 p) { return p; }};

TEST(AutoplayBotAim, ThreatsInReachFirstShootersAmongThemThenTheNearest) {
    const Vec2 screen(540, 960);  // the swipe area is x 32..508, y 115..787
    using K = BotTargetKind;
    struct Case {
        const char* name;
        std::vector<BotTarget> targets;
        int chosen;  // index, or -1 for none
        Vec2 point;  // where, when chosen
        bool inReach;
    } cases[] = {
        {"a chest below the swipe area is met higher up its body",
         {{{270, 80, 3}, K::Enemy, 80, 80}},
         0,
         {270, 120},
         true},
        {"a prop in reach before an enemy out of it",
         {{{270, 50, 3}, K::Enemy}, {{270, 400, 4}, K::Prop}},
         1,
         {270, 400},
         true},
        {"an enemy before a nearer prop",
         {{{270, 400, 2.5f}, K::Prop}, {{100, 400, 4.5f}, K::Enemy}},
         1,
         {100, 400},
         true},
        {"a shooter before a nearer walker",
         {{{270, 400, 2.5f}, K::Enemy}, {{300, 400, 4.5f}, K::Shooter}},
         1,
         {300, 400},
         true},
        {"of a shooter and a projectile, the nearer",
         {{{300, 400, 4.5f}, K::Shooter}, {{200, 500, 3}, K::Projectile}},
         1,
         {200, 500},
         true},
        {"only out of reach: still swiped at", {{{270, 50, 3}, K::Enemy}}, 0, {270, 50}, false},
        {"too deep, too near, off the screen",
         {{{270, 400, 6}, K::Enemy}, {{270, 400, 0.5f}, K::Enemy}, {{-20, 400, 3}, K::Enemy}},
         -1,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<AutoplayBot::Aim> aim = AutoplayBot::ChooseAim(c.targets, kFlat, screen, 1, 5, nullptr);
        ASSERT_EQ(aim.has_value(), c.chosen >= 0);
        if (!aim) continue;
        EXPECT_EQ(aim->kind, c.targets[static_cast<size_t>(c.chosen)].kind);
        EXPECT_NEAR(aim->point.x, c.point.x, 1e-3f);
        EXPECT_NEAR(aim->point.y, c.point.y, 1e-3f);
        EXPECT_EQ(aim->inReach, c.inReach);
    }
}

}  // namespace

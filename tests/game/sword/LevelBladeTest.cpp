// The authored blade in the authored level: where it can go on screens of any shape, and where it cuts.
#include <algorithm>
#include <vector>

#include "LevelBladeFixture.h"
#include "engine/core/Scene.h"
#include "game/player/Player.h"
#include "game/slicing/TargetSpawner.h"

using namespace engine;
using namespace game;

namespace {

const IVec2 kScreens[] = {{720, 1280}, {1920, 1080}, {1280, 720}, {1080, 1080}, {2560, 1080}, {480, 1040}};

struct SwipeCase {
    const char* name;
    Vec2 direction;  // towards the screen's edge, x and y in -1..1
    int frames;      // how long the swipe takes
};
const SwipeCase kSwipes[] = {
    {"down", {0, -1}, 20},    {"down fast", {0, -1}, 3},  {"up", {0, 1}, 20},
    {"left", {-1, 0}, 20},    {"right fast", {1, 0}, 2},  {"down right", {1, -1}, 12},
    {"up left", {-1, 1}, 12}, {"down left", {-1, -1}, 6}, {"up right slow", {1, 1}, 60},
};

using LevelBlade = test::LevelBladeTest;

TEST_F(LevelBlade, TheBladeStaysOnScreenWhateverTheSwipeAndTheWindow) {
    for (IVec2 size : kScreens) {
        Load(size);
        std::string where, firstOff;
        onFrame = [&] {
            for (Vec3 world : {sword->GetTransform().Position(), tip->Position()}) {
                Vec3 s = OnScreen(world);
                bool inView = s.z > 0 && s.x >= 0 && s.x <= static_cast<float>(size.x) && s.y >= 0 &&
                              s.y <= static_cast<float>(size.y);
                if (!inView && firstOff.empty())
                    firstOff =
                        where + ": a point at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
            }
        };
        for (const SwipeCase& c : kSwipes) {
            where = test::SizeName(size) + " " + c.name;
            // From the far side of the screen right across it, and on past the edge.
            Swipe(Towards(-c.direction, 0.9f), Towards(c.direction, 1.0f), c.frames);
            for (int i = 0; i < 30; ++i) Frame();
            // Starting at the edge and pushing outwards.
            Swipe(Towards(c.direction, 0.6f), Towards(c.direction, 1.0f), c.frames);
            for (int i = 0; i < 30; ++i) Frame();
        }
        onFrame = nullptr;
        EXPECT_EQ(firstOff, "") << "the blade left the screen";
        Destroy(*levelObject);
        Frame();
    }
}

TEST_F(LevelBlade, EveryTargetIsInViewOnScreensOfAnyShape) {
    for (IVec2 size : kScreens) {
        Load(size);
        std::vector<game::TargetSpawner*> spawners;
        runtime.ActiveScene().FindObjectsOfType(spawners);
        ASSERT_FALSE(spawners.empty());
        for (auto* spawner : spawners) {
            Vec3 s = OnScreen(spawner->GetTransform().Position());
            EXPECT_TRUE(s.x > 0 && s.x < static_cast<float>(size.x) && s.y > 0 &&
                        s.y < static_cast<float>(size.y))
                << test::SizeName(size) << ": " << spawner->GetGameObject().Name() << " at (" << s.x << ", "
                << s.y << ")";
        }
        Destroy(*levelObject);
        Frame();
    }
}

TEST_F(LevelBlade, ASecondSwipeInTheSameDirectionMovesTheBladeAgain) {
    for (IVec2 size : {IVec2{720, 1280}, IVec2{1920, 1080}}) {
        Load(size);
        for (const SwipeCase& c : kSwipes) {
            std::string where = test::SizeName(size) + " " + c.name;
            Swipe(Towards(Vec2(0), 0), Towards(c.direction, 1.0f), c.frames);
            for (int i = 0; i < 20; ++i) Frame();
            // The same swipe again: how far the tip travels along it on the screen while it runs.
            Vec2 along = SafeNormalize(c.direction * Vec2(size));
            float lo = 1e9f, hi = -1e9f;
            onFrame = [&] {
                float d = glm::dot(Vec2(OnScreen(tip->Position())), along);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            };
            Swipe(Towards(Vec2(0), 0), Towards(c.direction, 1.0f), c.frames);
            for (int i = 0; i < 20; ++i) Frame();
            onFrame = nullptr;
            float extent = std::abs(glm::dot(Vec2(size) * 0.5f, glm::abs(along)));
            EXPECT_GT(hi - lo, 0.4f * extent) << where << ": the tip moved " << hi - lo << " px";
        }
        Destroy(*levelObject);
        Frame();
    }
}

TEST_F(LevelBlade, TheResizedWindowKeepsTheBladeAroundItsCentre) {
    Load({1920, 1080});
    Swipe(Towards(Vec2(0), 0), Towards(Vec2(1, -1), 1.0f), 10);
    // Turned upright: the blade is brought back inside the new screen at once.
    screen = {720, 1280};
    Input::SetScreenSize(screen);
    Frame();
    for (Vec3 world : {sword->GetTransform().Position(), tip->Position()}) {
        Vec3 s = OnScreen(world);
        EXPECT_GE(s.x, 0.0f);
        EXPECT_LE(s.x, 720.0f);
        EXPECT_GE(s.y, 0.0f);
        EXPECT_LE(s.y, 1280.0f);
    }
}

TEST_F(LevelBlade, TheColliderHasTheDrawnBladesPose) {
    Load({1280, 720});
    // The first cut starts the ride; the blade only holds still while the rider stands.
    levelObject->GetComponentInChildren<game::Player>()->SetGameplayEnabled(false);
    for (const SwipeCase& c : kSwipes) {
        // Throughout the swipe, the collider's object is posed as the drawn steel.
        onFrame = [&] {
            const Transform& col = collider->GetTransform();
            EXPECT_LT(glm::distance(col.Position(), steel->Position()), 1e-4f) << c.name;
            EXPECT_GT(std::abs(glm::dot(col.Rotation(), steel->Rotation())), 1.0f - 1e-5f) << c.name;
        };
        Swipe(Towards(-c.direction, 0.5f), Towards(c.direction, 0.8f), c.frames);
        onFrame = nullptr;
        // Once the blade holds still, the physics world holds the collider where the steel is drawn.
        for (int i = 0; i < 30; ++i) Frame();
        Bounds b = collider->GetBounds();
        EXPECT_LT(glm::distance(b.center, steel->Position()), 1e-3f) << c.name;
        // Along the blade the box spans the steel's length (the steel is a unit cube scaled to size).
        Vec3 hiltEnd = steel->TransformPoint({0, 0, -0.5f}), tipEnd = steel->TransformPoint({0, 0, 0.5f});
        for (Vec3 p : {hiltEnd, tipEnd}) {
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, b.Min() - Vec3(1e-3f)))) << c.name;
            EXPECT_TRUE(glm::all(glm::lessThanEqual(p, b.Max() + Vec3(1e-3f)))) << c.name;
        }
    }
}

}  // namespace

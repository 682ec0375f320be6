/*
 * Runs the game from its manager down to a level and drives it with injected keys and pointer
 * moves, to check how a win or a loss leads on. SetUp brings the game as far as a playable level.
 * The tests then press F5 to win, F6 to lose and F7 to move on, step frames, and compare the
 * current LevelManager and the scene index with those from before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/platform/DataFolder.h"
#include "game/GameManager.h"
#include "game/dev/DevKeys.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"
#include "game/sword/Sword.h"
#include "kit/events/Events.h"

using namespace engine;
using namespace game;

namespace {

class DevKeysTest : public ::testing::Test {
  protected:
    DevKeysTest() : rt(RuntimeOptions{1.0 / 60.0, nullptr}) {}
    void SetUp() override {
        kit::EventManager::Reset();
        // The process id keeps apart test processes that run side by side. Tests in one process
        // share the folder name, so it is emptied first and no saved level index carries over.
        dataDir = std::filesystem::temp_directory_path() / ("sliceway_devkeys_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        DataFolder::Set(dataDir);
        Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        LayerMatrix::LoadGlobal();
        SetSlicingDataOverride(nullptr);
        Input::Reset();
        Input::SetScreenSize({1280, 720});

        GameObject& go = GameObject::Create("GameManager");
        // Kept inactive until the data asset, the level list and DevKeys are in place, so that the
        // components start with them set.
        go.SetActive(false);
        gm = &go.AddComponent<GameManager>();
        gm->m_dataAsset.Set("config/game_manager_data");
        LevelFunnel funnel;
        for (const char* id : {"levels/level_01", "levels/level_02", "levels/level_03"})
            funnel.m_levels.emplace_back(id);
        gm->m_levelFunnels = {funnel};
        go.AddComponent<DevKeys>();
        go.SetActive(true);
        Frame();
        // Both events are sent by hand after a first frame; three frames later a level must exist
        // and be in play.
        kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
        kit::EventManager::ProcessEventNow(kit::Event_ABTestVariablesApplied{});
        Frames(3);
        ASSERT_TRUE(LevelManager::Instance());
        ASSERT_TRUE(LevelManager::Instance()->IsGameplay());
    }
    void TearDown() override {
        kit::EventManager::Reset();
        Input::Reset();
    }
    void Frame() {
        Input::NewFrame();
        rt.Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Takes two frames, one with the key down and one with it up, so two calls with the same name
    // make two separate presses.
    void Key(const char* name) {
        Input::InjectKey(name, true);
        Frame();
        Input::InjectKey(name, false);
        Frame();
    }
    int LevelIndex() { return gm->SceneContents().CurrentSceneIndex(); }

    Runtime rt;
    GameManager* gm = nullptr;
    std::filesystem::path dataDir;
};

TEST_F(DevKeysTest, AWinMovesOnToTheNextLevelOnceWhereTheBladeAnswersTheFinger) {
    struct Case {
        const char* name;
        int f7Presses;  // right after the win, before the win-screen delay is over
    };
    // The cases share one running game, each starting on the level the last one reached, so the
    // index goes 1, 2, then back to 0. F5 and two F7 presses take 6 frames, well inside the
    // half-second delay. The frames stepped afterwards outlast that delay, so a level change still
    // pending would show up as a second move.
    const Case cases[] = {{"by itself", 0}, {"with F7", 1}, {"with F7 twice", 2}};
    int expected = 0;
    for (const Case& c : cases) {
        LevelManager* won = LevelManager::Instance();
        Key("F5");
        EXPECT_EQ(won->m_state, LevelState::Win) << c.name;
        for (int i = 0; i < c.f7Presses; ++i) Key("F7");
        // The configured win-screen delay (half a second) and a little more: one level on, no further.
        Frames(60);
        expected = (expected + 1) % 3;  // three levels in the list, then round again
        EXPECT_EQ(LevelIndex(), expected) << c.name;
        EXPECT_EQ(gm->SaveData().Data().m_levelIndex, expected) << c.name << ": the win was booked first";
        LevelManager* next = LevelManager::Instance();
        ASSERT_NE(next, won) << c.name;
        EXPECT_TRUE(next->IsGameplay()) << c.name;

        // The new level's blade follows a swipe at once: nothing waits for a key.
        Sword* sword = next->GetGameObject().GetComponentInChildren<Sword>();
        ASSERT_NE(sword, nullptr);
        Vec3 before = sword->GetTransform().Position();
        Input::InjectPointer({640, 360}, PointerPhase::Down);
        Frame();
        // Seven moves, from x = 660 to 900, with a frame after each, so the blade sees a swipe and
        // not a single jump.
        for (float x = 660; x <= 900; x += 40) {
            Input::InjectPointer({x, 360}, PointerPhase::Move);
            Frame();
        }
        Input::InjectPointer({900, 360}, PointerPhase::Up);
        Frame();
        EXPECT_FALSE(sword->m_waitForFirstInput) << c.name;
        EXPECT_GT(glm::distance(sword->GetTransform().Position(), before), 0.1f) << c.name;
    }
}

TEST_F(DevKeysTest, ALossWaitsForF7ToRetry) {
    LevelManager* lost = LevelManager::Instance();
    Key("F6");
    EXPECT_EQ(lost->m_state, LevelState::Lost);
    // Two seconds at 60 frames each, twice the wait that carries a win to the next level.
    Frames(120);
    EXPECT_EQ(LevelManager::Instance(), lost) << "a loss offers a choice, so nothing moves on by itself";
    Key("F7");
    Frames(2);
    EXPECT_NE(LevelManager::Instance(), lost);
    EXPECT_EQ(LevelIndex(), 0) << "the same level again";
}

}  // namespace

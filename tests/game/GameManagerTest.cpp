/*
 * Runs a real GameManager inside a Runtime stepped by hand at 60 frames per second, on the
 * repository's content and a data folder kept for these tests. Each test creates a Runtime, boots
 * the manager, sends the events that the advertising and remote variable services would send, and
 * then steps frames until the effect can be read. Results are taken from the save data, the save
 * file, the scene list and the captured log. The event manager, the data folder and the asset
 * roots are global, so the fixture sets them before each test, and a save meant for the manager
 * has to be on disk before it boots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/content/Assets.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelTriggers.h"
#include "game/player/Player.h"
#include "kit/events/Events.h"
#include "kit/spline/Spline3DMovement.h"

using namespace engine;
using namespace game;

namespace {

class GameManagerTest : public ::testing::Test {
  protected:
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's saves. Tests of one process share the name, so the folder is deleted first;
    // otherwise a test would resume from the save of the one before it.
    void SetUp() override {
        kit::EventManager::Reset();
        dataDir = std::filesystem::temp_directory_path() / ("sliceway_gm_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        DataFolder::Set(dataDir);
        Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    }
    void TearDown() override { kit::EventManager::Reset(); }
    // The object stays inactive until the data asset, the funnel and the premium list are set, so
    // whatever runs on activation finds them filled. There is one funnel of three levels, which is
    // where the scene counts of 3 in the tests come from. The premium list holds copies of one
    // level; 0 leaves it empty.
    GameManager& Boot(Runtime& rt, int premiumLevels = 1) {
        GameObject& go = GameObject::Create("GameManager");
        go.SetActive(false);
        auto& gm = go.AddComponent<GameManager>();
        gm.m_dataAsset.Set("config/game_manager_data");
        LevelFunnel funnel;
        for (const char* id : {"levels/level_01", "levels/level_02", "levels/level_03"})
            funnel.m_levels.emplace_back(id);
        gm.m_levelFunnels = {funnel};
        PremiumLevel p;
        p.m_levelContent.Set("levels/premium_01");
        gm.m_premiumLevels.assign(static_cast<size_t>(premiumLevels), p);
        go.SetActive(true);
        rt.Step();
        return gm;
    }
    // Tests that install no services call this, since nothing else would open the start gate for
    // them. They step at least one frame afterwards before they look at the level.
    void SendStartEvents() {
        kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
        kit::EventManager::ProcessEventNow(kit::Event_ABTestVariablesApplied{});
    }
    void Win(Runtime& rt) {
        // A failed ASSERT returns from this helper only; the calling test carries on with the
        // level not won, and its later checks fail too.
        ASSERT_TRUE(LevelManager::Instance());
        LevelManager* level = LevelManager::Instance();
        level->SkipLevel();
        // A boss level reports its win only after its win delay.
        int frames = 3 + static_cast<int>(std::ceil(level->m_winDuration * 60.0f));
        for (int i = 0; i < frames; ++i) rt.Step();
    }
    // Set anew by SetUp; tests that need an existing save write Sliceway.dat here before they boot
    // the manager.
    std::filesystem::path dataDir;
};

TEST_F(GameManagerTest, FirstLevelWaitsForBothStartEvents) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    // An advertising network that never initialises: the remote variables alone must not start a level.
    engine::services::ServiceOptions so;
    so.adsModes = "init_never";
    so.openUrls = false;
    ASSERT_TRUE(engine::services::Install(rt, so));
    GameManager& gm = Boot(rt);
    // Two seconds at 60 frames, enough for the remote variables to arrive. The start deadline in
    // the game's data has to be longer than this wait, or the level would be built without the SDK
    // and the check for no scene would fail.
    for (int i = 0; i < 120; ++i) rt.Step();
    EXPECT_TRUE(gm.m_remoteVariablesReceived);
    EXPECT_EQ(gm.SceneContents().CurrentScene(), nullptr);
    kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
    rt.Step();
    ASSERT_NE(gm.SceneContents().CurrentScene(), nullptr);
    EXPECT_EQ(gm.SceneContents().CurrentSceneIndex(), 0);
}

TEST_F(GameManagerTest, PastTheStartDeadlineTheLevelIsBuiltWithoutAdvertisements) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    engine::services::ServiceOptions so;
    so.adsModes = "init_never";
    so.openUrls = false;
    ASSERT_TRUE(engine::services::Install(rt, so));
    GameManager& gm = Boot(rt);
    // The two loops below stop just before and just after this value, so the level can only have
    // been built by the deadline passing between them.
    gm.m_data.m_startGateDeadline = 1.5f;
    LogCapture log;
    while (Time::RealtimeSinceStartup() < 1.4) rt.Step();
    EXPECT_EQ(gm.SceneContents().CurrentScene(), nullptr);
    while (Time::RealtimeSinceStartup() < 1.6) rt.Step();
    ASSERT_NE(gm.SceneContents().CurrentScene(), nullptr);
    EXPECT_FALSE(gm.m_adSdkInitialized);
    EXPECT_EQ(log.Count("starting without advertisements"), 1);
    // Kept to compare by address: if the late event built the level again, the current scene would
    // be another object.
    GameObject* level = gm.SceneContents().CurrentScene();
    kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
    for (int i = 0; i < 5; ++i) rt.Step();
    EXPECT_TRUE(gm.m_adSdkInitialized);
    EXPECT_EQ(gm.SceneContents().CurrentScene(), level) << "a late SDK does not rebuild the level";
    EXPECT_EQ(log.Count("starting without advertisements"), 1);
}

TEST_F(GameManagerTest, WinBookkeepingWrapsAndIsSaved) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    GameManager& gm = Boot(rt);
    SendStartEvents();
    rt.Step();
    rt.Step();
    auto& save = gm.SaveData().Data();
    // The index the save must hold after each win: 0 goes to 1, 1 to 2, and the win of the third
    // and last level wraps to 0, which counts as one finished loop.
    for (int expectedNext : {1, 2, 0}) {
        Win(rt);
        EXPECT_EQ(save.m_levelIndex, expectedNext);
        kit::EventManager::ProcessEventNow(kit::Event_WinScreenContinue{});
        // The next round's Win needs the LevelManager of the new level, so that level gets two
        // frames to come up.
        rt.Step();
        rt.Step();
    }
    EXPECT_EQ(save.m_levelCount, 3);
    EXPECT_EQ(save.m_numCompletedLevels, 3);
    EXPECT_EQ(save.m_levelLoop, 1);
    // No test code has called Save here, so the file shows what the manager wrote by itself.
    std::ifstream in(gm.SaveData().FilePath());
    Json j = Json::parse(in);
    EXPECT_EQ(j["m_levelIndex"], 0);
    EXPECT_EQ(j["m_levelCount"], 3);
}

TEST_F(GameManagerTest, PremiumWinKeepsTheRegularIndexAndContinueLeaves) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    GameManager& gm = Boot(rt);
    SendStartEvents();
    rt.Step();
    gm.EnterPremiumLevel(0);
    rt.Step();
    rt.Step();
    Win(rt);
    auto& save = gm.SaveData().Data();
    // A premium win adds to the level count but does not move the place in the regular funnel.
    EXPECT_EQ(save.m_levelIndex, 0);
    EXPECT_EQ(save.m_levelCount, 1);
    EXPECT_TRUE(gm.IsInPremiumLevel());
    // No frame is stepped before the checks, so the premium level must be left while the event is
    // being handled. The scene count returns to the funnel's 3, where a premium level has a list
    // of 1.
    kit::EventManager::ProcessEventNow(kit::Event_WinScreenContinue{});
    EXPECT_FALSE(gm.IsInPremiumLevel());
    EXPECT_EQ(gm.SceneContents().SceneCount(), 3);
}

TEST_F(GameManagerTest, UnreadableSaveIsMovedAsideNotOverwritten) {
    std::filesystem::create_directories(dataDir);
    { std::ofstream(dataDir / "Sliceway.dat") << "not json {"; }
    // Captures before the boot, because the message about the save is logged during it.
    LogCapture log;
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    GameManager& gm = Boot(rt);
    EXPECT_TRUE(log.Contains("could not be read; moved aside"));
    EXPECT_EQ(gm.SaveData().Data().m_levelIndex, 0);
    // Exactly one file may be set aside. Only the start of the name is compared, so what follows
    // the prefix is free to differ from run to run.
    int asides = 0;
    for (auto& e : std::filesystem::directory_iterator(dataDir))
        if (e.path().filename().string().find("Sliceway.dat.corrupt-") == 0) ++asides;
    EXPECT_EQ(asides, 1);
}

}  // namespace

namespace {

TEST_F(GameManagerTest, PremiumRetryStaysAndASavedPremiumIndexResumes) {
    {
        // The block ends this Runtime before the next one is made. The second stands for a new
        // launch of the game: only the data folder carries over.
        Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
        GameManager& gm = Boot(rt);
        SendStartEvents();
        rt.Step();
        gm.EnterPremiumLevel(0);
        rt.Step();
        LevelManager::Instance()->Lose();
        rt.Step();
        kit::EventManager::ProcessEventNow(kit::Event_LoseScreenRetry{});
        EXPECT_TRUE(gm.IsInPremiumLevel());
        EXPECT_EQ(gm.SceneContents().SceneCount(), 1);
        ASSERT_TRUE(gm.SceneContents().CurrentScene());
        EXPECT_EQ(gm.SceneContents().CurrentScene()->Name(), "Level_Premium_01");
        // Saved explicitly, so the second launch does not depend on whether the retry wrote the
        // file.
        ASSERT_TRUE(gm.SaveData().Save());
    }
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    GameManager& gm = Boot(rt);
    SendStartEvents();
    rt.Step();
    EXPECT_TRUE(gm.IsInPremiumLevel());
    ASSERT_TRUE(gm.SceneContents().CurrentScene());
    EXPECT_EQ(gm.SceneContents().CurrentScene()->Name(), "Level_Premium_01");
}

TEST_F(GameManagerTest, SavedPremiumIndexThisBuildLacksResumesTheRegularLevel) {
    struct Case {
        int premiumLevels;
        int savedPremiumIndex;
    };
    // Valid indices run from 0 to the number of premium levels minus one. The cases are an empty
    // list, the first index past the end of a list of one, and an index far past it.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{1, 40}}) {
        SCOPED_TRACE(c.savedPremiumIndex);
        // SetUp runs once for the test, not for each case, so the loop has to empty the folder
        // itself.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        {
            std::ofstream(dataDir / "Sliceway.dat")
                << "{\"m_version\": 1.2, \"m_levelIndex\": 1, \"m_premiumLevelIndex\": "
                << c.savedPremiumIndex << "}";
        }
        LogCapture log;
        Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
        GameManager& gm = Boot(rt, c.premiumLevels);
        SendStartEvents();
        rt.Step();
        EXPECT_TRUE(log.Contains("is not among the"));
        EXPECT_FALSE(gm.IsInPremiumLevel());
        EXPECT_EQ(gm.SceneContents().SceneCount(), 3);
        ASSERT_TRUE(gm.SceneContents().CurrentScene());
        // The planted save names level 1, which tells a resumed save from a fresh one that would
        // start at 0.
        EXPECT_EQ(gm.SceneContents().CurrentSceneIndex(), 1);
    }
}

TEST_F(GameManagerTest, CoinsTextKeepsEveryDigitOfALargeBalance) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    GameManager& gm = Boot(rt);
    // The format is global and returned by reference, so a copy is kept and put back at the end.
    // EXPECT does not leave the function, so a failed comparison still reaches that line.
    const NumberFormat saved = CurrentNumberFormat();
    CurrentNumberFormat() = {",", "."};
    // The second value is 2^53 + 1, the first whole number a double cannot hold; formatting by way
    // of a double would end in 992 instead of 993. The third is the largest balance the type can
    // hold.
    for (auto [coins, text] : {std::pair<int64_t, const char*>{1234567, "1,234,567"},
                               {(int64_t{1} << 53) + 1, "9,007,199,254,740,993"},
                               {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"}}) {
        gm.SaveData().Data().m_coins = coins;
        EXPECT_EQ(GameManager::GetCoinsText(), text);
    }
    CurrentNumberFormat() = saved;
}

TEST_F(GameManagerTest, FunnelOutsideTheListFallsBackToTheFirst) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    LogCapture log;
    GameManager& gm = Boot(rt);
    // Boot sets up one funnel, so only 0 is valid. The value is changed before the start events
    // because they let the level list be chosen.
    gm.m_data.m_remoteVars.level_funnel = 7;
    SendStartEvents();
    rt.Step();
    EXPECT_TRUE(log.Contains("level_funnel 7 is outside"));
    EXPECT_EQ(gm.SceneContents().SceneCount(), 3);
}

TEST_F(GameManagerTest, TutorialHintShowsOnceItsLevelsArePlayedAndAClickCompletesIt) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    GameManager& gm = Boot(rt);
    auto& save = gm.SaveData().Data();
    GameObject& hint = GameObject::Create("Hint");
    GameObject& screen = GameObject::Create("Screen");
    // Inactive while the three components are added and wired, so the enabler does not run with no
    // hint or no tutorial id.
    screen.SetActive(false);
    auto& enabler = screen.AddComponent<TutorialEnabler>();
    enabler.m_objToEnable.Reset(&hint);
    enabler.m_tutorialId = "weapon_selection";  // needs two completed levels
    auto& button = screen.AddComponent<Button>();
    screen.AddComponent<ClickTutorialCompleter>().m_tutorialId = "weapon_selection";
    screen.SetActive(true);
    // The count is written straight into the save, so no level has to be played. 0 and 1 lie below
    // the two levels required, and 2 is the first value that shows the hint.
    for (int completed : {0, 1}) {
        save.m_numCompletedLevels = completed;
        rt.Step();
        EXPECT_FALSE(hint.ActiveSelf()) << completed;
    }
    save.m_numCompletedLevels = 2;
    rt.Step();
    EXPECT_TRUE(hint.ActiveSelf());
    button.onClick.Invoke();
    rt.Step();
    EXPECT_FALSE(hint.ActiveSelf()) << "gone the frame after the tutorial is completed";
    std::ifstream in(gm.SaveData().FilePath());
    Json j = Json::parse(in);
    EXPECT_EQ(j["m_completedTutorials"], Json::array({gm.Data().GetTutorialIndex("weapon_selection")}))
        << "saved at once";
}

TEST_F(GameManagerTest, TutorialHintGoesWhenTheLevelEnds) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    Boot(rt);
    SendStartEvents();
    rt.Step();
    rt.Step();
    LevelManager* level = LevelManager::Instance();
    ASSERT_TRUE(level);
    GameObject& hint = GameObject::Create("Hint");
    auto& enabler = GameObject::Create("Screen").AddComponent<TutorialEnabler>();
    enabler.m_objToEnable.Reset(&hint);
    enabler.m_tutorialId = "swipe_to_cut";  // active from the first level on
    rt.Step();
    EXPECT_TRUE(hint.ActiveSelf());
    level->Lose();
    rt.Step();
    EXPECT_FALSE(hint.ActiveSelf()) << "it would show through the lose screen";
}

TEST_F(GameManagerTest, HintOnThePathGoesForTheLevelOnceTheRiderMoves) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    Boot(rt);
    SendStartEvents();
    rt.Step();
    rt.Step();
    LevelManager* level = LevelManager::Instance();
    ASSERT_TRUE(level && level->m_player && level->m_player->m_splineMovement);
    kit::Spline3DMovement& move = *level->m_player->m_splineMovement;
    GameObject& onPath = GameObject::Create("Arrow");
    GameObject& onScreen = GameObject::Create("Text");
    // The two enablers differ only in the flag, so any difference between the hints comes from it.
    for (auto [hint, hide] : {std::pair{&onPath, true}, std::pair{&onScreen, false}}) {
        auto& enabler = GameObject::Create("Enabler").AddComponent<TutorialEnabler>();
        enabler.m_objToEnable.Reset(hint);
        enabler.m_tutorialId = "swipe_to_cut";
        enabler.m_hideWhileRiding = hide;
    }
    move.m_speed = 0;
    rt.Step();
    EXPECT_TRUE(onPath.ActiveSelf()) << "the rider waits at the start";
    move.m_speed = 2.6f;
    rt.Step();
    EXPECT_FALSE(onPath.ActiveSelf()) << "the rider would run into it";
    EXPECT_TRUE(onScreen.ActiveSelf()) << "a hint that does not ask stays";
    // Hiding is not undone by the speed falling back to 0: the rider having moved once is enough
    // for the rest of the level.
    move.m_speed = 0;
    rt.Step();
    EXPECT_FALSE(onPath.ActiveSelf()) << "a stop further on does not bring it back behind him";
}

}  // namespace

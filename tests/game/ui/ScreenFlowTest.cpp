/*
 * Drives a booted game through its end-of-level screens and checks timers, rewards, coins and HUD
 * text. The flow tests that need a game call Boot() first, then queue an event or call the level
 * manager directly, and step whole frames so that queued events and timers take effect before
 * anything is read. Event bus, asset roots, hidden-UI flag and pending skin reward are static
 * state, so the fixture resets them on both sides of a test. The HUDParts tests need no boot: they
 * run static rule functions over tables of inputs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/save/SaveRecord.h"
#include "game/stats/RunStats.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/WinLoseScreens.h"
#include "kit/events/Events.h"
#include "tests/kit/EventCounter.h"

using namespace game;

namespace {

using test_support::EventCounter;

// The game manager with the main scene's canvas under it, booted until level 0 is built and the HUD is up.
class ScreenFlowTest : public test::UiTest {
  protected:
    // The roots in force are captured first, because the body replaces them and the destructor has
    // to put them back.
    ScreenFlowTest() : m_roots(engine::Assets::Roots()) {
        kit::EventManager::Reset();
        // The process id in the name keeps test processes that run side by side out of each
        // other's saves.
        m_dataDir =
            std::filesystem::temp_directory_path() / ("sliceway_screens_" + std::to_string(::getpid()));
        // Tests in one process share this path, so files left by the previous one must go: the
        // tests below count on a fresh save, for example a level count of 0.
        std::filesystem::remove_all(m_dataDir);
        engine::DataFolder::Set(m_dataDir);
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        // Cleared after the roots change, so that assets cached under the earlier roots are not
        // served in place of these.
        engine::Assets::ClearCache();
        // Statics outlive the UI manager. The hidden-UI test ends with this flag set, which would
        // lengthen the end-screen delays of whichever test runs next.
        GameUIManager::UIHidden = false;
        GameUIManager::s_skinProgressReward.reset();
    }
    ~ScreenFlowTest() override {
        GameUIManager::UIHidden = false;
        GameUIManager::s_skinProgressReward.reset();
        kit::EventManager::Reset();
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
    }

    // Builds the object tree while the root is inactive and activates it last, so that start-up
    // code finds the data asset, funnel and screen templates already set. Adding a component to an
    // active root would start it half configured.
    GameManager& Boot() {
        auto& go = engine::GameObject::Create("GameManager");
        go.SetActive(false);
        auto& gm = go.AddComponent<GameManager>();
        gm.m_dataAsset.Set("config/game_manager_data");
        LevelFunnel funnel;
        // Three levels in a single funnel, so level indices 0 to 2 are valid in these tests.
        for (const char* id : {"levels/level_01", "levels/level_02", "levels/level_03"})
            funnel.m_levels.emplace_back(id);
        gm.m_levelFunnels = {funnel};
        auto& ui = engine::GameObject::Create("UI", go.GetTransform());
        ui.AddComponent<engine::RectTransform>();
        ui.AddComponent<engine::Canvas>();
        ui.AddComponent<engine::CanvasScaler>().m_referenceResolution = {1080, 1920};
        ui.AddComponent<engine::EventSystem>();
        auto& manager = ui.AddComponent<GameUIManager>();
        manager.m_hudTemplate.Set("ui/screens/hud");
        manager.m_winScreenTemplate.Set("ui/screens/win_screen");
        manager.m_loseScreenTemplate.Set("ui/screens/lose_screen");
        go.SetActive(true);
        // One frame lets the manager start and subscribe. The bus drops an event whose id has
        // never had a listener, so sending the next two earlier could lose them.
        Frames(1);
        kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
        kit::EventManager::ProcessEventNow(kit::Event_ABTestVariablesApplied{});
        Frames(3);
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function returning void and this one returns the manager.
        EXPECT_TRUE(LevelManager::Instance());
        EXPECT_TRUE(manager.GetHUD());
        return gm;
    }
    static GameUIManager& UI() { return *GameUIManager::Instance(); }
    // Returns null when the element is unknown, inactive or of another type, so callers can use
    // the result as a plain "is this screen open" test.
    template <class T>
    static T* Screen(const char* name) {
        kit::UIElement* e = UI().GetUIElement(name);
        return e && e->IsActiveAndEnabled() ? dynamic_cast<T*>(e) : nullptr;
    }
    // Only queues the event: the UI reacts when the next frame drains the queue, so a Frames()
    // call has to follow. The level itself is not played to its end.
    void Complete() {
        auto e = std::make_unique<kit::Event_LevelCompleted>();
        kit::EventManager::QueueEvent(std::move(e));
    }
    void Fail() { kit::EventManager::QueueEvent(std::make_unique<kit::Event_LevelFailed>()); }

    std::vector<std::filesystem::path> m_roots;
    std::filesystem::path m_dataDir;
};

TEST_F(ScreenFlowTest, WinScreenOpensInTheFrameItsTimerElapsesWithoutEnoughKeys) {
    GameManager& gm = Boot();
    gm.m_data.m_disableUIChestRoom = false;
    // One key short of the chest room, which is left enabled, so that the missing key is what lets
    // the win screen come next.
    gm.SaveData().Data().m_keys = gm.m_data.m_numKeysForChestRoom - 1;
    Complete();
    Frames(1);
    ASSERT_EQ(UI().WinScreenTimer().State(), kit::TimerState::Running);
    // The limit of 200 frames, a little over 3 s, ends the loop if the timer never elapses; the
    // expectation after it then fails instead of the test hanging.
    for (int i = 0; i < 200 && UI().WinScreenTimer().State() == kit::TimerState::Running; ++i) {
        // The state is read before the frame is stepped, so the last pass steps the very frame in
        // which the timer elapses. No further frame runs before the check below, which is how it
        // proves that the screen opens without a frame's lag.
        EXPECT_FALSE(Screen<UIWinScreen>("WinScreen"));
        Frames(1);
    }
    EXPECT_TRUE(Screen<UIWinScreen>("WinScreen")) << "open in the frame the timer elapsed";
    EXPECT_FALSE(UI().PendingWinScreen());
}

// Both events go out in the same frame, once with the UI visible and once hidden. Each event
// starts its timer anew, so Duration() shows the flag's value at that moment: the configured
// delay, or that delay plus 5 s.
TEST_F(ScreenFlowTest, HiddenUIDelaysBothEndScreensByFiveSeconds) {
    GameManager& gm = Boot();
    for (bool hidden : {false, true}) {
        GameUIManager::UIHidden = hidden;
        Complete();
        Fail();
        Frames(1);
        float extra = hidden ? 5.0f : 0.0f;
        EXPECT_FLOAT_EQ(UI().WinScreenTimer().Duration(), gm.m_data.m_winScreenDelay + extra);
        EXPECT_FLOAT_EQ(UI().LoseScreenTimer().Duration(), gm.m_data.m_loseScreenDelay + extra);
    }
}

TEST_F(ScreenFlowTest, PendingSkinProgressMovesByAFifthAndClearsWhenFull) {
    GameManager& gm = Boot();
    gm.m_data.m_disableUISkinProgress = false;
    // One step is 0.2. From 0.2 the bar moves to 0.4, the reward stays pending and 0.4 is saved.
    // From 0.9 it would reach 1.1, is capped at 1, and the reward is cleared with 0 saved, while
    // the caller still gets 1 so that the full bar can be shown.
    struct Case {
        float saved, prev, progress;
        bool stillPending;
        float savedAfter;
    } cases[] = {{0.9f, 0.9f, 1.0f, false, 0.0f}, {0.2f, 0.2f, 0.4f, true, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Set again in every pass, because the first case clears it.
        GameUIManager::s_skinProgressReward = Reward{RewardType::Skin, 0, 3};
        // No skin left to earn by levels: the random one fills.
        GameUIManager::s_nextSkinToUnlockViaProgress = nullptr;
        gm.SaveData().Data().m_skinProgress = c.saved;
        int skin = -1;
        float progress = 0, prev = 0;
        // More than a query: the call also writes the new progress to the save and may drop the
        // pending reward, so calling it twice would advance the bar twice.
        EXPECT_TRUE(UI().DecideSkinProgress(skin, progress, prev));
        EXPECT_EQ(skin, 3);
        EXPECT_FLOAT_EQ(prev, c.prev);
        EXPECT_FLOAT_EQ(progress, c.progress);
        EXPECT_EQ(GameUIManager::s_skinProgressReward.has_value(), c.stillPending);
        EXPECT_FLOAT_EQ(gm.SaveData().Data().m_skinProgress, c.savedAfter);
    }
}

// One index lies below the valid range and one above it. The window count is compared with its
// value beforehand, so windows recorded during the boot do not matter.
TEST_F(ScreenFlowTest, InvalidPremiumIndexIsLoggedAndOpensNothing) {
    Boot();
    engine::LogCapture log;
    int before = static_cast<int>(RunStats::Get().windows.size());
    UI().OpenPremiumLevelWindow(-1);
    UI().OpenPremiumLevelWindow(99);
    EXPECT_TRUE(log.Contains("cannot open premium level window. invalid premium level index: -1"));
    EXPECT_TRUE(log.Contains("invalid premium level index: 99"));
    EXPECT_EQ(static_cast<int>(RunStats::Get().windows.size()), before);
}

TEST_F(ScreenFlowTest, ContinuePaysTheLevelsCoinsOnceAndSaves) {
    GameManager& gm = Boot();
    int64_t coins = gm.SaveData().Data().m_coins;
    int collected = LevelManager::Instance()->m_collectedCoins;
    // With no coins collected, paying once, twice or not at all would look the same.
    ASSERT_GT(collected, 0);
    // Ends the level as a win; the 60 frames cover the win screen's delay.
    LevelManager::Instance()->SkipLevel();
    Frames(60);
    auto* win = Screen<UIWinScreen>("WinScreen");
    ASSERT_TRUE(win);
    EventCounter continues(kit::EventId<kit::Event_WinScreenContinue>());
    win->OnClickedContinue();
    // A second tap, and the direct Continue() two frames later, stand for the ways a continue can
    // be asked for again. The payment, the event and the counter must all stay at one.
    win->OnClickedContinue();
    Frames(2);
    win->Continue();
    Frames(2);
    EXPECT_EQ(win->ContinueCount(), 1);
    EXPECT_EQ(continues.count, 1);
    EXPECT_EQ(gm.SaveData().Data().m_coins, coins + collected);
    // A separate manager reads the save back from storage. It shares no data with the game's own,
    // so the coins match only if they were written out.
    SaveDataManager reread;
    reread.Create();
    bool isNew = true;
    reread.Load(isNew);
    EXPECT_EQ(reread.Data().m_coins, coins + collected) << "saved, not only in memory";
}

TEST_F(ScreenFlowTest, MultiplierBonusIsPaidOnceAtTheFrozenMultiplier) {
    GameManager& gm = Boot();
    // A known amount makes the sums traceable: 25 coins at x3 give a bonus of 75, and the coin
    // text counts up to 25 + 75 = 100.
    LevelManager::Instance()->m_collectedCoins = 25;
    LevelManager::Instance()->SkipLevel();
    Frames(60);
    auto* win = Screen<UIWinScreen>("WinScreen");
    ASSERT_TRUE(win && win->m_shared);
    WinScreenShared& shared = *win->m_shared;
    int64_t coins = gm.SaveData().Data().m_coins;
    Frames(60);  // about 1 s into the 3 s fall: x3
    shared.OnRVClicked();
    // Two more seconds would bring a running multiplier down to x2, so reading 3 here shows that
    // the click stopped it.
    Frames(120);
    EXPECT_EQ(shared.GetCoinMultiplier(), 3) << "frozen while the video plays";
    shared.OnRVReward();
    shared.OnRVReward();
    // Only the bonus has been paid so far, and the second reward call added nothing. The level's
    // own coins follow with the continue.
    EXPECT_EQ(gm.SaveData().Data().m_coins, coins + 75);
    Frames(120);
    EXPECT_EQ(shared.CoinTextAnimator().CurrentValue(), 100);
    // Pickups still flying into the player may land meanwhile; the continue itself pays the level's coins.
    int64_t beforeContinue = gm.SaveData().Data().m_coins;
    int32_t levelCoins = LevelManager::Instance()->m_collectedCoins;
    EXPECT_GE(levelCoins, 25);
    win->OnClickedContinue();
    // No frame is stepped between the click and this check, so the payment has to happen inside
    // the click itself.
    EXPECT_EQ(gm.SaveData().Data().m_coins, beforeContinue + levelCoins)
        << "a rewarded screen continues at once";
}

// The table fits a straight fall from 4 to 2 over 180 frames: frame 30 gives 3.67, which rounds to
// 4, frame 60 gives 3.33, which rounds to 3, and frame 140 gives 2.44, which rounds to 2. Frame
// 400 shows that it stays at 2 afterwards.
TEST_F(ScreenFlowTest, MultiplierFallsFromFourToTwoOverItsDuration) {
    auto& go = engine::GameObject::Create("Block");
    auto& shared = go.AddComponent<WinScreenShared>();
    shared.Enable();
    // Seconds since Enable, and the whole multiplier (halves to even) on offer then.
    const std::pair<int, float> table[] = {{0, 4}, {30, 4}, {60, 3}, {90, 3}, {140, 2}, {180, 2}, {400, 2}};
    int at = 0;
    for (auto [frame, expected] : table) {
        // Rows hold absolute frame numbers, so only the difference is stepped: from row 30 to row
        // 60 that is 30 frames.
        Frames(frame - at);
        at = frame;
        EXPECT_EQ(shared.GetCoinMultiplier(), expected) << frame << " frames";
    }
}

TEST_F(ScreenFlowTest, LoseScreenRetriesAfterItsCountdownOnTapButNotAfterARevive) {
    Boot();
    EventCounter retries(kit::EventId<kit::Event_LoseScreenRetry>());
    // The ways run one after another in the same game, so each pass also shows that the level can
    // be lost again after the previous outcome.
    enum Way { Countdown, Tap, Revive };
    for (Way way : {Countdown, Tap, Revive}) {
        SCOPED_TRACE(way);
        retries.count = 0;
        LevelManager::Instance()->Lose();
        Frames(100);
        auto* lose = Screen<UILoseScreen>("LoseScreen");
        ASSERT_TRUE(lose);
        if (way == Tap) lose->OnClickedRetry();
        if (way == Revive) {
            // The order of a rewarded video: click, reward, close.
            lose->OnRVClicked();
            lose->OnRVReward();
            lose->OnRVClosed();
        }
        Frames(way == Countdown ? 5 * 60 : 1);
        if (way == Countdown) {
            EXPECT_EQ(retries.count, 0) << "still counting";
        }
        // The countdown ends somewhere in these 8 s. For a tap they show that the countdown adds
        // no second retry, and for a revive that it was cancelled.
        Frames(8 * 60);
        EXPECT_EQ(retries.count, way == Revive ? 0 : 1);
        if (way == Revive) {
            EXPECT_TRUE(LevelManager::Instance()->IsGameplay());
        }
    }
}

// Revived at the path's end the player would stand where the run was lost: the lose screen offers no revive.
TEST_F(ScreenFlowTest, LoseScreenOffersTheReviveUnlessTheKillTargetWasMissedAtThePathsEnd) {
    Boot();
    // "health" comes again after the missed target, to prove that a hidden revive button returns
    // on the next loss.
    for (const char* reason : {"health", "kill_target_missed", "health"}) {
        SCOPED_TRACE(reason);
        // Fetched anew in each pass, since the retry at the end of the previous one may have
        // replaced the level manager.
        LevelManager* level = LevelManager::Instance();
        level->Lose();
        // Written after Lose() but before the frames in which the screen opens, so the screen sees
        // this reason when it sets up its button.
        level->m_resultReason = reason;
        Frames(100);
        auto* lose = Screen<UILoseScreen>("LoseScreen");
        ASSERT_TRUE(lose && lose->m_buttonRVRevive);
        EXPECT_EQ(lose->m_buttonRVRevive->ActiveSelf(), std::string(reason) != "kill_target_missed");
        lose->OnClickedRetry();
        Frames(60);
    }
}

TEST_F(ScreenFlowTest, HUDNamesTheLevelBeingPlayedNotTheNextOneOfTheSave) {
    GameManager& gm = Boot();
    // Falls back to a readable text when the badge is missing, so a changed HUD layout fails the
    // comparison instead of dereferencing null.
    auto badge = [] {
        const engine::Transform* t = UI().GetHUD()->GetTransform().Find("All/Ingame/Progress/Badge/Number");
        const auto* text = t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : std::string("(no badge)");
    };
    EXPECT_EQ(badge(), "1");
    // Index 2 is the third level, hence badge "3", although the save has no level won and would
    // suggest "1".
    ASSERT_TRUE(gm.SwitchLevel(0, 2, false));
    Frames(3);
    EXPECT_EQ(badge(), "3") << "picked out of order, the level keeps its own number";
    EXPECT_EQ(gm.SaveData().Data().m_levelCount, 0) << "and the save is left alone";
}

// The number is index + 1 plus the list length for each full pass, with the pass chosen to land
// nearest the save's progress. Index 0 with 19 of 20 won gives 21, not 1, because the save is
// about to enter its second pass. Index 11 with 1 won stays at 12.
TEST(HUDParts, LevelNumberFollowsThePassTheSaveIsIn) {
    // Index, list length, levels won -> number.
    const std::tuple<int, int, int, int> cases[] = {
        {0, 20, 0, 1},   {5, 20, 5, 6},   {0, 20, 20, 21},  {5, 20, 25, 26}, {3, 20, 0, 4},
        {11, 20, 1, 12}, {0, 20, 19, 21}, {19, 20, 39, 40}, {2, 0, 7, 8},    {-1, 20, 4, 5},
    };
    // An empty list or a negative index has no pass to work out, so the number falls back to
    // levels won + 1: 7 gives 8 and 4 gives 5.
    for (auto [index, count, won, number] : cases)
        EXPECT_EQ(HUD::LevelNumber(index, count, won), number) << index << " " << count << " " << won;
}

TEST(HUDParts, LevelSkinIconAndElementEnablerRules) {
    // Level, step, icon count, show next -> row (-1: no icon).
    const std::tuple<int, int, int, bool, int> icons[] = {
        {0, 10, 3, false, 0}, {25, 10, 3, false, 2}, {25, 10, 3, true, 0},
        {5, 0, 3, false, -1}, {5, 10, 0, false, -1}, {-1, 10, 3, false, -1},
    };
    // The row is level / step, wrapped by the icon count: 25 / 10 is 2, and the next one, 3, wraps
    // to 0 with three icons. A zero step or count would mean dividing by zero, so these give -1,
    // as does a negative level.
    for (auto [level, step, count, next, row] : icons)
        EXPECT_EQ(UILevelSkinIcon::IconIndex(level, step, count, next), row)
            << level << " " << step << " " << count;
    // Completed, minimum, maximum -> shown.
    const std::tuple<int, int, int, bool> enablers[] = {
        {0, -1, 0, false}, {100, -1, 0, false}, {3, 2, 0, true},
        {1, 2, 0, false},  {1, -1, 2, true},    {3, -1, 2, false},
    };
    // A minimum of -1 and a maximum of 0 mean "no limit" on that side. With neither set the
    // element stays hidden, whatever the number of completed levels.
    for (auto [completed, min, max, shown] : enablers)
        EXPECT_EQ(HUDElementEnabler::ShouldShow(completed, min, max), shown)
            << completed << " " << min << " " << max;
}

}  // namespace

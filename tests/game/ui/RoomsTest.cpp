// The chest room, the weapon strip, the premium and reward popups and the settings window, on the game
// manager booted with the main scene's canvas and the repository's window templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/UiFixture.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/bot/AutoplayBot.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/RewardPopups.h"
#include "game/ui/UIChestRoom.h"
#include "game/ui/UISettings.h"
#include "game/ui/UIWeaponSelection.h"
#include "game/ui/WinLoseScreens.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/events/Events.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/time/TimeScaleManager.h"
#include "kit/ui/NumberFormat.h"
#include "tests/kit/EventCounter.h"

using namespace game;

namespace {

using test_support::EventCounter;

// Draws that always land at the same fraction of their range.
struct FixedSource : engine::RandomSource {
    // With 0.0 a draw lands at the low end of its range. The weapon roulette test uses that to get
    // its shortest roll.
    explicit FixedSource(double v) : value(v) {}
    double Next01() override { return value; }
    double value;
};

// A rewarded button whose video the test plays out by hand.
class ScriptedRewardedButton : public engine::Component, public kit::IRewardedAdButton {
  public:
    // Only stores the callbacks. Nothing plays until the test calls Watch, so a test decides when
    // the video runs and whether it is seen to its end.
    void Create(Callback onReward, Callback onClicked, Callback onClosed) override {
        reward = std::move(onReward), clicked = std::move(onClicked), closed = std::move(onClosed);
    }
    void SetInteractable(bool on) override { interactable = on; }
    engine::Button* GetButton() override { return nullptr; }
    // Runs the callbacks in the order click, reward, close. The reward is left out for a skipped
    // video, while the other two run either way. An empty callback is passed over, and the
    // interactable flag is not consulted here.
    void Watch(bool toTheEnd) {
        if (clicked) clicked();
        if (toTheEnd && reward) reward();
        if (closed) closed();
    }
    Callback reward, clicked, closed;
    bool interactable = true;
};

// Fixture for the tests of windows on a booted game. Its constructor clears the process-wide
// state, Boot builds the manager and UI, and the destructor puts the shared state back so that one
// test's events, pauses, random draws and asset roots do not reach the next.
class RoomsTest : public test::UiTest {
  protected:
    // The old asset roots are copied in the initializer list, before the body replaces them. The
    // data folder carries the process id, so test processes running side by side keep separate
    // saves, and it is emptied first so that each test starts without a save.
    RoomsTest() : m_roots(engine::Assets::Roots()) {
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
        m_dataDir = std::filesystem::temp_directory_path() / ("sliceway_rooms_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dataDir);
        engine::DataFolder::Set(m_dataDir);
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        engine::Assets::ClearCache();
        // A static member outlives the test that filled it, so it is cleared by hand.
        GameUIManager::s_skinProgressReward.reset();
    }
    // The random source and the haptics backend are dropped here because a test may have installed
    // ones that refer to its own local variables. Those are gone once the test body returns, and
    // the base fixture is torn down after this destructor.
    ~RoomsTest() override {
        engine::Random::SetSource(nullptr);
        engine::Haptics::SetBackend({});
        kit::TimeScaleManager::ResetState();
        kit::EventManager::Reset();
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
        std::filesystem::remove_all(m_dataDir);
    }

    // Builds the manager with a single funnel of one level and one premium level, then brings it
    // up to a running level. A test that needs a certain level passes its path, as the weapon
    // tests do with level 3.
    GameManager& Boot(const char* firstLevel = "levels/level_01") {
        auto& go = engine::GameObject::Create("GameManager");
        // The object stays inactive while its fields are filled, so that activation further down
        // finds the data asset, the levels and all the window templates in place. A field set
        // after activation may come too late to be read.
        go.SetActive(false);
        auto& gm = go.AddComponent<GameManager>();
        gm.m_dataAsset.Set("config/game_manager_data");
        LevelFunnel funnel;
        funnel.m_levels.emplace_back(firstLevel);
        gm.m_levelFunnels = {funnel};
        PremiumLevel premium;
        premium.m_levelContent.Set("levels/premium_01");
        premium.m_headerText = "Sunset run";
        gm.m_premiumLevels = {premium};
        go.AddComponent<AudioManager>();
        // As a child of the manager's object, the UI is switched on together with it and is
        // destroyed with it too, which the restart test relies on.
        auto& ui = engine::GameObject::Create("UI", go.GetTransform());
        ui.AddComponent<engine::RectTransform>();
        ui.AddComponent<engine::Canvas>();
        auto& scaler = ui.AddComponent<engine::CanvasScaler>();
        scaler.m_referenceResolution = {1080, 1920};
        scaler.m_matchWidthOrHeight = 0.5f;
        ui.AddComponent<engine::EventSystem>();
        auto& manager = ui.AddComponent<GameUIManager>();
        manager.m_hudTemplate.Set("ui/screens/hud");
        manager.m_winScreenTemplate.Set("ui/screens/win_screen");
        manager.m_loseScreenTemplate.Set("ui/screens/lose_screen");
        manager.m_chestRoomTemplate.Set("ui/windows/chest_room");
        manager.m_rewardReceivedTemplate.Set("ui/windows/reward_received");
        manager.m_premiumLevelWindowTemplate.Set("ui/windows/premium_level");
        go.SetActive(true);
        Frames(1);
        // Boot stands in for the ad SDK and the A/B test service by delivering their events
        // itself. They are processed on the spot instead of being queued, and the frames after
        // them give the level time to load.
        kit::EventManager::ProcessEventNow(kit::AdSdkInitEvent{});
        kit::EventManager::ProcessEventNow(kit::Event_ABTestVariablesApplied{});
        Frames(3);
        EXPECT_TRUE(LevelManager::Instance());
        return gm;
    }
    // The level waits at the menu face for the player instead of starting by itself.
    GameManager& BootHeldAtMenu(const char* level) {
        // Boot has already started the level by the time the manager can be changed, so the switch
        // takes effect through the restart.
        GameManager& gm = Boot(level);
        gm.m_data.m_autoStartGameplay = false;
        gm.RestartLevel();
        Frames(2);
        return gm;
    }
    static GameUIManager& UI() { return *GameUIManager::Instance(); }
    // Returns the window only if it exists, is active, is not closing and has the type T. A window
    // that is still playing its closing animation therefore counts as gone, which lets tests
    // assert on it without waiting for the last frame.
    template <class T>
    static T* Open(const char* name) {
        kit::UIElement* e = UI().GetUIElement(name);
        return e && e->IsActiveAndEnabled() && !e->IsClosing ? dynamic_cast<T*>(e) : nullptr;
    }
    // Reports the level as completed and waits out the delay before the win screen. The wait is
    // capped at 120 frames, 2 s, so a timer that does not finish cannot hang the test. The last
    // frame lets whatever follows the timer open.
    void Win() {
        kit::EventManager::QueueEvent(std::make_unique<kit::Event_LevelCompleted>());
        Frames(2);
        for (int i = 0; i < 120 && UI().WinScreenTimer().State() != kit::TimerState::Disabled; ++i) Frames(1);
        Frames(1);
    }
    // The keys are set before the win because the room opens as a result of it. A test that wants
    // other skins or coin values must likewise set them before calling this, since the chests
    // already hold their rewards when the room is returned.
    UIChestRoom& WinIntoChestRoom(GameManager& gm, int64_t keys) {
        gm.SaveData().Data().m_keys = keys;
        Win();
        UIChestRoom* room = Open<UIChestRoom>("ChestRoom");
        EXPECT_TRUE(room);
        return *room;
    }
    // Reads the save back from the data folder through a fresh manager. A value seen here has
    // really been written, while the running manager's own data may hold changes that are not
    // saved yet.
    static SaveData Reloaded() {
        SaveDataManager fresh;
        fresh.Create();
        bool isNew = false;
        fresh.Load(isNew);
        return fresh.Data();
    }

    // The asset roots in force before the test, put back by the destructor.
    std::vector<std::filesystem::path> m_roots;
    std::filesystem::path m_dataDir;
};

// Chest room ------------------------------------------------------------------------------------------------

TEST_F(RoomsTest, ChestRewardsAreDrawnWithoutRepetitionAndAShortListFallsBackToItsSmallest) {
    // The rows vary how many values there are for the chests that need one. In the short row the
    // smallest value, 10, stands neither first nor last, so a fallback that took an end of the
    // list would be noticed.
    struct Case {
        const char* what;
        int chests;
        std::optional<Reward> skin;
        std::vector<int32_t> values;
    } cases[] = {
        {"exactly enough", 6, std::nullopt, {10, 20, 30, 40, 50, 60}},
        {"a skin in slot 2", 6, Reward{RewardType::Skin, 0, 7}, {10, 20, 30, 40, 50, 60}},
        {"one value short", 6, std::nullopt, {30, 10, 20, 40, 50}},
        {"no values", 3, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third argument is the slot for the skin. It is passed in every row but matters only
        // where a skin is given.
        std::vector<Reward> rewards = UIChestRoom::DrawRewards(c.chests, c.skin, 2, c.values);
        ASSERT_EQ(static_cast<int>(rewards.size()), c.chests);
        std::multiset<int32_t> coins;
        int skins = 0;
        for (const Reward& r : rewards) {
            if (r.type == RewardType::Skin) {
                ++skins;
                continue;
            }
            EXPECT_EQ(r.type, RewardType::Coins);
            EXPECT_GT(r.currencyAmount, 0) << "no key buys an empty chest";
            coins.insert(r.currencyAmount);
        }
        EXPECT_EQ(skins, c.skin ? 1 : 0);
        if (c.skin) {
            EXPECT_EQ(rewards[2].skinIndex, 7);
        }
        std::multiset<int32_t> pool(c.values.begin(), c.values.end());
        // A skin takes up one chest, so fewer values are needed. With 6 chests and a skin, 5
        // chests pay coins out of 6 values, and one value stays unused. Without a skin and with
        // only 5 values, the sixth chest falls to the next branch and holds a second 10.
        if (c.values.size() >= static_cast<size_t>(c.chests - skins)) {
            for (int32_t v : coins) EXPECT_EQ(coins.count(v), 1u) << v << " repeated";
            for (int32_t v : coins) EXPECT_TRUE(pool.count(v)) << v << " is not configured";
        } else if (!c.values.empty()) {
            EXPECT_EQ(coins.count(10), 2u) << "the chest past the list holds the smallest value";
        } else {
            // With an empty list there is no smallest value to fall back on, so each chest pays
            // the coins of a normal win.
            for (int32_t v : coins) EXPECT_EQ(v, GameManager::Data().m_coinsOnWin);
        }
    }
}

TEST_F(RoomsTest, KeysOpenOneChestEachThenTheCloseButtonFadesInAndTheWinScreenFollows) {
    GameManager& gm = Boot();
    // With no skin left to win, every chest pays coins, and the amounts can be added up and
    // compared with the balance.
    gm.SaveData().UnlockAllSkins();
    EventCounter opened(kit::EventId<kit::ChestOpenedEvent>());
    UIChestRoom& room = WinIntoChestRoom(gm, 3);
    EXPECT_FALSE(Open<UIWinScreen>("WinScreen")) << "the chest room comes first";
    ASSERT_GE(room.m_chestElements.size(), 4u);
    EXPECT_FALSE(room.m_objTopPrice->ActiveSelf()) << "every skin is owned";
    EXPECT_TRUE(room.m_objAllSkinsUnlocked->ActiveSelf());

    // Read after the room has opened, so anything the win itself paid is already part of the
    // starting balance.
    int64_t coins = gm.SaveData().Data().m_coins, paid = 0;
    UIChestElement& first = *room.m_chestElements[0];
    first.m_button->Press();
    paid += first.GetReward().currencyAmount;
    first.m_button->Press();  // already open: nothing spent
    EXPECT_EQ(gm.SaveData().Data().m_keys, 2);
    // Opened out of order on purpose: the list of opened chests must come back as 0, 3, 1, the
    // order of opening, not sorted by index.
    for (int i : {3, 1}) {
        UIChestElement& chest = *room.m_chestElements[static_cast<size_t>(i)];
        chest.m_button->Press();
        paid += chest.GetReward().currencyAmount;
        EXPECT_TRUE(chest.Opened());
    }
    room.m_chestElements[2]->m_button->Press();  // no key left
    EXPECT_FALSE(room.m_chestElements[2]->Opened());
    Frames(1);
    EXPECT_EQ(gm.SaveData().Data().m_keys, 0);
    EXPECT_EQ(gm.SaveData().Data().m_coins, coins + paid);
    EXPECT_EQ(Reloaded().m_keys, 0) << "each opening is saved";
    EXPECT_EQ(Reloaded().m_coins, coins + paid);
    EXPECT_EQ(opened.count, 3);
    EXPECT_EQ(room.OpenedChestIndices(), (std::vector<int>{0, 3, 1}));
    EXPECT_TRUE(room.m_rvButtonGetKeys->ActiveSelf()) << "keys are offered once they run out";

    // 5 s of wait, then 1 s of fade; a refill during the fade hides the button again.
    Frames(5 * 60 + 30);
    // 330 frames are 5.5 s, about half way through the fade. The button is partly visible but must
    // not take a press yet.
    EXPECT_TRUE(room.CloseIsLerping());
    EXPECT_FALSE(room.m_buttonClose->IsInteractable());
    room.OnAdRewardGetKeys();
    EXPECT_EQ(gm.SaveData().Data().m_keys, gm.m_data.m_numKeysForChestRoom);
    EXPECT_FALSE(room.CloseIsLerping());
    for (auto& g : room.m_buttonCloseGraphics) EXPECT_EQ(g->Alpha(), 0.0f);
    // 10 s is well past the 6 s that wait and fade take together, so a countdown still running
    // behind the refill would show up here.
    Frames(10 * 60);
    EXPECT_FALSE(room.m_buttonClose->IsInteractable()) << "keys remain, so the button stays hidden";

    // The keys are taken away without opening a chest. The countdown has to begin again from zero:
    // 370 frames are a little over 6 s, just enough for the full wait and the full fade.
    gm.SaveData().Data().m_keys = 0;
    Frames(6 * 60 + 10);
    ASSERT_TRUE(room.m_buttonClose->IsInteractable());
    for (auto& g : room.m_buttonCloseGraphics) EXPECT_EQ(g->Alpha(), 1.0f);
    room.m_buttonClose->Press();
    Frames(60);
    EXPECT_FALSE(Open<UIChestRoom>("ChestRoom"));
    EXPECT_TRUE(Open<UIWinScreen>("WinScreen")) << "the win screen opens once the room is gone";
}

// The HUD is hidden behind the room, yet its chests pay coins: the room shows the counter they land on.
TEST_F(RoomsTest, TheChestRoomShowsTheCoinCounterAndTheChestsCoinsArriveOnIt) {
    GameManager& gm = Boot();
    gm.SaveData().UnlockAllSkins();
    UIChestRoom& room = WinIntoChestRoom(gm, 3);
    // Searched for below the room itself, so the counter of the hidden HUD cannot be found by
    // mistake.
    auto* counter = room.GetGameObject().GetComponentInChildren<UICoinDisplay>();
    ASSERT_TRUE(counter && counter->IsActiveAndEnabled() && counter->m_textCoins);
    room.m_chestElements[0]->m_button->Press();
    // 3 s give the coins time to reach the counter. Its text is then compared with the saved
    // balance in the game's own number format, so the test does not depend on the amount drawn.
    Frames(3 * 60);
    EXPECT_GT(gm.SaveData().Data().m_coins, 0);
    EXPECT_EQ(counter->m_textCoins->GetText(), kit::FormatLongNumber(gm.SaveData().Data().m_coins));
}

// Made ahead for the shop hint, the shop must not be seen closing over a level that starts by itself. The
// player stands until his first cut, so the menu face (and its Shop and Practice buttons) stays up meanwhile.
TEST_F(RoomsTest, AnAutoStartedLevelOpensOnTheMenuFaceWithNoWindowClosingOverIt) {
    GameManager& gm = Boot();
    // These two checks guard the setup. If the level waited at the menu or offered weapons, the
    // rest would be testing a different start.
    ASSERT_TRUE(gm.m_data.m_autoStartGameplay);
    LevelManager* level = LevelManager::Instance();
    ASSERT_TRUE(level->m_weaponOptions.empty());
    HUD* hud = UI().GetHUD();
    ASSERT_TRUE(hud);
    EXPECT_TRUE(level->IsGameplay()) << "play starts by itself";
    kit::UIElement* shop = UI().GetUIElement("SkinShop");
    ASSERT_TRUE(shop) << "the shop is made ahead";
    // Samples the screen at frames 0, 30 and 60, so that a window or a tween that shows up shortly
    // after the start is caught as well as one that is there at once.
    for (int frame = 0; frame < 90; frame += 30, Frames(30)) {
        EXPECT_TRUE(hud->MenuEnabled()) << "frame " << frame;
        for (auto& ref : hud->m_menuElements) {
            if (engine::GameObject* go = ref.Get()) {
                // The menu elements are shown and hidden by scaling, so anything but a full 1
                // means that a tween has begun.
                EXPECT_EQ(go->GetTransform().LocalScale().x, 1.0f) << go->Name() << ", frame " << frame;
            }
        }
        EXPECT_FALSE(shop->GetGameObject().ActiveSelf());
        EXPECT_EQ(UI().PopupWindowCount(), 0);
        EXPECT_EQ(level->m_player->GetSpeed(), 0.0f) << "the player waits for his first cut";
    }
}

// Driven by the autoplay bot, whose presses must all land on the play area, never on a menu button.
TEST_F(RoomsTest, TheFirstCutStartsTheRideAndTheMenuFaceTweensAwayWithIt) {
    Boot();
    HUD* hud = UI().GetHUD();
    engine::Ref<Player> player(LevelManager::Instance()->m_player.Get());
    ASSERT_TRUE(hud && player);
    engine::Ref<engine::GameObject> face(hud->m_menuElements.at(0).Get());
    AutoplayBot bot;
    int frames = 0;
    // The bot has 900 frames, 15 s, to make a cut. It is updated before each frame so that the
    // frame processes the input it has just made, and the press is examined afterwards.
    for (; frames < 900 && !player->RideStarted(); ++frames) {
        bot.Update();
        Frames(1);
        if (engine::Input::GetPointerDown()) {
            EXPECT_TRUE(HUD::PressReachesPlay(engine::Input::PointerPosition()))
                << "a press at " << engine::Input::PointerPosition().x << ", "
                << engine::Input::PointerPosition().y;
        }
        // Checked on every frame, so the menu face may go neither earlier nor later than the ride
        // starts.
        ASSERT_EQ(hud->MenuEnabled(), !player->RideStarted()) << "frame " << frames;
    }
    ASSERT_TRUE(player->RideStarted()) << "the bot's swipes never cut";
    EXPECT_GT(player->GetSpeed(), 0.0f);
    EXPECT_EQ(UI().PopupWindowCount(), 0);
    // Read in the very frame in which the ride began, while the tween has only started. A face
    // switched off at once would already be at 0.
    float start = face->GetTransform().LocalScale().x;
    EXPECT_GT(start, 0.0f) << "the face tweens away, it does not vanish";
    // The conversion to whole frames rounds down, and the 5 extra frames make up for that.
    Frames(static_cast<int>(hud->m_menuToggleDuration * 60) + 5);
    EXPECT_EQ(face->GetTransform().LocalScale().x, 0.0f);
    for (auto& ref : hud->m_ingameElements) {
        if (engine::GameObject* go = ref.Get()) {
            EXPECT_EQ(go->GetTransform().LocalScale().x, 1.0f) << go->Name();
        }
    }
}

// A press that begins on Shop is the button's: it opens the shop and neither swings the blade nor starts the
// ride, also when the finger then sweeps across the play area.
TEST_F(RoomsTest, APressOnShopOpensTheShopAndThePlayerKeepsStanding) {
    Boot();
    HUD* hud = UI().GetHUD();
    engine::Ref<Player> player(LevelManager::Instance()->m_player.Get());
    ASSERT_TRUE(hud && player && hud->m_buttonGenericSkinSelection);
    auto* rect = hud->m_buttonGenericSkinSelection->GetGameObject().GetComponent<engine::RectTransform>();
    engine::Vec2 at = rect->ScreenRect().center();
    ASSERT_FALSE(HUD::PressReachesPlay(at));
    struct Case {
        const char* what;
        engine::Vec2 sweep;  // from the button's centre, screen pixels
        bool opensShop;
    } cases[] = {
        // The sweep comes first: it leaves the shop closed for the tap.
        {"a sweep up across the play area", {0, -500}, false},
        {"a tap", {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Input::InjectPointer(at, engine::PointerPhase::Down);
        Frames(1);
        engine::Vec2 p = at;
        // Moves in eight equal steps, one per frame. The sweep covers 500 pixels at 62.5 a step,
        // while the tap sends the same number of moves without leaving the button.
        for (int i = 1; i <= 8; ++i) {
            EXPECT_FALSE(HUD::IsPressingMouse()) << "the blade must not follow this press";
            p = at + c.sweep * (static_cast<float>(i) / 8);
            engine::Input::InjectPointer(p, engine::PointerPhase::Move);
            Frames(1);
        }
        // Released where the last move ended. For the sweep that is away from the button, so no
        // click results and the shop stays closed. The second that follows leaves time for a
        // window to open.
        engine::Input::InjectPointer(p, engine::PointerPhase::Up);
        Frames(60);
        EXPECT_EQ(Open<kit::UIElement>("SkinShop") != nullptr, c.opensShop);
        EXPECT_FALSE(player->RideStarted());
        EXPECT_EQ(player->GetSpeed(), 0.0f);
        EXPECT_TRUE(hud->MenuEnabled()) << "the face waits under the shop";
    }
}

TEST_F(RoomsTest, AtMostOneChestHoldsASkinAndOpeningItUnlocksIt) {
    // The skins are left locked here, unlike in the coin tests, because a chest gets a skin only
    // while there is one left to win.
    GameManager& gm = Boot();
    UIChestRoom& room = WinIntoChestRoom(gm, 3);
    int skins = 0;
    UIChestElement* skinChest = nullptr;
    for (auto& ref : room.m_chestElements)
        if (ref->GetReward().type == RewardType::Skin) ++skins, skinChest = ref.Get();
    ASSERT_EQ(skins, 1) << "locked skins remain, so one chest holds one";
    EXPECT_TRUE(room.m_objTopPrice->ActiveSelf());
    int skin = skinChest->GetReward().skinIndex;
    skinChest->m_button->Press();
    const auto& unlocked = gm.SaveData().Data();
    // The drawn skin may be a sword skin or a generic one, so both lists are searched and the test
    // holds for either kind.
    bool has =
        std::count(unlocked.m_unlockedSwordSkins.begin(), unlocked.m_unlockedSwordSkins.end(), skin) +
            std::count(unlocked.m_unlockedGenericSkins.begin(), unlocked.m_unlockedGenericSkins.end(), skin) >
        0;
    EXPECT_TRUE(has) << "skin " << skin;
}

TEST_F(RoomsTest, ShortCoinListIsLoggedAndTheMissingChestsHoldTheSmallestValue) {
    GameManager& gm = Boot();
    gm.SaveData().UnlockAllSkins();
    // With n chests, 70 and 90 fill one each. The 40 fills its own and the n - 3 chests past the
    // list, so it must appear n - 2 times.
    gm.m_data.m_chestRewardCoinValues = {70, 40, 90};
    // The capture has to start before the win, because the warning is logged while the room draws
    // its rewards.
    engine::LogCapture log;
    UIChestRoom& room = WinIntoChestRoom(gm, 3);
    EXPECT_TRUE(log.Contains("too less chest reward coin values configured!"));
    std::multiset<int32_t> amounts;
    for (auto& ref : room.m_chestElements) amounts.insert(ref->GetReward().currencyAmount);
    EXPECT_EQ(amounts.count(70), 1u);
    EXPECT_EQ(amounts.count(90), 1u);
    EXPECT_EQ(amounts.count(40), room.m_chestElements.size() - 2);
}

// Weapon strip ----------------------------------------------------------------------------------------------

TEST_F(RoomsTest, RouletteLandsOneStepPastASword) {
    using W = WeaponType;
    // The landings fit a roulette whose first step lights option 0. With three options, 18 steps
    // end on 17 % 3 = 2 and 20 steps on 19 % 3 = 1. 19 steps end on 0, the sword, and move on to
    // 1. The move is a single step, so the last row goes from 1 to 2 although that is a sword as
    // well.
    struct Case {
        std::vector<W> options;
        int steps;
        int landing;
    } cases[] = {
        {{W::Sword, W::ThrowingKnife, W::Laser}, 18, 2},
        {{W::Sword, W::ThrowingKnife, W::Laser}, 20, 1},
        {{W::Sword, W::ThrowingKnife, W::Laser}, 19, 1},  // lands on the sword, moves on
        {{W::Sword, W::Laser}, 19, 1},
        {{W::Laser, W::Sword, W::Sword}, 20, 2},  // the next one is a sword too
    };
    for (const Case& c : cases) {
        std::vector<WeaponOption> options;
        for (W w : c.options) options.push_back(WeaponOption{w});
        EXPECT_EQ(UIWeaponSelection::LandingIndex(options, c.steps), c.landing) << c.steps;
    }
}

TEST_F(RoomsTest, WeaponStripSpeaksTheLanguageOfTheGame) {
    // The language is chosen before the strings are initialised and before the strip is built,
    // since the strip takes its texts while opening.
    kit::LocalizationSystem::SetStartLanguage(kit::LocalizationLanguage::German);
    auto& strings = engine::GameObject::Create("LocalizationSystem").AddComponent<kit::LocalizationSystem>();
    strings.m_englishData.Set("strings/english");
    strings.m_germanData.Set("strings/german");
    strings.Init();
    GameManager& gm = BootHeldAtMenu("levels/level_03");
    gm.SaveData().Data().m_numCompletedLevels = 2;
    auto* strip = Open<UIWeaponSelection>("WeaponSelection");
    // Set back before the first assertion that could end the test, so a failure does not leave
    // later tests in German. The strings already initialised stay German, as the names below show.
    kit::LocalizationSystem::SetStartLanguage(kit::LocalizationLanguage::English);
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->Elements().size(), 3u);
    std::vector<std::string> names;
    for (const auto& option : strip->Elements()) names.push_back(option->m_textName->GetText());
    EXPECT_EQ(names, (std::vector<std::string>{"Schwert", "Wurfmesser", "Laser"}));
    Frames(1);
    auto* free = strip->m_btnFreeUnlockRandom->GetGameObject().GetComponentInChildren<engine::Text>(true);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->GetText(), "GRATIS DREHEN");
}

TEST_F(RoomsTest, FreePickRollsOnceIgnoresCloseAndStoresTheWeaponForTheNextLevel) {
    GameManager& gm = BootHeldAtMenu("levels/level_03");
    gm.SaveData().Data().m_numCompletedLevels = 2;  // the weapon tutorial is due
    auto* strip = Open<UIWeaponSelection>("WeaponSelection");
    ASSERT_TRUE(strip) << "level 3 offers weapons";
    EXPECT_TRUE(UI().IsInWeaponSelection());
    ASSERT_EQ(strip->Elements().size(), 3u);
    EXPECT_TRUE(strip->m_btnFreeUnlockRandom->GetGameObject().ActiveSelf());
    EXPECT_FALSE(strip->m_rvUnlockRandom->ActiveSelf());

    FixedSource lowest(0.0);  // 18 steps: Sword, Knife, Laser ... lands on the laser
    // The empty deleter keeps the shared pointer from deleting a local variable. The fixture's
    // destructor takes the source out again.
    engine::Random::SetSource(std::shared_ptr<engine::RandomSource>(&lowest, [](auto*) {}));
    strip->m_btnFreeUnlockRandom->Press();
    // The second press comes while the first roll is running and must be ignored. The tick count
    // further down proves it: two rolls would give more than 18.
    strip->m_btnFreeUnlockRandom->Press();
    int tutorial = -1;
    EXPECT_FALSE(gm.IsTutorialActive("weapon_selection", tutorial)) << "a pick completes the tutorial";
    // Half a second is well inside the roll, whose 18 ticks take 1.8 s, so the close button is
    // pressed while the wheel still turns.
    Frames(30);
    strip->m_buttonClose->Press();
    EXPECT_TRUE(Open<UIWeaponSelection>("WeaponSelection")) << "close does nothing while rolling";
    // 18 ticks, the blink (10 waits) and the hold of 1 s, all of 0.1 s steps on scaled time.
    Frames(static_cast<int>((18 + 10) * 0.1f * 60) + 30);
    EXPECT_TRUE(strip->Elements()[2]->Highlighted());
    EXPECT_EQ(strip->Ticks(), 18) << "one roulette, not two";
    EXPECT_EQ(gm.SaveData().Data().m_equippedWeaponType, WeaponType::Sword) << "not before the hold";
    // 70 frames outlast the 1 s hold, after which the weapon is stored, saved, and the strip
    // closed.
    Frames(60 + 10);
    EXPECT_EQ(gm.SaveData().Data().m_equippedWeaponType, WeaponType::Laser);
    EXPECT_EQ(Reloaded().m_equippedWeaponType, WeaponType::Laser);
    EXPECT_FALSE(UI().IsInWeaponSelection()) << "the strip closes by itself";
}

TEST_F(RoomsTest, DismissedStripKeepsTheCurrentWeapon) {
    // No weapon has been picked in this fresh save, so the one to be kept is the sword.
    GameManager& gm = BootHeldAtMenu("levels/level_03");
    auto* strip = Open<UIWeaponSelection>("WeaponSelection");
    ASSERT_TRUE(strip);
    strip->m_buttonClose->Press();
    Frames(30);
    EXPECT_FALSE(UI().IsInWeaponSelection());
    EXPECT_EQ(gm.SaveData().Data().m_equippedWeaponType, WeaponType::Sword);
}

// Premium level and reward popups ---------------------------------------------------------------------------

TEST_F(RoomsTest, PremiumLevelIsEnteredOnlyForAWatchedVideoAndLeftAfterItsWin) {
    GameManager& gm = Boot();
    UI().OpenPremiumLevelWindow(0);
    auto* popup = Open<UIPremiumLevel>("PremiumLevel");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->m_LevelHeader->GetText(), "Sunset run");
    EXPECT_TRUE(kit::TimeScaleManager::IsPaused());
    // Each popup would take its own pause hold, so a depth that stays at 1 shows that the second
    // call opened nothing.
    UI().OpenPremiumLevelWindow(0);
    EXPECT_EQ(kit::TimeScaleManager::PauseDepth(), 1) << "no second popup";

    // The popup's video button, replaced by one whose video the test plays.
    auto& rv = popup->m_buttonRV->AddComponent<ScriptedRewardedButton>();
    // Only the reward callback is wired to the popup. Watch(false) therefore reaches nothing in
    // it, and the premium index has to stay at -1, which stands for no premium level.
    rv.Create([popup] { popup->OnRVReward(); }, {}, {});
    rv.Watch(false);
    Frames(3);
    EXPECT_EQ(gm.SaveData().Data().m_premiumLevelIndex, -1) << "a skipped video enters nothing";
    rv.Watch(true);
    Frames(5);
    EXPECT_EQ(gm.SaveData().Data().m_premiumLevelIndex, 0);
    EXPECT_FALSE(Open<UIPremiumLevel>("PremiumLevel"));
    EXPECT_FALSE(kit::TimeScaleManager::IsPaused());

    Win();
    auto* win = Open<UIWinScreen>("WinScreen");
    ASSERT_TRUE(win);
    // The win alone does not leave the premium level. The index goes back to -1 when the player
    // continues from the win screen.
    win->Continue();
    Frames(5);
    EXPECT_EQ(gm.SaveData().Data().m_premiumLevelIndex, -1) << "the premium level is left after its win";
}

TEST_F(RoomsTest, DeclinedPremiumPopupUnpauses) {
    Boot();
    UI().OpenPremiumLevelWindow(0);
    auto* popup = Open<UIPremiumLevel>("PremiumLevel");
    ASSERT_TRUE(popup);
    popup->m_buttonClose->Press();
    Frames(30);
    EXPECT_FALSE(kit::TimeScaleManager::IsPaused());
    EXPECT_FALSE(Open<UIPremiumLevel>("PremiumLevel"));
}

TEST_F(RoomsTest, RewardDisplayShowsCoinsWithTheirAmountAndSkinsWithTheirIcon) {
    Boot();
    // A fixed icon replaces the lookup of real skins, so the test needs no skin with index 4. The
    // hook is static and is cleared at the end.
    RewardDisplay::s_skinIcon = [](int) { return std::string("ui/icons/weapon_laser"); };
    UI().OpenRewardReceivedWindow(Reward{RewardType::Coins, 250, -1});
    auto* popup = Open<UIRewardReceived>("RewardReceived");
    ASSERT_TRUE(popup);
    auto* display = popup->GetComponent<RewardDisplay>();
    display->m_coinFormatString = "{0}";
    // The window filled its display on opening, before the format was changed, so it is created
    // again. The bare placeholder then turns 250 into exactly that text.
    display->Create(Reward{RewardType::Coins, 250, -1});
    EXPECT_EQ(display->m_textRewardName->GetText(), "250");
    EXPECT_EQ(display->m_imageReward->GetSprite(), engine::Assets::Load<engine::Sprite>("ui/icons/coin"));
    display->Create(Reward{RewardType::Skin, 0, 4});
    EXPECT_FALSE(display->m_textRewardName->GetGameObject().ActiveSelf());
    EXPECT_TRUE(display->m_imageReward->GetGameObject().ActiveSelf());
    EXPECT_EQ(display->m_imageReward->GetSprite(),
              engine::Assets::Load<engine::Sprite>("ui/icons/weapon_laser"));
    RewardDisplay::s_skinIcon = nullptr;
}

// Settings --------------------------------------------------------------------------------------------------

UISettings* OpenSettings() {
    // Opens the window through the HUD's own click handler, as a player would. The result is null
    // if there is no such window, but it says nothing about whether the window is open.
    GameUIManager::Instance()->GetHUD()->OnClickedSettings();
    kit::UIElement* e = GameUIManager::Instance()->GetUIElement("Settings");
    return dynamic_cast<UISettings*>(e);
}

TEST_F(RoomsTest, TogglesReachAudioAndHapticsAtOnceAndAreSavedOnClose) {
    GameManager& gm = Boot();
    int played = 0;
    // Counts the vibrations that get through to the platform and reports each as played.
    engine::Haptics::SetBackend(
        [&](engine::HapticKind, const engine::HapticPattern&) { return ++played, true; });
    UISettings* settings = OpenSettings();
    ASSERT_TRUE(settings);
    Frames(1);
    settings->m_toggleSFX->SetIsOn(false);
    EXPECT_FALSE(AudioManager::Instance()->IsAllowedToPlaySounds());
    settings->m_toggleMusic->SetIsOn(false);
    EXPECT_FALSE(AudioManager::Instance()->IsMusicEnabled());
    settings->m_toggleVibration->SetIsOn(false);
    GameManager::Vibrate(Haptic(engine::HapticKind::MediumImpact));
    EXPECT_EQ(played, 0);
    EXPECT_EQ(settings->m_objSFX->GetComponent<engine::UiImage>()->GetColor().a, 1.0f) << "the off overlay";
    // Turning a toggle acts on the running game at once, but the save on disk still holds the old
    // value until the window is closed.
    EXPECT_TRUE(Reloaded().m_settings.sfxOn) << "written when the window closes";
    settings->OnClickedClose();
    Frames(30);
    SaveData saved = Reloaded();
    EXPECT_FALSE(saved.m_settings.sfxOn);
    EXPECT_FALSE(saved.m_settings.musicOn);
    EXPECT_FALSE(saved.m_settings.vibration);

    settings = OpenSettings();
    Frames(1);
    EXPECT_FALSE(settings->m_toggleMusic->IsOn()) << "the window shows the saved settings";
    settings->m_toggleVibration->SetIsOn(true);
    GameManager::Vibrate(Haptic(engine::HapticKind::MediumImpact));
    // Exactly one vibration shows that the earlier zero came from the switch and not from a
    // backend that hears nothing, and that turning the switch on does not vibrate by itself.
    EXPECT_EQ(played, 1);
    EXPECT_TRUE(gm.SaveData().Data().m_settings.vibration);
}

TEST_F(RoomsTest, EachLinkRewardIsGrantedOnceAcrossRestarts) {
    {
        // The first of two runs of the game. The block keeps its references from being used after
        // the manager is destroyed.
        GameManager& gm = Boot();
        UISettings* settings = OpenSettings();
        ASSERT_TRUE(settings);
        ASSERT_GE(settings->m_linkRewards.size(), 3u);
        int64_t coins = gm.SaveData().Data().m_coins;
        EXPECT_TRUE(settings->m_linkRewardObjs[1]->ActiveSelf());
        settings->m_socialMediaMenuButtons[1]->Press();
        EXPECT_TRUE(settings->m_socialMediaButtonParents[1]->ActiveSelf());
        EXPECT_FALSE(settings->m_linkRewardObjs[1]->ActiveSelf());
        int64_t reward = settings->m_linkRewards[1].currencyAmount;
        EXPECT_EQ(gm.SaveData().Data().m_coins, coins + reward);
        settings->m_socialMediaMenuButtons[1]->Press();
        EXPECT_FALSE(settings->m_socialMediaButtonParents[1]->ActiveSelf()) << "a second tap folds the panel";
        EXPECT_EQ(gm.SaveData().Data().m_coins, coins + reward);
        // Each link has one bit, taken from its index: link 1 is 1 << 1 = 2.
        EXPECT_TRUE(Reloaded().m_receivedLinkRewardsBitMask & 2) << "kept even if the game dies now";
        // Ends the first run without closing the window. The frames let the destruction finish
        // before a second manager is booted on the same data folder, where only what was saved
        // carries over.
        engine::Destroy(gm.GetGameObject());
        Frames(2);
    }
    GameManager& gm = Boot();
    int64_t coins = gm.SaveData().Data().m_coins;
    UISettings* settings = OpenSettings();
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->m_linkRewardObjs[1]->ActiveSelf());
    EXPECT_TRUE(settings->m_linkRewardObjs[0]->ActiveSelf());
    // The panel may still open, but the link has been paid in the first run, so the balance must
    // not move.
    settings->m_socialMediaMenuButtons[1]->Press();
    EXPECT_EQ(gm.SaveData().Data().m_coins, coins);
}

TEST_F(RoomsTest, TapOutsideClosesSettingsAndPausesNestWithTheRewardPopup) {
    Boot();
    // The popup and the settings window each hold the pause once, and the game runs again only
    // when both have let go. The depth goes 1, 2, then 1 when the popup expires, and 0 after the
    // tap.
    UI().OpenRewardReceivedWindow(Reward{RewardType::Coins, 50, -1});
    EXPECT_EQ(kit::TimeScaleManager::PauseDepth(), 1);
    UISettings* settings = OpenSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(kit::TimeScaleManager::PauseDepth(), 2);
    OpenSettings();  // re-opened while open: its own hold stays one
    EXPECT_EQ(kit::TimeScaleManager::PauseDepth(), 2);
    Frames(70);
    EXPECT_FALSE(Open<UIRewardReceived>("RewardReceived")) << "gone after 1 s although the game is paused";
    EXPECT_EQ(kit::TimeScaleManager::PauseDepth(), 1) << "settings still hold the game";
    // A point near the corner of the screen, outside the settings window.
    Tap({20, 20});
    Frames(30);
    EXPECT_FALSE(Open<UISettings>("Settings"));
    EXPECT_FALSE(kit::TimeScaleManager::IsPaused());
}

}  // namespace

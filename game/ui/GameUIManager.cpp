/*
 * Runs the flow of screens around a level. Level events only start timers; the update notices when
 * they elapse and opens the lose screen, the floating button, or the chest room and then the win
 * screen. A pending flag holds the win screen back for as long as the chest room's reference is
 * filled. Window references serve as the state of what is open, so they must be set as soon as an
 * element is made. Rewards are drawn from the save data, which may be absent, so the methods check
 * for it.
 */
#include "game/ui/GameUIManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/save/SaveDataManager.h"
#include "game/stats/RunStats.h"
#include "game/ui/GameUIWindows.h"
#include "game/ui/HUD.h"
#include "game/ui/WinLoseScreens.h"
#include "kit/events/Events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::GameUIManager);

namespace {
constexpr float kHiddenUIExtraDelay = 5.0f;
constexpr auto kPermanent = kit::UILifeTime::Permanent;
// Adding and removing listeners both loop over this one list, so the two stay matched.
const uint32_t kSubscriptions[] = {
    kit::EventId<kit::LoadingSceneContentEvent>(),
    kit::EventId<kit::Event_LevelCompleted>(),
    kit::EventId<kit::Event_LevelFailed>(),
};

// Gives null both for a null element and for one whose object lacks `T`; callers that log test the
// element to tell the two apart.
template <class T>
T* Find(kit::UIElement* element) {
    return element ? element->GetGameObject().GetComponent<T>() : nullptr;
}

// A disabled window, or one already asked to be destroyed, counts as closed even while its
// reference still resolves, so a new one can open at once.
bool IsOpen(const engine::Ref<kit::UIElement>& element) {
    kit::UIElement* e = element.Get();
    return e && e->IsActiveAndEnabled() && !e->GetGameObject().IsDestroyRequested();
}
}  // namespace

void GameUIManager::Reflect(engine::TypeBuilder<GameUIManager>& t) {
    t.Base<kit::UIManager>()
        .Field("m_hudTemplate", &GameUIManager::m_hudTemplate)
        .Field("m_winScreenTemplate", &GameUIManager::m_winScreenTemplate)
        .Field("m_loseScreenTemplate", &GameUIManager::m_loseScreenTemplate)
        .Field("m_chestRoomTemplate", &GameUIManager::m_chestRoomTemplate)
        .Field("m_skinProgressTemplate", &GameUIManager::m_skinProgressTemplate)
        .Field("m_floatingRVTemplate", &GameUIManager::m_floatingRVTemplate)
        .Field("m_rewardReceivedTemplate", &GameUIManager::m_rewardReceivedTemplate)
        .Field("m_premiumLevelWindowTemplate", &GameUIManager::m_premiumLevelWindowTemplate)
        .Field("m_skinPopupTemplate", &GameUIManager::m_skinPopupTemplate);
}

// The cast gives null when there is no instance or when it is a UIManager of another kind.
GameUIManager* GameUIManager::Instance() {
    return dynamic_cast<GameUIManager*>(InstanceBase());
}

engine::Signal<>& GameUIManager::OnWinScreenOpen() {
    static engine::Signal<> s;
    return s;
}

// A manager set explicitly wins over the game manager's. The result is null when neither exists.
SaveDataManager* GameUIManager::Save() const {
    if (m_saveDataManager) return m_saveDataManager;
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->SaveData() : nullptr;
}

bool GameUIManager::HasTemplate(const TemplateRef& tmpl, const char* what) const {
    if (!tmpl.Empty()) return true;
    engine::LogInfo("no {0} template set; skipping the {0}", what);
    return false;
}

void GameUIManager::Init(kit::IPrivacyPolicySaveData* consentStorage, kit::IPrivacyPolicyIsIngame* ingame,
                         int messageBoxLayer, int popupWindowLayer, int blackBackgroundLayer) {
    // The base is initialised first, because the HUD below is created through the base's own
    // element functions.
    UIManager::Init(consentStorage, ingame, messageBoxLayer, popupWindowLayer, blackBackgroundLayer);
    m_hud.Reset(ActivateUniqueUIElementAs<HUD>(m_hudTemplate, kPermanent, false,
                                               kit::LayerValue(kit::UILayer::Default)));
    if (!m_hud) engine::LogError("the HUD template \"{0}\" gives no HUD", m_hudTemplate.Id());
    // The interstitial at level start joins with the advertisement watchers.
    if (!m_listening) {
        // The flag around this loop keeps a repeated Init from adding the listeners twice and
        // tells OnDestroy whether there is something to remove.
        for (uint32_t id : kSubscriptions) kit::EventManager::AddListener(this, id);
        m_listening = true;
    }
}

void GameUIManager::OnDestroy() {
    if (m_listening) {
        for (uint32_t id : kSubscriptions) kit::EventManager::RemoveListener(this, id);
        m_listening = false;
    }
}

// With a configured delay of 2, the result is 2 normally and 7 while the UI is hidden.
float GameUIManager::EndScreenDelay(float configured) const {
    return configured + (UIHidden ? kHiddenUIExtraDelay : 0.0f);
}

// Nothing opens here: OnUpdate advances the timers and opens the screens when they elapse.
void GameUIManager::OnEvent(const kit::BaseEvent& e) {
    const GameManagerData& data = GameManager::Data();
    if (e.As<kit::Event_LevelFailed>()) {
        m_loseScreenTimer.Start(EndScreenDelay(data.m_loseScreenDelay));
    } else if (e.As<kit::Event_LevelCompleted>()) {
        m_winScreenTimer.Start(EndScreenDelay(data.m_winScreenDelay));
    }
}

void GameUIManager::OnElementStateChanged(kit::UIElement* element, bool isOpening) {
    // The name is recorded at opening only, and the base is told of the change in either case.
    if (element && isOpening && m_recordOpenedWindows)
        RunStats::Get().windows.push_back(element->GetGameObject().Name());
    UIManager::OnElementStateChanged(element, isOpening);
}

bool GameUIManager::IsInWeaponSelection() const {
    const HUD* hud = m_hud.Get();
    if (!hud || hud->m_weaponSelectionTemplate.Empty()) return false;
    // The strip is looked up by its template's name, so the template has to be resolved first; if
    // it gives nothing, the strip counts as not shown.
    const engine::Template* tmpl = hud->m_weaponSelectionTemplate.Get().get();
    kit::UIElement* strip = tmpl ? GetUIElement(tmpl->Name()) : nullptr;
    return strip && !strip->IsClosing;
}

kit::UIElement* GameUIManager::PrepareHiddenUIElement(const TemplateRef& tmpl, int layer) {
    // Recording stays off across both the opening and the closing, since each can report a state
    // change, and it is on again when the method returns.
    m_recordOpenedWindows = false;
    kit::UIElement* e = ActivateUniqueUIElement(tmpl, kPermanent, false, layer);
    engine::Ref<kit::UIElement> background = m_blackBackground;  // closing the last popup forgets it
    DeactivateUIElement(e);
    m_recordOpenedWindows = true;
    // Their close animations would play over the level's first frames: end them now.
    if (e) e->GetGameObject().SetActive(false);
    // The background is switched off only if closing the element made the manager let go of it. If
    // the manager still holds one, it stays as it is.
    if (kit::UIElement* b = background.Get(); b && !m_blackBackground) b->GetGameObject().SetActive(false);
    return e;
}

void GameUIManager::StartFloatingRVTimer(float time) {
    m_floatingRVTimer.Start(time);
}

void GameUIManager::OnUpdate() {
    UIManager::OnUpdate();
    // The timers run on unscaled time, so slow motion does not stretch the delays.
    m_winScreenTimer.UpdateUnscaled();
    m_loseScreenTimer.UpdateUnscaled();
    m_floatingRVTimer.UpdateUnscaled();
    const GameManagerData& data = GameManager::Data();
    SaveDataManager* save = Save();

    if (m_floatingRVTimer.Elapsed()) {
        // Stopping the timer makes its elapsing count once; otherwise the block would run again in
        // the next frame.
        m_floatingRVTimer.Stop();
        if (!m_floatingRV && save && HasTemplate(m_floatingRVTemplate, "floating rewarded button")) {
            // The reward is drawn once and stored, so the button shows the same reward that its
            // callback later hands out.
            m_pendingFloatingReward = save->GetRandomRewardOrCoins();
            kit::UIElement* e = AddUIElement(m_floatingRVTemplate, kPermanent, false,
                                             kit::LayerValue(kit::UILayer::FloatingRV));
            // Kept at once, so a second button is not offered while this one is alive.
            m_floatingRV.Reset(e);
            if (auto* button = Find<IFloatingRewardButton>(e))
                button->Create(m_pendingFloatingReward, [this] { OnReceivedFloatingReward(); });
            else if (e)
                engine::LogError("floating rewarded button template has no IFloatingRewardButton");
        }
    }

    if (m_winScreenTimer.Elapsed()) {
        m_winScreenTimer.Stop();
        // Set whether or not a chest room follows. Without one, the check at the end of this
        // method opens the win screen in the same update.
        m_pendingWinScreen = true;
        // Holding exactly the required number is enough: with 3 needed, 3 keys open the room and 2
        // do not.
        if (save && save->Data().m_keys >= data.m_numKeysForChestRoom && !data.m_disableUIChestRoom &&
            HasTemplate(m_chestRoomTemplate, "chest room"))
            m_chestRoom.Reset(
                AddUIElement(m_chestRoomTemplate, kPermanent, false, kit::LayerValue(kit::UILayer::Default)));
    }

    if (m_loseScreenTimer.Elapsed()) {
        m_loseScreenTimer.Stop();
        ActivateUniqueUIElement(m_loseScreenTemplate, kPermanent, false,
                                kit::LayerValue(kit::UILayer::Default));
    }

    // Tested every frame, as nothing reports the end of the chest room: its reference turning
    // empty is the signal.
    if (m_pendingWinScreen && !m_chestRoom) OpenWinScreen();
}

void GameUIManager::OpenWinScreen() {
    // Cleared first, so the update opens the win screen once for each completed level.
    m_pendingWinScreen = false;
    OnWinScreenOpen().Emit();
    auto* win = ActivateUniqueUIElementAs<UIWinScreen>(m_winScreenTemplate, kPermanent, false,
                                                       kit::LayerValue(kit::UILayer::Default));
    if (!win)
        engine::LogError("the win screen template \"{0}\" gives no UIWinScreen", m_winScreenTemplate.Id());
    int skinIndex = -1;
    float progress = 0, prevProgress = 0;
    bool skinScreen = false;
    if (DecideSkinProgress(skinIndex, progress, prevProgress) &&
        HasTemplate(m_skinProgressTemplate, "skin progress screen")) {
        kit::UIElement* e =
            AddUIElement(m_skinProgressTemplate, kPermanent, false, kit::LayerValue(kit::UILayer::Default));
        m_skinProgress.Reset(e);
        if (auto* screen = Find<ISkinProgressWindow>(e)) {
            screen->Create(skinIndex, progress, prevProgress);
            skinScreen = true;
        } else if (e) {
            engine::LogError("skin progress template has no ISkinProgressWindow");
        }
    }
    // The win screen is enabled at once only if no skin progress screen was created over it;
    // otherwise it is told false.
    if (win) win->Enable(!skinScreen);
}

// This is not a plain query: with a random skin pending, each call moves the saved progress up by
// 0.2. From 0.4 it returns 0.4 as the previous and 0.6 as the new value, and stores 0.6. Call it
// once per finished level.
bool GameUIManager::DecideSkinProgress(int& skinIndex, float& progress, float& prevProgress) {
    skinIndex = -1;
    progress = prevProgress = 0;
    if (GameManager::Data().m_disableUISkinProgress) return false;
    if (s_nextSkinToUnlockViaProgress) skinIndex = s_nextSkinToUnlockViaProgress(progress, prevProgress, 5);
    SaveDataManager* save = Save();
    if (!save) return skinIndex >= 0;
    // A random skin is drawn only when the skin system named none and none is pending, so the same
    // skin is kept until its bar is full.
    if (skinIndex < 0 && !s_skinProgressReward) s_skinProgressReward = save->GetRandomReward();
    // A pending random skin replaces the index and both figures that the skin system may have
    // given.
    if (s_skinProgressReward) {
        skinIndex = s_skinProgressReward->skinIndex;
        prevProgress = save->Data().m_skinProgress;
        progress = std::clamp(prevProgress + 0.2f, 0.0f, 1.0f);
        save->Data().m_skinProgress = progress;
        // The exact comparison works because the clamp returns exactly 1 for anything at or above
        // it. The caller still receives 1 here; only the stored progress restarts at 0 and the
        // skin is forgotten, so a later call can draw another.
        if (progress == 1.0f) {
            s_skinProgressReward.reset();
            save->Data().m_skinProgress = 0;
        }
    }
    return skinIndex >= 0;
}

void GameUIManager::OnReceivedFloatingReward() {
    SaveDataManager* save = Save();
    if (!save) return;
    // The reward is given and saved before its window opens, so it does not depend on the window's
    // template being set.
    save->GiveReward(m_pendingFloatingReward, "floating_rv", 0);
    save->Save();
    OpenRewardReceivedWindow(m_pendingFloatingReward);
    // Reset last, because the window above is created from this same member.
    m_pendingFloatingReward = Reward{};
}

void GameUIManager::OpenRewardReceivedWindow(const Reward& reward) {
    if (!HasTemplate(m_rewardReceivedTemplate, "reward received window")) return;
    kit::UIElement* e = AddUIElement(m_rewardReceivedTemplate, kPermanent, false,
                                     kit::LayerValue(kit::UILayer::RewardReceived));
    if (auto* w = Find<IRewardReceivedWindow>(e)) w->Create(reward);
}

void GameUIManager::OpenPremiumLevelWindow(int levelIndexPremium) {
    GameManager* gm = GameManager::Instance();
    int count = gm ? static_cast<int>(gm->m_premiumLevels.size()) : 0;
    // Without a game manager the count is 0, so every index is refused. With 3 premium levels, 0
    // to 2 pass.
    if (levelIndexPremium < 0 || levelIndexPremium >= count) {
        engine::LogError("cannot open premium level window. invalid premium level index: {0}",
                         levelIndexPremium);
        return;
    }
    // A repeated request while the window is up does nothing, so windows do not stack.
    if (IsOpen(m_premiumLevelWindow)) return;
    if (!HasTemplate(m_premiumLevelWindowTemplate, "premium level window")) return;
    kit::UIElement* e = AddUIElement(m_premiumLevelWindowTemplate, kPermanent, false,
                                     kit::LayerValue(kit::UILayer::PopupWindow));
    m_premiumLevelWindow.Reset(e);
    if (auto* w = Find<IPremiumLevelWindow>(e)) w->Create(levelIndexPremium);
}

void GameUIManager::TryOpenSkinPopupWindow() {
    if (IsOpen(m_skinPopupWindow)) return;
    SaveDataManager* save = Save();
    std::optional<Reward> reward = save ? save->GetRandomReward() : std::nullopt;
    // With no save data or no reward to offer, the popup stays away without a log line.
    if (!reward) return;
    if (!HasTemplate(m_skinPopupTemplate, "skin popup")) return;
    kit::UIElement* e =
        AddUIElement(m_skinPopupTemplate, kPermanent, false, kit::LayerValue(kit::UILayer::PopupWindow));
    m_skinPopupWindow.Reset(e);
    if (auto* w = Find<ISkinPopupWindow>(e)) w->Create(*reward);
}

}  // namespace game

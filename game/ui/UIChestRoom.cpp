/*
 * Runs one visit to the chest room, and checks in the content that its configuration has enough
 * coin values. Enabling the room draws one reward per chest and hands each chest a callback; a tap
 * goes from the chest's button through that callback to OnClickedOpen, which spends a key, gives
 * the reward and saves. The saved key count is the shared state: it is read afresh each frame to
 * drive the key icons, the video offer and the timer of the close button. The check at the end
 * registers itself at static initialisation and compares the configuration with the room templates
 * that scenes pair with it.
 */
#include "game/ui/UIChestRoom.h"

#include <algorithm>

#include "engine/content/Assets.h"
#include "engine/content/JsonReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/TransformTweens.h"
#include "game/GameManager.h"
#include "game/ui/RewardPopups.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/ui/CurrencyDisplayManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UIChestElement);
ENGINE_REGISTER_COMPONENT(game::UIChestRoom);
ENGINE_REGISTER_METHOD(game::UIChestRoom, OnClickedClose);

namespace {
// Null when there is no game manager; the callers then act as if there were no keys and no skin to
// win.
SaveDataManager* Save() {
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->SaveData() : nullptr;
}
}  // namespace

// UIChestElement --------------------------------------------------------------------------------------------

void UIChestElement::Reflect(engine::TypeBuilder<UIChestElement>& t) {
    t.Field("m_Index", &UIChestElement::m_Index)
        .Field("m_button", &UIChestElement::m_button)
        .Field("m_animator", &UIChestElement::m_animator)
        .Field("m_lockObjs", &UIChestElement::m_lockObjs)
        .Field("m_unlockedObjs", &UIChestElement::m_unlockedObjs);
}

void UIChestElement::Create(int index, const Reward& reward, Callback callback) {
    // Create runs again on each visit, so the listener is added only the first time; a second one
    // would report each tap twice. The listener goes through OnClicked, which reads m_callback at
    // the tap and so uses the latest one.
    if (m_init) {
        m_init = false;
        m_rewardDisplay.Reset(GetComponent<RewardDisplay>());
        if (auto* b = m_button.Get()) b->onClick.AddListener([this] { OnClicked(); });
    }
    m_Index = index;
    m_Reward = reward;
    m_callback = std::move(callback);
    if (auto* display = m_rewardDisplay.Get()) display->Create(reward);
    // Puts back the closed look, since the chest may still be open from an earlier visit.
    for (auto& o : m_lockObjs)
        if (auto* go = o.Get()) go->SetActive(true);
    for (auto& o : m_unlockedObjs)
        if (auto* go = o.Get()) go->SetActive(false);
}

void UIChestElement::OnClicked() {
    if (m_callback) m_callback(*this);
}

bool UIChestElement::Opened() const {
    // The first lock object stands for the whole chest, so a chest without one reports closed even
    // after SetOpened(true).
    engine::GameObject* first = m_lockObjs.empty() ? nullptr : m_lockObjs.front().Get();
    return first && !first->ActiveSelf();
}

void UIChestElement::SetOpened(bool opened) {
    for (auto& o : m_lockObjs)
        if (auto* go = o.Get()) go->SetActive(!opened);
    for (auto& o : m_unlockedObjs)
        if (auto* go = o.Get()) go->SetActive(opened);
    if (!opened) return;
    if (auto* animator = m_animator.Get()) animator->SetTrigger("open");
    // A punch cut short could leave the scale away from 1, so it is reset before the next one
    // starts.
    engine::Tweens::Kill(GetGameObject());
    GetGameObject().GetTransform().SetLocalScale(engine::Vec3(1));
    engine::TweenPunchScale(GetGameObject(), engine::Vec3(0.25f), 0.45f).SetUpdate(true);
    PlayUISound("open_chest");
}

// UIChestRoom -----------------------------------------------------------------------------------------------

void UIChestRoom::Reflect(engine::TypeBuilder<UIChestRoom>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_chestElements", &UIChestRoom::m_chestElements)
        .Field("m_keys", &UIChestRoom::m_keys)
        .Field("m_buttonClose", &UIChestRoom::m_buttonClose)
        .Field("m_buttonCloseGraphics", &UIChestRoom::m_buttonCloseGraphics)
        .Field("m_rvButtonGetKeys", &UIChestRoom::m_rvButtonGetKeys)
        .Field("m_imgTopPrice", &UIChestRoom::m_imgTopPrice)
        .Field("m_imgTopPriceSword", &UIChestRoom::m_imgTopPriceSword)
        .Field("m_objTopPrice", &UIChestRoom::m_objTopPrice)
        .Field("m_objAllSkinsUnlocked", &UIChestRoom::m_objAllSkinsUnlocked)
        .Field("m_timeCloseAppears", &UIChestRoom::m_timeCloseAppears)
        .Field("m_closeLerpTime", &UIChestRoom::m_closeLerpTime);
}

std::vector<Reward> UIChestRoom::DrawRewards(int chestCount, const std::optional<Reward>& skin, int skinSlot,
                                             std::vector<int32_t> coinValues) {
    // Taken before the draw, because the loop below removes values from the list. With values {50,
    // 20}, three chests and no skin, the first two chests share out 50 and 20 and the third gets
    // 20.
    int32_t fallback = coinValues.empty() ? GameManager::Data().m_coinsOnWin
                                          : *std::min_element(coinValues.begin(), coinValues.end());
    std::vector<Reward> rewards;
    for (int i = 0; i < chestCount; ++i) {
        // The skin's chest uses up no coin value: three chests with a skin take only two from the
        // list.
        if (skin && i == skinSlot) {
            rewards.push_back(*skin);
            continue;
        }
        int32_t amount = fallback;
        if (!coinValues.empty()) {
            // The pick indexes the list directly, so the code relies on Range leaving out its
            // upper bound.
            auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(coinValues.size())));
            amount = coinValues[pick];
            // Removing the drawn value is what prevents repeats. The list is a by-value parameter,
            // so the configuration keeps all its values for the next visit.
            coinValues.erase(coinValues.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        rewards.push_back(Reward{RewardType::Coins, amount, -1});
    }
    return rewards;
}

kit::IRewardedAdButton* UIChestRoom::KeysButton() const {
    engine::GameObject* go = m_rvButtonGetKeys.Get();
    return go ? go->GetComponent<kit::IRewardedAdButton>() : nullptr;
}

void UIChestRoom::OnCreate() {
    UIWindow::OnCreate();
    if (auto* b = m_buttonClose.Get()) b->onClick.AddListener([this] { OnClickedClose(); });
    if (kit::IRewardedAdButton* rv = KeysButton()) rv->Create([this] { OnAdRewardGetKeys(); }, {}, {});
}

void UIChestRoom::OnEnable() {
    UIWindow::OnEnable();
    // Cleared before RefreshKeys, which compares the number of opened chests with the number of
    // chests to decide whether to offer the video.
    m_openedChestIndices.clear();
    ResetCloseButton();
    Fill();
    RefreshKeys();
}

int64_t UIChestRoom::SavedKeys() const {
    SaveDataManager* save = Save();
    return save ? save->Data().m_keys : 0;
}

void UIChestRoom::Fill() {
    int count = static_cast<int>(m_chestElements.size());
    if (count == 0) return;
    // Drawn whether or not a skin is left to win; without one DrawRewards ignores the slot.
    int skinSlot = engine::Random::Range(0, count);
    SaveDataManager* save = Save();
    std::optional<Reward> skin = save ? save->GetRandomReward() : std::nullopt;
    const std::vector<int32_t>& coins = GameManager::Data().m_chestRewardCoinValues;
    // Asks for one value per chest even though a skin would save one, as a visit without a skin
    // needs them all. The visit goes on regardless, with DrawRewards filling the gap.
    if (static_cast<int>(coins.size()) < count)
        engine::LogError("too less chest reward coin values configured!");
    std::vector<Reward> rewards = DrawRewards(count, skin, skinSlot, coins);
    // The position in m_chestElements becomes the chest's m_Index, replacing any value set in the
    // content, so the indices in m_openedChestIndices are distinct for distinct entries.
    for (int i = 0; i < count; ++i)
        if (UIChestElement* chest = m_chestElements[static_cast<size_t>(i)].Get())
            chest->Create(i, rewards[static_cast<size_t>(i)],
                          [this](UIChestElement& e) { OnClickedOpen(e); });

    if (auto* o = m_objTopPrice.Get()) o->SetActive(skin.has_value());
    if (auto* o = m_objAllSkinsUnlocked.Get()) o->SetActive(!skin.has_value());
    if (skin) {
        bool sword = save && save->SkinCategory(skin->skinIndex) == GameConstants::skin_category_sword;
        engine::UiImage* shown = sword ? m_imgTopPriceSword.Get() : m_imgTopPrice.Get();
        engine::UiImage* hidden = sword ? m_imgTopPrice.Get() : m_imgTopPriceSword.Get();
        // An earlier visit may have shown the other image, so it is hidden explicitly.
        if (hidden) hidden->GetGameObject().SetActive(false);
        if (shown) {
            shown->GetGameObject().SetActive(true);
            std::string icon = RewardDisplay::s_skinIcon ? RewardDisplay::s_skinIcon(skin->skinIndex) : "";
            if (!icon.empty()) shown->SetSprite(engine::Assets::Load<engine::Sprite>(icon));
        }
    }
}

bool UIChestRoom::IsAbleToOpen() const {
    return m_openedChestIndices.size() < m_chestElements.size() && SavedKeys() > 0;
}

void UIChestRoom::OnClickedOpen(UIChestElement& element) {
    bool already = std::find(m_openedChestIndices.begin(), m_openedChestIndices.end(), element.m_Index) !=
                   m_openedChestIndices.end();
    SaveDataManager* save = Save();
    // All refusals come before the first change, so a rejected tap costs no key and opens nothing.
    // Chests stay tappable after opening, which makes the `already` test necessary.
    if (!IsAbleToOpen() || already || !save) {
        PlayUISound("button_click_error");
        return;
    }
    PlayUISound("button_click");
    element.SetOpened(true);
    m_openedChestIndices.push_back(element.m_Index);
    save->AddKeys(-1, 0);
    // The coins fly from the chest to the room's counter.
    if (kit::CurrencyDisplayManager* coins = GameManager::CoinDisplay())
        if (auto* from = element.GetComponent<engine::RectTransform>())
            coins->m_flyerSpawnerData.startTransform.Reset(from);
    // Comes after startTransform is set, so that a coin flight begun by the reward starts at this
    // chest and not at the one opened before.
    save->GiveReward(element.GetReward(), "chest_room", 0);
    // One save after both steps, so this call writes the spent key together with the reward it
    // bought.
    save->Save();
    auto e = std::make_unique<kit::ChestOpenedEvent>();
    e->chestIndex = element.m_Index;
    kit::EventManager::QueueEvent(std::move(e));
}

void UIChestRoom::OnAdRewardGetKeys() {
    if (SaveDataManager* save = Save()) {
        save->AddKeys(GameManager::Data().m_numKeysForChestRoom, 0);
        save->Save();
    }
    // There are keys to spend again, so a wait or fade already under way is cancelled. It starts
    // over once the keys are back at 0. The key icons and the video button follow at the next
    // RefreshKeys.
    ResetCloseButton();
}

void UIChestRoom::OnClickedClose() {
    PlayUISound("button_click");
    RemoveElement(*this);
}

void UIChestRoom::RefreshKeys() {
    int64_t keys = SavedKeys();
    // Offered only while a refill is of use: no keys left and at least one chest still closed.
    if (engine::GameObject* rv = m_rvButtonGetKeys.Get())
        rv->SetActive(keys == 0 && m_openedChestIndices.size() < m_chestElements.size());
    // With 2 keys and three icons, icons 0 and 1 show. Keys beyond the number of icons are not
    // displayed.
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (auto* go = m_keys[i].Get()) go->SetActive(static_cast<int64_t>(i) < keys);
}

void UIChestRoom::ResetCloseButton() {
    if (auto* b = m_buttonClose.Get()) b->SetInteractable(false);
    // The stopped timer is the state from which StepCloseButton may begin a new wait.
    m_closeAppearTimer.Stop();
    m_closeTimerIsLerping = false;
    for (auto& g : m_buttonCloseGraphics)
        if (auto* graphic = g.Get()) graphic->SetAlpha(0);
}

// Steps through idle, waiting and fading with a single timer; m_closeTimerIsLerping tells the last
// two apart. With the defaults the button becomes usable about 5 + 1 = 6 s after the keys run out.
void UIChestRoom::StepCloseButton() {
    engine::Button* close = m_buttonClose.Get();
    bool interactable = close && close->IsInteractable();
    // The Disabled test keeps a running wait from being restarted every frame.
    if (!interactable && SavedKeys() == 0 && m_closeAppearTimer.State() == kit::TimerState::Disabled)
        m_closeAppearTimer.Start(m_timeCloseAppears);
    m_closeAppearTimer.UpdateUnscaled();
    // Written before the elapsed test below, so the frame that ends the fade still gets its final
    // alpha.
    if (m_closeTimerIsLerping)
        for (auto& g : m_buttonCloseGraphics)
            if (auto* graphic = g.Get()) graphic->SetAlpha(m_closeAppearTimer.Progress());
    if (!m_closeAppearTimer.Elapsed()) return;
    if (m_closeTimerIsLerping) {
        // An interactable button also blocks the start condition above; without this the wait
        // would begin again on the next frame.
        if (close) close->SetInteractable(true);
        m_closeAppearTimer.Stop();
        m_closeTimerIsLerping = false;
    } else {
        m_closeTimerIsLerping = true;
        m_closeAppearTimer.Start(m_closeLerpTime);
    }
}

void UIChestRoom::OnUpdate() {
    UIWindow::OnUpdate();
    RefreshKeys();
    StepCloseButton();
}

// Content check ---------------------------------------------------------------------------------------------

namespace {

// Every component object of type `type` in a tree of template nodes.
void CollectComponents(const engine::Json& node, const std::string& type,
                       std::vector<const engine::Json*>& out) {
    // The collected pointers lead into this JSON tree, so they are valid only while the parsed
    // document lives and stays unchanged.
    if (!node.is_object()) return;
    if (const engine::Json* comps = engine::JsonMember(node, "components"); comps && comps->is_array())
        for (const auto& c : *comps)
            if (c.is_object() && c.value("type", "") == type) out.push_back(&c);
    if (const engine::Json* children = engine::JsonMember(node, "children"); children && children->is_array())
        for (const auto& child : *children) CollectComponents(child, type, out);
}

// A missing member and one that is not a string both give an empty string, so callers need a
// single test.
std::string StringMember(const engine::Json& j, const char* key) {
    const engine::Json* v = engine::JsonMember(j, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// The largest chest room any scene of the build list pairs with the configuration `configId`.
int ChestCountFor(const std::string& configId, std::string& roomId) {
    // Each file read here gets a local context, so its problems are not added to the report on the
    // configuration.
    engine::LoadContext quiet("scenes/scenes");
    engine::Json list;
    if (!engine::Assets::ReadJson("scenes/scenes", list, quiet)) return 0;
    const engine::Json* scenes = engine::JsonMember(list, "scenes");
    if (!scenes || !scenes->is_array()) return 0;
    int most = 0;
    for (const auto& sceneId : *scenes) {
        if (!sceneId.is_string()) continue;
        engine::Json scene;
        engine::LoadContext sceneCtx(sceneId.get<std::string>());
        if (!engine::Assets::ReadJson(sceneId.get<std::string>(), scene, sceneCtx)) continue;
        const engine::Json* objects = engine::JsonMember(scene, "objects");
        if (!objects || !objects->is_array()) continue;
        std::vector<const engine::Json*> managers, uis;
        for (const auto& o : *objects) {
            CollectComponents(o, "GameManager", managers);
            CollectComponents(o, "GameUIManager", uis);
        }
        // A manager that names no data counts as using kConfigId, so scenes relying on the default
        // are matched too.
        bool usesConfig = std::any_of(managers.begin(), managers.end(), [&](const engine::Json* m) {
            std::string data = StringMember(*m, "m_data");
            return (data.empty() ? std::string(GameManager::kConfigId) : data) == configId;
        });
        if (!usesConfig) continue;
        for (const engine::Json* ui : uis) {
            std::string room = StringMember(*ui, "m_chestRoomTemplate");
            engine::Json tmpl;
            engine::LoadContext roomCtx(room);
            if (room.empty() || !engine::Assets::ReadJson(room, tmpl, roomCtx)) continue;
            std::vector<const engine::Json*> rooms;
            if (const engine::Json* root = engine::JsonMember(tmpl, "root"))
                CollectComponents(*root, "UIChestRoom", rooms);
            for (const engine::Json* r : rooms) {
                const engine::Json* chests = engine::JsonMember(*r, "m_chestElements");
                int n = chests && chests->is_array() ? static_cast<int>(chests->size()) : 0;
                // Strictly larger, so on a tie the first room found is the one named: counts of 6,
                // 9 and 9 report the second room.
                if (n > most) {
                    most = n;
                    roomId = room;
                }
            }
        }
    }
    // Stays 0 when no scene pairs a room with the configuration, and the check then passes for any
    // list.
    return most;
}

// The configuration's own fields are checked as for any record; on top, each chest of the room must have
// a coin value of its own.
const bool s_configCheck = [] {
    engine::Assets::RegisterValidator("GameManagerData", [](const std::string& id, engine::LoadContext& ctx) {
        engine::Json j;
        if (!engine::Assets::ReadJson(id, j, ctx)) return;
        const engine::TypeInfo* info = engine::TypeRegistry::Find("GameManagerData");
        if (!info || !info->createRecord) return;
        auto record = info->createRecord();
        // A record whose fields do not read is not compared any further. Reading through the
        // type's reflection means the list checked is the one in the built record, not the raw
        // JSON.
        if (!info->ReadFields(record.get(), j, ctx, {"type"})) return;
        const auto& data = *static_cast<const GameManagerData*>(record.get());
        std::string roomId;
        int chests = ChestCountFor(id, roomId);
        int values = static_cast<int>(data.m_chestRewardCoinValues.size());
        // Eight values for nine chests is an error; spare values are fine.
        if (values < chests) {
            // The scope has to be a named variable that lives until Error is called, so that the
            // message is filed under this field.
            auto s = ctx.Push("m_chestRewardCoinValues");
            ctx.Error(
                engine::Format("{0} chest reward coin values for the {1} chests of {2}: each chest needs "
                               "a value of its own",
                               values, chests, roomId));
        }
    });
    // The returned value only gives the static something to hold; initialising it is what runs the
    // registration.
    return true;
}();

}  // namespace

}  // namespace game

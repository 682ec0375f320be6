/*
 * Builds one tile per weapon the level offers and picks one by a timed roulette. OnEnable copies
 * the offer from the level manager and rebuilds the tiles; the free or the rewarded button then
 * calls PickRandomWeapon, which raises two flags. The next OnUpdate locks the buttons and starts
 * RunUnlock, which steps the highlight, stores the landed weapon and removes the window.
 * m_receivedReward stays up from the pick until the window is enabled again, and blocks both a
 * second pick and closing.
 */
#include "game/ui/UIWeaponSelection.h"

#include <cctype>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/ui/RewardPopups.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/locale/LocalizationSystem.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UIWeaponOption);
ENGINE_REGISTER_COMPONENT(game::UIWeaponSelection);
ENGINE_REGISTER_METHOD(game::UIWeaponSelection, PickRandomWeapon);
ENGINE_REGISTER_METHOD(game::UIWeaponSelection, OnClickedClose);

// UIWeaponOption --------------------------------------------------------------------------------------------

namespace {
// The configuration names weapons in English; the strings table holds them as "weapon_<name>".
std::string WeaponDisplayName(const std::string& name) {
    return kit::LocalizationSystem::GetNameString("weapon_", name);
}
}  // namespace

void UIWeaponOption::Reflect(engine::TypeBuilder<UIWeaponOption>& t) {
    t.Field("m_textName", &UIWeaponOption::m_textName)
        .Field("m_icon", &UIWeaponOption::m_icon)
        .Field("m_highlight", &UIWeaponOption::m_highlight);
}

void UIWeaponOption::Create(const WeaponOption& option) {
    m_option = option;
    const WeaponData& data = GameManager::Data().GetWeaponData(option.type);
    if (auto* text = m_textName.Get()) text->SetText(WeaponDisplayName(data.name));
    // Weapon data without an icon path leaves the template's sprite in place.
    if (auto* icon = m_icon.Get(); icon && !data.icon.empty())
        icon->SetSprite(engine::Assets::Load<engine::Sprite>(data.icon));
    SetHighlighted(false);
}

bool UIWeaponOption::Highlighted() const {
    engine::GameObject* h = m_highlight.Get();
    return h && h->ActiveSelf();
}

void UIWeaponOption::SetHighlighted(bool on) {
    if (engine::GameObject* h = m_highlight.Get()) h->SetActive(on);
}

// UIWeaponSelection -----------------------------------------------------------------------------------------

void UIWeaponSelection::Reflect(engine::TypeBuilder<UIWeaponSelection>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_elementTemplate", &UIWeaponSelection::m_elementTemplate)
        .Field("m_elementsParent", &UIWeaponSelection::m_elementsParent)
        .Field("m_rvUnlockRandom", &UIWeaponSelection::m_rvUnlockRandom)
        .Field("m_btnFreeUnlockRandom", &UIWeaponSelection::m_btnFreeUnlockRandom)
        .Field("m_buttonClose", &UIWeaponSelection::m_buttonClose);
}

// Computes the resting place without playing it. The first tick lights index 0, so 18 ticks over 5
// options end at 17 % 5 = 2, or at 3 if option 2 is the sword. Zero or negative steps count as
// one, and an empty list gives -1. The sword check runs once, so it relies on no two swords being
// neighbours, last and first included. RunUnlock walks the tiles by itself, so a change to this
// rule belongs in both places.
int UIWeaponSelection::LandingIndex(const std::vector<WeaponOption>& options, int steps) {
    int n = static_cast<int>(options.size());
    if (n == 0) return -1;
    int position = (std::max(steps, 1) - 1) % n;
    if (options[static_cast<size_t>(position)].type == WeaponType::Sword) position = (position + 1) % n;
    return position;
}

kit::IRewardedAdButton* UIWeaponSelection::RVButton() const {
    engine::GameObject* go = m_rvUnlockRandom.Get();
    return go ? go->GetComponent<kit::IRewardedAdButton>() : nullptr;
}

void UIWeaponSelection::OnCreate() {
    UIWindow::OnCreate();
    // Only the first callback, for an earned reward, is filled in; a click or a close needs no
    // handling here.
    if (kit::IRewardedAdButton* rv = RVButton()) rv->Create([this] { PickRandomWeapon(); }, {}, {});
    if (auto* b = m_btnFreeUnlockRandom.Get()) b->onClick.AddListener([this] { PickRandomWeapon(); });
    if (auto* b = m_buttonClose.Get()) b->onClick.AddListener([this] { OnClickedClose(); });
}

void UIWeaponSelection::OnEnable() {
    UIWindow::OnEnable();
    m_receivedReward = false;
    m_pendingUnlockRoutine = false;
    LevelManager* level = LevelManager::Instance();
    m_weaponOptions = level ? level->m_weaponOptions : std::vector<WeaponOption>{};
    m_weaponOptionsFree = level && level->m_weaponOptionsFree;
    if (engine::GameObject* rv = m_rvUnlockRandom.Get()) rv->SetActive(!m_weaponOptionsFree);
    if (auto* b = m_btnFreeUnlockRandom.Get()) b->GetGameObject().SetActive(m_weaponOptionsFree);
    // Tiles from the previous opening go first, even if the template turns out to be missing
    // below.
    ClearElements();
    const engine::Template* tmpl = m_elementTemplate.Get().get();
    if (!tmpl) {
        engine::LogError("weapon selection \"{0}\" has no option template", GetGameObject().Name());
        return;
    }
    engine::Transform* parent = m_elementsParent.Get()
                                    ? &m_elementsParent.Get()->GetGameObject().GetTransform()
                                    : &GetGameObject().GetTransform();
    for (const WeaponOption& option : m_weaponOptions) {
        engine::GameObject& go = engine::Instantiate(*tmpl, parent);
        auto* element = go.GetComponent<UIWeaponOption>();
        if (!element) {
            engine::LogError("weapon option template \"{0}\" has no UIWeaponOption", m_elementTemplate.Id());
            // The object already sits under the parent, so without this an unusable tile would
            // stay in the strip.
            engine::Destroy(go);
            continue;
        }
        element->Create(option);
        m_elements.emplace_back(element);
    }
}

void UIWeaponSelection::ClearElements() {
    for (auto& e : m_elements)
        if (UIWeaponOption* element = e.Get()) engine::Destroy(element->GetGameObject());
    m_elements.clear();
}

void UIWeaponSelection::OnUpdate() {
    UIWindow::OnUpdate();
    if (kit::IRewardedAdButton* rv = RVButton()) rv->SetInteractable(!m_receivedReward);
    if (auto* b = m_btnFreeUnlockRandom.Get()) b->SetInteractable(!m_receivedReward);
    // Closing is refused while rolling, so the button is not offered then.
    if (auto* b = m_buttonClose.Get(); b && b->GetGameObject().ActiveSelf() == m_receivedReward)
        b->GetGameObject().SetActive(!m_receivedReward);
    // The routine starts from the window's own update, not inside the button or ad callback.
    // Clearing the flag first keeps it to one start per pick.
    if (m_pendingUnlockRoutine) {
        m_pendingUnlockRoutine = false;
        StartRoutine(RunUnlock());
    }
}

void UIWeaponSelection::PickRandomWeapon() {
    if (m_receivedReward) return;
    m_receivedReward = true;
    m_pendingUnlockRoutine = true;
    if (GameManager* gm = GameManager::Instance()) gm->CompleteTutorialIfActive("weapon_selection");
}

void UIWeaponSelection::OnClickedClose() {
    if (m_receivedReward) return;
    PlayUISound("button_click");
    RemoveElement(*this);
}

void UIWeaponSelection::SetHighlight(int index) {
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (UIWeaponOption* e = m_elements[i].Get()) e->SetHighlighted(static_cast<int>(i) == index);
}

engine::Routine UIWeaponSelection::RunUnlock() {
    // Read once, while position indexes m_elements again after the waits, so the tiles must not be
    // rebuilt while this runs.
    int n = static_cast<int>(m_elements.size());
    if (n == 0) co_return;
    int steps = engine::Random::Range(kMinSteps, kMaxSteps + 1);
    int position = -1;
    m_ticks = 0;
    // The locals captured by reference live in the coroutine's frame, so they outlast the waits.
    auto tick = [&] {
        position = (position + 1) % n;
        SetHighlight(position);
        PlayUISound("weapon_selection_tick");
        ++m_ticks;
    };
    for (int i = 0; i < steps; ++i) {
        tick();
        co_await engine::WaitSeconds{kStepSeconds};
    }
    UIWeaponOption* landed = m_elements[static_cast<size_t>(position)].Get();
    // One more tick moves off the sword: 20 steps over 4 tiles end on tile 3, and if that is the
    // sword, the highlight wraps to tile 0 and m_ticks becomes 21.
    if (landed && landed->Option().type == WeaponType::Sword) {
        tick();
        co_await engine::WaitSeconds{kStepSeconds};
    }
    PlayUISound("weapon_selection_end");
    SetHighlight(-1);
    co_await engine::WaitSeconds{kStepSeconds};
    // Even turns light the tile and odd ones clear it. With nine turns the last, i = 8, lights it,
    // so the result stays lit through the hold; an even kBlinks would end dark.
    for (int i = 0; i < kBlinks; ++i) {
        SetHighlight(i % 2 == 0 ? position : -1);
        co_await engine::WaitSeconds{kStepSeconds};
    }
    co_await engine::WaitSeconds{kHoldSeconds};
    // Looked up again because the tile may have gone during the waits; the equipped weapon then
    // stays as it was and the strip still closes.
    UIWeaponOption* result = m_elements[static_cast<size_t>(position)].Get();
    if (GameManager* gm = GameManager::Instance(); gm && result) {
        gm->SaveData().Data().m_equippedWeaponType = result->Option().type;
        gm->SaveData().Save();
    }
    RemoveElement(*this);
}

}  // namespace game

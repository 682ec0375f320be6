/*
 * Runs the skin shop window: OnCreate builds an element per usable table row, and Refresh then
 * redraws the screen from the skin system and the save on each update. Click handlers therefore
 * just change state and leave the drawing to the next Refresh. In a HorizontalScroll tab the
 * centred skin is the selected one and shared buttons act on it; in a GridClick tab a click on an
 * element buys or equips it. A random unlock passes from StartUnlockRandom, which charges, through
 * the animated RunUnlockRoutine to FinishUnlockRandom, with m_unlockRoutineRunning blocking
 * purchases in between.
 */
#include "kit/skins/UISkinUnlock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "kit/audio/BaseAudioManager2D.h"
#include "kit/audio/BaseSoundNames.h"
#include "kit/skins/SkinPreview.h"
#include "kit/skins/SkinSystem.h"
#include "kit/skins/SkinUi.h"
#include "kit/ui/UIManager.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UISkinUnlock);
ENGINE_REGISTER_ENUM(kit::UISkinUnlock::CategoryType, {{"HorizontalScroll", 0}, {"GridClick", 1}});

namespace {
void SetActive(const engine::Ref<engine::GameObject>& o, bool active) {
    if (auto* g = o.Get()) g->SetActive(active);
}
// For references to components: switches the whole game object that carries the component.
// References to game objects take the overload above.
template <class T>
void SetActive(const engine::Ref<T>& c, bool active) {
    if (auto* g = c.Get()) g->GetGameObject().SetActive(active);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}
// Visibility and interactability are separate, so a button can stay on screen but greyed out, as
// when the player lacks the coins.
void SetButton(const engine::Ref<engine::Button>& b, bool visible, bool interactable) {
    if (auto* button = b.Get()) {
        button->GetGameObject().SetActive(visible);
        button->SetInteractable(interactable);
    }
}
void PlaySound(const char* name) {
    if (auto* audio = BaseAudioManager2D::InstanceBase()) audio->PlaySound(name);
}
// The tab's own image takes one colour and its label the other.
void ColourTab(engine::Button* button, const engine::Color& imageColour, const engine::Color& labelColour) {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::UiImage>()) image->SetColor(imageColour);
    if (auto* label = button->GetGameObject().GetComponentInChildren<engine::Text>(true))
        label->SetColor(labelColour);
}
}  // namespace

void UISkinUnlock::Category::Reflect(engine::TypeBuilder<Category>& t) {
    t.Field("type", &Category::type)
        .Field("button", &Category::button)
        .Field("elementTemplate", &Category::elementTemplate)
        .Field("elementsParent", &Category::elementsParent)
        .Field("scrollViewObj", &Category::scrollViewObj)
        .Field("customScrollView", &Category::customScrollView)
        .Field("imageEquippedSkin", &Category::imageEquippedSkin)
        .Field("numSubCategories", &Category::numSubCategories)
        .Field("unlockRandomEnabled", &Category::unlockRandomEnabled)
        .Field("rvUnlockRandomEnabled", &Category::rvUnlockRandomEnabled)
        .Field("rvGetCoinsEnabled", &Category::rvGetCoinsEnabled);
}

void UISkinUnlock::SubCategory::Reflect(engine::TypeBuilder<SubCategory>& t) {
    t.Field("button", &SubCategory::button)
        .Field("unlockRandomCostToAdd", &SubCategory::unlockRandomCostToAdd)
        .Field("unlockRandomEnabled", &SubCategory::unlockRandomEnabled)
        .Field("rvUnlockRandomEnabled", &SubCategory::rvUnlockRandomEnabled)
        .Field("rvGetCoinsEnabled", &SubCategory::rvGetCoinsEnabled);
}

// The field holds the haptic kind as a plain integer, which lets content override this default
// through Reflect.
UISkinUnlock::UISkinUnlock()
    : m_vibrationRandomUnlockTick(static_cast<int32_t>(engine::HapticKind::LightImpact)) {}

void UISkinUnlock::Reflect(engine::TypeBuilder<UISkinUnlock>& t) {
    t.Base<UIWindow>()
        .Field("m_categories", &UISkinUnlock::m_categories)
        .Field("m_subCategories", &UISkinUnlock::m_subCategories)
        .Field("m_buttonClose", &UISkinUnlock::m_buttonClose)
        .Field("m_textCurrentCoins", &UISkinUnlock::m_textCurrentCoins)
        .Field("m_textNumSkinsUnlocked", &UISkinUnlock::m_textNumSkinsUnlocked)
        .Field("m_imageEquippedSkin", &UISkinUnlock::m_imageEquippedSkin)
        .Field("m_formatStringNumSkinsUnlocked", &UISkinUnlock::m_formatStringNumSkinsUnlocked)
        .Field("m_animParamCannotBuySkin", &UISkinUnlock::m_animParamCannotBuySkin)
        .Field("m_animParamPopup", &UISkinUnlock::m_animParamPopup)
        .Field("m_popupAnimDelay", &UISkinUnlock::m_popupAnimDelay)
        .Field("m_startCategoryIndex", &UISkinUnlock::m_startCategoryIndex)
        .Field("m_startSubCategoryIndex", &UISkinUnlock::m_startSubCategoryIndex)
        .Field("m_categorySelectedColor", &UISkinUnlock::m_categorySelectedColor)
        .Field("m_subCategorySelectedColor", &UISkinUnlock::m_subCategorySelectedColor)
        .Field("m_categoryUnSelectedColor", &UISkinUnlock::m_categoryUnSelectedColor)
        .Field("m_subCategoryUnSelectedColor", &UISkinUnlock::m_subCategoryUnSelectedColor)
        .Field("m_disableWhenTablet", &UISkinUnlock::m_disableWhenTablet)
        .Field("m_tabletAspectThreshold", &UISkinUnlock::m_tabletAspectThreshold)
        .Field("m_vibrationRandomUnlockTick", &UISkinUnlock::m_vibrationRandomUnlockTick)
        .Field("m_buttonBuyWithCoins", &UISkinUnlock::m_buttonBuyWithCoins)
        .Field("m_buttonRV", &UISkinUnlock::m_buttonRV)
        .Field("m_buttonEquip", &UISkinUnlock::m_buttonEquip)
        .Field("m_buttonScrollLeft", &UISkinUnlock::m_buttonScrollLeft)
        .Field("m_buttonScrollRight", &UISkinUnlock::m_buttonScrollRight)
        .Field("m_textCostCoins", &UISkinUnlock::m_textCostCoins)
        .Field("m_textRequiredLevel", &UISkinUnlock::m_textRequiredLevel)
        .Field("m_textSkinName", &UISkinUnlock::m_textSkinName)
        .Field("m_buttonUnlockRandom", &UISkinUnlock::m_buttonUnlockRandom)
        .Field("m_buttonRVUnlockRandom", &UISkinUnlock::m_buttonRVUnlockRandom)
        .Field("m_buttonRVGetCoins", &UISkinUnlock::m_buttonRVGetCoins)
        .Field("m_textUnlockRandomCost", &UISkinUnlock::m_textUnlockRandomCost)
        .Field("m_textRVGetCoinsAmount", &UISkinUnlock::m_textRVGetCoinsAmount)
        .Field("m_equippedLabel", &UISkinUnlock::m_equippedLabel)
        .Field("m_highlight", &UISkinUnlock::m_highlight)
        .Field("m_unlockRandomCostCurve", &UISkinUnlock::m_unlockRandomCostCurve)
        .Field("m_adRewardGetCoinsFixedAmount", &UISkinUnlock::m_adRewardGetCoinsFixedAmount)
        .Field("m_numAnimSteps", &UISkinUnlock::m_numAnimSteps)
        .Field("m_animStepDelay", &UISkinUnlock::m_animStepDelay)
        .Field("m_animEndDelay", &UISkinUnlock::m_animEndDelay);
}

// Looked up on each use instead of being cached, so a system that appears or goes away later is
// noticed; callers must handle null.
SkinSystem* UISkinUnlock::System() const {
    return SkinSystem::Instance();
}

// Wires the buttons first and builds the elements after. m_created is set at the very end, so
// Refresh does nothing if the setup stops early for lack of a skin system.
void UISkinUnlock::OnCreate() {
    UIWindow::OnCreate();
    m_categoryIndex = m_startCategoryIndex;
    m_subCategoryIndex = m_startSubCategoryIndex;
    engine::Ref<UISkinUnlock> self(this);
    // Adds a click listener that reaches the window through a Ref, and records button and id so
    // that OnDestroy can remove it. A button that content left out is skipped.
    auto hook = [&](const engine::Ref<engine::Button>& b, std::function<void(UISkinUnlock&)> action) {
        engine::Button* button = b.Get();
        if (!button) return;
        uint64_t id = button->onClick.AddListener([self, action] {
            if (UISkinUnlock* s = self.Get()) action(*s);
        });
        m_listeners.emplace_back(b, id);
    };
    hook(m_buttonClose, [](UISkinUnlock& s) { s.OnClickedClose(); });
    hook(m_buttonBuyWithCoins, [](UISkinUnlock& s) { s.OnClickedBuyWithCoins(); });
    hook(m_buttonEquip, [](UISkinUnlock& s) { s.OnClickedEquip(); });
    hook(m_buttonScrollLeft, [](UISkinUnlock& s) { s.Scroll(-1); });
    hook(m_buttonScrollRight, [](UISkinUnlock& s) { s.Scroll(1); });
    hook(m_buttonUnlockRandom, [](UISkinUnlock& s) { s.OnClickedUnlockRandom(); });
    // Wraps a member function as a callback for the rewarded buttons, with the same lookup through
    // a Ref.
    auto call = [self](void (UISkinUnlock::*fn)()) {
        return [self, fn] {
            if (UISkinUnlock* s = self.Get()) (s->*fn)();
        };
    };
    // The assignment inside the condition is intended: the interface stays null when content has
    // no such button, and Refresh tests it before use.
    if ((m_buttonRVInterface = m_buttonRV ? FindRewardedButton(m_buttonRV.Get()) : nullptr))
        m_buttonRVInterface->Create(call(&UISkinUnlock::OnRVReward), call(&UISkinUnlock::OnRVClicked), {});
    if ((m_buttonRVGetCoinsInterface =
             m_buttonRVGetCoins ? FindRewardedButton(m_buttonRVGetCoins.Get()) : nullptr))
        m_buttonRVGetCoinsInterface->Create(call(&UISkinUnlock::OnRVGetCoinsReward), {}, {});
    if ((m_buttonRVUnlockRandomInterface =
             m_buttonRVUnlockRandom ? FindRewardedButton(m_buttonRVUnlockRandom.Get()) : nullptr))
        m_buttonRVUnlockRandomInterface->Create(call(&UISkinUnlock::OnRVUnlockRandomReward), {}, {});

    // One list per tab that maps a scroll position to a row index. Refresh uses it to turn the
    // centred position into a skin, and MoveHighlight uses it the other way round.
    m_scrollSkins.assign(m_categories.size(), {});
    for (size_t i = 0; i < m_categories.size(); ++i) {
        // The views are initialised here, before the loop further down adds elements to them.
        if (auto* view = m_categories[i].customScrollView.Get()) view->Init();
        int index = static_cast<int>(i);
        hook(m_categories[i].button, [index](UISkinUnlock& s) { s.OnClickedCategory(index); });
    }
    for (size_t j = 0; j < m_subCategories.size(); ++j) {
        int index = static_cast<int>(j);
        hook(m_subCategories[j].button, [index](UISkinUnlock& s) { s.OnClickedSubCategory(index); });
    }

    SkinSystem* system = System();
    // The buttons are hooked by now, but m_created stays false, so nothing is drawn.
    if (!system) {
        engine::LogError("UISkinUnlock: no skin system; the shop stays empty");
        return;
    }
    const SkinTable& table = system->Table();
    // Indexed by table row. Rows skipped below keep an empty reference, so an index still matches
    // its row.
    m_elements.assign(static_cast<size_t>(table.Count()), {});
    for (int i = 0; i < table.Count(); ++i) {
        const SkinData& row = table.m_dataArray[static_cast<size_t>(i)];
        // A row's category is also the index of its tab. With two tabs, categories 0 and 1 are
        // accepted and 2 is logged and skipped.
        if (row.m_category < 0 || row.m_category >= static_cast<int>(m_categories.size())) {
            engine::LogError("UISkinUnlock: skin {0} is in category {1}, which has no tab", i,
                             row.m_category);
            continue;
        }
        Category& cat = m_categories[static_cast<size_t>(row.m_category)];
        engine::GameObject* obj = nullptr;
        if (auto* view = cat.customScrollView.Get()) {
            obj = view->AddElement();
            // Appended right after AddElement succeeds, so list order equals scroll order. The row
            // stays listed even if its object turns out to have no UISkinElement, because that
            // object still takes up a position.
            if (obj) m_scrollSkins[static_cast<size_t>(row.m_category)].push_back(i);
        } else if (auto tmpl = cat.elementTemplate.Get()) {
            engine::GameObject* parent = cat.elementsParent.Get();
            // Without an assigned parent the element goes directly under the window.
            obj = &engine::Instantiate(*tmpl, parent ? &parent->GetTransform() : &GetTransform());
        }
        UISkinElement* element = obj ? obj->GetComponentInChildren<UISkinElement>(true) : nullptr;
        if (!element) {
            engine::LogError("UISkinUnlock: no element for skin {0}", i);
            continue;
        }
        element->Create(i, row, [self](UISkinElement& e) {
            if (UISkinUnlock* s = self.Get()) s->OnClickedElement(e);
        });
        element->SetUnlocked(system->HasUnlockedSkin(i));
        element->SetEquipped(system->GetEquippedSkin(m_categoryIndex) == i);
        element->GetGameObject().SetActive(InCurrentView(i));
        m_elements[static_cast<size_t>(i)].Reset(element);
    }
    // The ratio is width over height, so a larger value means a squarer portrait screen: 1536 by
    // 2048 gives 0.75, 1080 by 1920 gives 0.5625. Screens above the threshold hide the listed
    // objects. The height check avoids a division by zero.
    engine::IVec2 screen = engine::Input::ScreenSize();
    if (screen.y > 0 && static_cast<float>(screen.x) / static_cast<float>(screen.y) > m_tabletAspectThreshold)
        for (auto& o : m_disableWhenTablet) SetActive(o, false);
    m_created = true;
}

void UISkinUnlock::OnDestroy() {
    // Settles a random unlock that is still running, so its price is not lost. If OnDisable has
    // already done so, the flag is false and no second skin is unlocked.
    if (m_unlockRoutineRunning) FinishUnlockRandom(GetRandomIndex(m_randomCandidates, m_randomLastShown));
    for (auto& [button, id] : m_listeners)
        if (auto* b = button.Get()) b->onClick.RemoveListener(id);
    m_listeners.clear();
}

void UISkinUnlock::Enable() {
    m_rvPendingSkinReward = -1;
    if (SkinSystem* system = System()) system->m_isSkinUIActive = true;
    SetActive(m_highlight, false);
    // No valid index equals -1, so the Refresh below sees a changed view and plays the popup
    // animations on opening.
    m_lastCategoryIndex = m_lastSubCategoryIndex = -1;
    Refresh();
}

void UISkinUnlock::OnEnable() {
    UIWindow::OnEnable();
}

void UISkinUnlock::OnDisable() {
    // Routines stop with the window: an unlock already paid for is finished now rather than lost.
    if (m_unlockRoutineRunning) FinishUnlockRandom(GetRandomIndex(m_randomCandidates, m_randomLastShown));
    UIWindow::OnDisable();
    if (SkinSystem* system = System()) system->m_isSkinUIActive = false;
}

void UISkinUnlock::OnUpdate() {
    UIWindow::OnUpdate();
    Refresh();
}

// Both the category and the sub-category must match; an unknown row or a missing system gives
// false.
bool UISkinUnlock::InCurrentView(int skinIndex) const {
    const SkinData* d = System() ? System()->GetSkinData(skinIndex) : nullptr;
    return d && d->m_category == m_categoryIndex && d->m_subCategory == m_subCategoryIndex;
}

// Null for an index outside the table and for rows that got no element, so callers test the
// result.
UISkinElement* UISkinUnlock::Element(int skinIndex) const {
    if (skinIndex < 0 || skinIndex >= static_cast<int>(m_elements.size())) return nullptr;
    return m_elements[static_cast<size_t>(skinIndex)].Get();
}

int UISkinUnlock::SelectedSkin() const {
    SkinSystem* system = System();
    return system ? system->m_selectedSkinIndex : -1;
}

const UISkinUnlock::SubCategory* UISkinUnlock::GetSubCategory(int index) const {
    if (index < 0 || index >= static_cast<int>(m_subCategories.size())) return nullptr;
    return &m_subCategories[static_cast<size_t>(index)];
}

// An invalid tab index falls back to HorizontalScroll, which makes OnClickedElement ignore clicks.
UISkinUnlock::CategoryType UISkinUnlock::GetCategoryType() const {
    if (m_categoryIndex < 0 || m_categoryIndex >= static_cast<int>(m_categories.size()))
        return CategoryType::HorizontalScroll;
    return m_categories[static_cast<size_t>(m_categoryIndex)].type;
}

std::vector<int> UISkinUnlock::GetSkinsForRandomUnlock() const {
    std::vector<int> out;
    SkinSystem* system = System();
    if (!system || !system->SaveData()) return out;
    int completed = system->SaveData()->GetNumLevelsCompleted();
    for (int i : system->GetLockedSkinIndices(m_categoryIndex, m_subCategoryIndex)) {
        const SkinData& d = *system->GetSkinData(i);
        // Video skins are kept out of the draw, and so are skins whose level is not reached: with
        // a requirement of 10, 9 completed levels exclude the skin and 10 include it.
        if (d.HasFlag(SkinFlags::WatchRV) || d.m_requiredCompletedLevelCount > completed) continue;
        out.push_back(i);
    }
    return out;
}

bool UISkinUnlock::HasSkinsToUnlockRandom() const {
    return !GetSkinsForRandomUnlock().empty();
}

bool UISkinUnlock::IsAbleToUnlockRandomIgnoreCost() const {
    return !m_unlockRoutineRunning && HasSkinsToUnlockRandom();
}

// The candidates come from the tab on screen while the price follows the arguments, so callers
// pass the current indices.
bool UISkinUnlock::IsAbleToUnlockRandom(int categoryIndex, int subCategoryIndex) const {
    SkinSystem* system = System();
    if (!IsAbleToUnlockRandomIgnoreCost() || !system || !system->SaveData()) return false;
    return system->SaveData()->GetCoins() >= GetCurrentUnlockRandomCost(categoryIndex, subCategoryIndex);
}

int UISkinUnlock::GetCurrentUnlockRandomCost(int categoryIndex, int subCategoryIndex) const {
    SkinSystem* system = System();
    if (!system) return 0;
    auto unlocked =
        static_cast<float>(system->GetUnlockedSkinIndices(categoryIndex, subCategoryIndex).size());
    auto total = static_cast<float>(system->GetTotalSkinIndices(categoryIndex, subCategoryIndex).size());
    const SubCategory* sub = m_subCategories.empty() ? nullptr : GetSubCategory(subCategoryIndex);
    int extra = sub ? sub->unlockRandomCostToAdd : 0;
    // The price follows the share already unlocked. With 3 of 9 skins unlocked the curve is read
    // at 3 / 10 = 0.3; if it gives 250 and the sub-category adds 100, the price is 350. The + 1
    // prevents a division by zero in an empty view and keeps the input below 1 even when
    // everything is unlocked.
    return extra + static_cast<int>(std::nearbyint(m_unlockRandomCostCurve.Evaluate(unlocked / (total + 1))));
}

std::vector<UISkinElement*> UISkinUnlock::GetElementsInCurrentView() const {
    std::vector<UISkinElement*> out;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (UISkinElement* e = m_elements[i].Get(); e && InCurrentView(static_cast<int>(i))) out.push_back(e);
    return out;
}

// The order matters: the selection is settled from the scroll view before the markers and buttons
// are drawn from it, and the view change is detected last. Before OnCreate has finished, or
// without a save, the method does nothing.
void UISkinUnlock::Refresh() {
    SkinSystem* system = System();
    if (!system || !system->SaveData() || !m_created) return;
    ISkinSaveData& save = *system->SaveData();
    const int count = static_cast<int>(m_elements.size());
    // Elements of other tabs stay alive but inactive, so switching tabs costs no instantiation.
    for (int i = 0; i < count; ++i)
        if (UISkinElement* e = Element(i)) e->GetGameObject().SetActive(InCurrentView(i));

    for (size_t i = 0; i < m_categories.size(); ++i) {
        Category& cat = m_categories[i];
        bool current = static_cast<int>(i) == m_categoryIndex;
        SetActive(cat.scrollViewObj, current);
        if (auto* img = cat.imageEquippedSkin.Get()) {
            int equipped = system->GetEquippedSkin(static_cast<int>(i));
            // With nothing equipped the index is -1, the row is null and the image keeps its
            // former texture. Preview caches its pictures, which makes asking on each update
            // cheap.
            if (const SkinData* d = system->GetSkinData(equipped))
                img->m_texture = SkinPreviewStudio::Get().Preview(equipped, *d);
        }
        // The two colours swap places between image and label, so the label contrasts with the tab
        // in both states.
        ColourTab(cat.button.Get(), current ? m_categorySelectedColor : m_categoryUnSelectedColor,
                  current ? m_categoryUnSelectedColor : m_categorySelectedColor);
    }
    int numSub = m_categoryIndex >= 0 && m_categoryIndex < static_cast<int>(m_categories.size())
                     ? m_categories[static_cast<size_t>(m_categoryIndex)].numSubCategories
                     : 0;
    for (size_t j = 0; j < m_subCategories.size(); ++j) {
        engine::Button* b = m_subCategories[j].button.Get();
        if (!b) continue;
        // The first numSub buttons are shown: with 2 sub-categories, buttons 0 and 1 are visible
        // and the rest are hidden.
        b->GetGameObject().SetActive(static_cast<int>(j) < numSub);
        bool current = static_cast<int>(j) == m_subCategoryIndex;
        ColourTab(b, current ? m_subCategorySelectedColor : m_subCategoryUnSelectedColor,
                  current ? m_subCategoryUnSelectedColor : m_subCategorySelectedColor);
    }

    UIScrollView* view = nullptr;
    if (m_categoryIndex >= 0 && m_categoryIndex < static_cast<int>(m_categories.size()))
        view = m_categories[static_cast<size_t>(m_categoryIndex)].customScrollView.Get();
    const bool scrollType = GetCategoryType() == CategoryType::HorizontalScroll;
    if (scrollType && view) {
        const auto& skins = m_scrollSkins[static_cast<size_t>(m_categoryIndex)];
        // Cleared for the whole tab first, so that at most one of its elements is left enlarged.
        for (int i : skins)
            if (UISkinElement* e = Element(i)) e->Selected = false;
        int h = view->ElementIndexHorizontalCenter();
        // Outside this range, as in an empty tab, the earlier selection stays. Otherwise the
        // centred position overwrites it on each Refresh, so in a scroll tab a selection set
        // elsewhere does not last.
        if (h >= 0 && h < static_cast<int>(skins.size())) {
            system->m_selectedSkinIndex = skins[static_cast<size_t>(h)];
            if (UISkinElement* e = Element(system->m_selectedSkinIndex)) e->Selected = true;
        }
    }

    const int selected = system->m_selectedSkinIndex;
    const int completed = save.GetNumLevelsCompleted();
    for (int i = 0; i < count; ++i) {
        UISkinElement* e = Element(i);
        if (!e) continue;
        // Dereferenced without a check: the table must keep at least as many rows as it had when
        // OnCreate sized m_elements.
        const SkinData& d = *system->GetSkinData(i);
        bool unlocked = system->HasUnlockedSkin(i);
        e->SetUnlocked(unlocked);
        e->SetEquipped(system->GetEquippedSkin(m_categoryIndex) == i);
        // The marker disappears as soon as the level is reached: for a requirement of 10 it shows
        // at 9 completed levels and not at 10.
        e->SetShowLevelRequired(!unlocked && completed < d.m_requiredCompletedLevelCount);
        e->SetRVActive(!unlocked && d.HasFlag(SkinFlags::WatchRV));
    }
    if (auto* img = m_imageEquippedSkin.Get()) {
        int equipped = system->GetEquippedSkin(m_categoryIndex);
        if (const SkinData* d = system->GetSkinData(equipped))
            img->m_texture = SkinPreviewStudio::Get().Preview(equipped, *d);
    }

    const bool running = m_unlockRoutineRunning;
    const bool hasRandom = HasSkinsToUnlockRandom();
    const Category* cat = m_categoryIndex >= 0 && m_categoryIndex < static_cast<int>(m_categories.size())
                              ? &m_categories[static_cast<size_t>(m_categoryIndex)]
                              : nullptr;
    const SubCategory* sub = GetSubCategory(m_subCategoryIndex);
    // Shown while there is something to draw, but clickable only if the price is covered and no
    // unlock is running.
    SetButton(m_buttonUnlockRandom, hasRandom, IsAbleToUnlockRandom(m_categoryIndex, m_subCategoryIndex));
    SetText(m_textUnlockRandomCost,
            engine::Format("{0:n0}", GetCurrentUnlockRandomCost(m_categoryIndex, m_subCategoryIndex)));
    if (auto* o = m_buttonRVUnlockRandom.Get()) {
        // Tab and sub-category must both allow the button. An index without a sub-category entry
        // adds no restriction.
        o->SetActive(cat && cat->rvUnlockRandomEnabled && (!sub || sub->rvUnlockRandomEnabled));
        if (m_buttonRVUnlockRandomInterface)
            m_buttonRVUnlockRandomInterface->SetInteractable(!running && hasRandom);
    }
    if (auto* o = m_buttonRVGetCoins.Get()) {
        // Also requires a skin left for the random draw, so the coin offer goes away once this
        // view has no candidates.
        o->SetActive(cat && cat->rvGetCoinsEnabled && (!sub || sub->rvGetCoinsEnabled) && hasRandom);
        if (m_buttonRVGetCoinsInterface) m_buttonRVGetCoinsInterface->SetInteractable(!running);
    }
    SetText(m_textRVGetCoinsAmount, engine::Format("+{0:n0}", m_adRewardGetCoinsFixedAmount));

    const SkinData* sel = system->GetSkinData(selected);
    // False for a missing row too, which is why the branch below tests sel as well.
    const bool locked = sel && !system->HasUnlockedSkin(selected);
    if (scrollType && sel) {
        const bool equipped = system->GetEquippedSkin(sel->m_category) == selected;
        // Stays visible but greyed out when the coins do not suffice, so the player still sees
        // that the skin can be bought.
        SetButton(m_buttonBuyWithCoins, locked && sel->HasFlag(SkinFlags::BuyWithCoins),
                  !running && system->CanBuySkinWithCoins(selected));
        if (auto* o = m_buttonRV.Get()) {
            o->SetActive(locked && sel->HasFlag(SkinFlags::WatchRV));
            if (m_buttonRVInterface) m_buttonRVInterface->SetInteractable(!running);
        }
        // Appears once the skin is unlocked and is greyed out while that skin is already equipped.
        SetButton(m_buttonEquip, !locked, !equipped && !running);
        SetActive(m_equippedLabel, !locked && equipped);
        SetActive(m_textCostCoins, locked && sel->m_costCoins > 0);
        SetActive(m_textRequiredLevel, locked && sel->m_requiredCompletedLevelCount > 0);
        SetText(m_textCostCoins, engine::Format("{0}", sel->m_costCoins));
        SetText(m_textRequiredLevel,
                "LVL " + std::to_string(sel->m_requiredCompletedLevelCount + system->m_requiredLevelOffset));
        SetActive(m_textSkinName, true);
        int h = view ? view->ElementIndexHorizontalCenter() : 0;
        int n = view ? view->NumElements() : 0;
        // The arrows vanish at the ends: with 5 elements, position 0 hides the left one and
        // position 4 the right one. Without a scroll view neither is shown.
        SetButton(m_buttonScrollLeft, view && h > 0, true);
        SetButton(m_buttonScrollRight, view && h < n - 1, true);
    } else {
        SetButton(m_buttonBuyWithCoins, false, false);
        SetActive(m_buttonRV, false);
        SetButton(m_buttonEquip, false, false);
        SetActive(m_equippedLabel, false);
        SetActive(m_textCostCoins, false);
        SetActive(m_textRequiredLevel, false);
        SetActive(m_textSkinName, sel != nullptr);
        SetButton(m_buttonScrollLeft, false, false);
        SetButton(m_buttonScrollRight, false, false);
    }
    SetText(m_textSkinName, sel ? sel->DisplayName() : std::string());
    SetText(m_textCurrentCoins, engine::Format("{0}", save.GetCoins()));
    SetText(m_textNumSkinsUnlocked,
            engine::Format(m_formatStringNumSkinsUnlocked,
                           static_cast<int>(system->GetUnlockedSkinIndices().size()), system->Count()));

    // True for the first Refresh after a tab change or after Enable. The elements are handed over
    // as Refs, because the routine outlasts this call and looks each one up when its turn comes.
    if (m_categoryIndex != m_lastCategoryIndex || m_subCategoryIndex != m_lastSubCategoryIndex) {
        std::vector<engine::Ref<UISkinElement>> elements;
        for (UISkinElement* e : GetElementsInCurrentView()) elements.emplace_back(e);
        if (GetGameObject().ActiveInHierarchy())
            StartRoutine(RunSkinPopupAnimations(std::move(elements), m_popupAnimDelay));
    }
    // Recorded even if the window was inactive and no routine started, so the popups are not made
    // up for later.
    m_lastCategoryIndex = m_categoryIndex;
    m_lastSubCategoryIndex = m_subCategoryIndex;
}

// The list is taken by value because the routine goes on after its caller has returned. There is
// one pause per element: with 12 elements and a delay of 0.05 the last one pops 0.55 seconds after
// the first.
engine::Routine UISkinUnlock::RunSkinPopupAnimations(std::vector<engine::Ref<UISkinElement>> elements,
                                                     float delay) {
    for (auto& ref : elements) {
        if (UISkinElement* e = ref.Get())
            if (auto* animator = e->GetGameObject().GetComponentInChildren<engine::Animator>(true))
                animator->SetTrigger(m_animParamPopup);
        co_await engine::WaitRealSeconds{delay};
    }
}

void UISkinUnlock::OnClickedCategory(int index) {
    if (index < 0 || index >= static_cast<int>(m_categories.size())) return;
    m_categoryIndex = index;
    int numSub = m_categories[static_cast<size_t>(index)].numSubCategories;
    // Keeps the sub-category valid for the new tab: index 2 becomes 1 in a tab with two
    // sub-categories and 0 in a tab with none.
    m_subCategoryIndex = std::clamp(m_subCategoryIndex, 0, std::max(numSub - 1, 0));
}

// The index is taken as it comes; the listeners hooked in OnCreate pass positions in
// m_subCategories.
void UISkinUnlock::OnClickedSubCategory(int index) {
    m_subCategoryIndex = index;
}

void UISkinUnlock::OnClickedBuyWithCoins() {
    BuySkin(SelectedSkin());
}

// Returns whether a purchase took place, not whether the skin ended up equipped: a skin already
// owned gives false and is equipped all the same.
bool UISkinUnlock::BuySkin(int skinIndex) {
    SkinSystem* system = System();
    // No purchase while a random unlock spends the balance.
    if (!system || m_unlockRoutineRunning) return false;
    bool bought = system->BuySkin(skinIndex, "skin_selection_buy");
    // Called without looking at the result, because EquipSkin refuses a locked skin; after a
    // failed purchase the equipped skin stays as it was.
    system->EquipSkin(skinIndex);
    return bought;
}

void UISkinUnlock::OnClickedEquip() {
    if (SkinSystem* system = System()) system->EquipSkin(SelectedSkin());
}

// With a UI manager the window is closed through it; otherwise the object is simply switched off.
void UISkinUnlock::OnClickedClose() {
    if (UIManager* manager = UIManager::InstanceBase())
        manager->DeactivateUIElement(this);
    else
        GetGameObject().SetActive(false);
}

void UISkinUnlock::Scroll(int delta) {
    if (m_categoryIndex < 0 || m_categoryIndex >= static_cast<int>(m_categories.size())) return;
    UIScrollView* view = m_categories[static_cast<size_t>(m_categoryIndex)].customScrollView.Get();
    // An empty view must leave here: the upper bound of the clamp below would be -1, under its
    // lower bound, which std::clamp does not allow.
    if (!view || view->NumElements() == 0) return;
    // At the ends the target stays put: position 4 of 5 plus 1 is still 4.
    int h = std::clamp(view->ElementIndexHorizontalCenter() + delta, 0, view->NumElements() - 1);
    view->SetTargetPositionByIndex(h, view->ElementIndexVerticalCenter(), true);
}

void UISkinUnlock::OnClickedElement(UISkinElement& element) {
    SkinSystem* system = System();
    if (!system || GetCategoryType() != CategoryType::GridClick || m_unlockRoutineRunning) return;
    int skin = element.SkinIndex;
    // Set before the purchase and equip steps, because OnClickedEquip works on the selected skin.
    system->m_selectedSkinIndex = skin;
    const SkinData* d = system->GetSkinData(skin);
    // A purchase is attempted just for a locked skin sold for coins. If it fails, the element
    // plays its refusal animation.
    if (d && d->HasFlag(SkinFlags::BuyWithCoins) && !system->HasUnlockedSkin(skin) && !BuySkin(skin))
        if (auto* animator = element.GetGameObject().GetComponentInChildren<engine::Animator>(true))
            animator->SetTrigger(m_animParamCannotBuySkin);
    // A successful purchase has already equipped the skin, so this serves skins owned before the
    // click. For one that is still locked EquipSkin refuses.
    if (system->GetEquippedSkin(m_categoryIndex) != skin) OnClickedEquip();
}

void UISkinUnlock::OnRVClicked() {
    // Remembers which skin the video is for, since scrolling moves the selection and the reward
    // arrives in a separate callback.
    m_rvPendingSkinReward = SelectedSkin();
}

void UISkinUnlock::OnRVReward() {
    if (m_rvPendingSkinReward == -1) {
        engine::LogError("m_rvPendingSkinReward == -1");
        return;
    }
    if (SkinSystem* system = System()) {
        system->UnlockSkin(m_rvPendingSkinReward, "rv_skin_unlock_selected");
        system->EquipSkin(m_rvPendingSkinReward);
    }
    // The click is used up: another reward without a new click finds -1, is logged and unlocks
    // nothing.
    m_rvPendingSkinReward = -1;
}

void UISkinUnlock::OnRVGetCoinsReward() {
    SkinSystem* system = System();
    if (!system || !system->SaveData()) return;
    system->SaveData()->AddCoins(m_adRewardGetCoinsFixedAmount);
    system->SaveData()->Save();
}

// The video is the payment, so a cost of 0 skips both the balance check and the charge.
void UISkinUnlock::OnRVUnlockRandomReward() {
    StartUnlockRandom(0);
}

void UISkinUnlock::OnClickedUnlockRandom() {
    if (IsAbleToUnlockRandom(m_categoryIndex, m_subCategoryIndex))
        StartUnlockRandom(GetCurrentUnlockRandomCost(m_categoryIndex, m_subCategoryIndex));
}

// Draws an entry other than indexToIgnore where possible: {3, 5, 8} ignoring 5 yields 3 or 8. A
// single candidate is returned even if it is the ignored one, and an empty list gives -1. Passing
// -1 as the ignored index excludes nothing.
int UISkinUnlock::GetRandomIndex(const std::vector<int>& indices, int indexToIgnore) {
    if (indices.empty()) return -1;
    if (indices.size() == 1) return indices.front();
    std::vector<int> pool = indices;
    if (auto it = std::find(pool.begin(), pool.end(), indexToIgnore); it != pool.end()) pool.erase(it);
    return engine::Random::Pick(pool);
}

// Returns true once the unlock is under way or already finished. The candidates are collected
// before the charge, so no coins are taken when there is nothing to unlock.
bool UISkinUnlock::StartUnlockRandom(int cost) {
    SkinSystem* system = System();
    if (!system || !system->SaveData() || m_unlockRoutineRunning) return false;
    std::vector<int> candidates = GetSkinsForRandomUnlock();
    if (candidates.empty()) return false;
    if (cost > 0) {
        if (system->SaveData()->GetCoins() < cost) return false;
        // Paid now, before the animation, so nothing else can spend the same coins meanwhile.
        system->SaveData()->AddCoins(-cost);
        system->SaveData()->Save();
    }
    m_unlockRoutineRunning = true;
    // A second copy besides the routine's own: if the window is disabled or destroyed midway, this
    // one is used to finish the unlock.
    m_randomCandidates = candidates;
    m_randomLastShown = -1;
    // An inactive window gets no animation; the skin is drawn and unlocked at once.
    if (GetGameObject().ActiveInHierarchy())
        StartRoutine(RunUnlockRoutine(std::move(candidates)));
    else
        FinishUnlockRandom(GetRandomIndex(m_randomCandidates, -1));
    return true;
}

void UISkinUnlock::MoveHighlight(int skinIndex) {
    engine::GameObject* highlight = m_highlight.Get();
    UISkinElement* element = Element(skinIndex);
    if (!highlight || !element) return;
    // Makes the highlight a child of the element, so it moves along as the view scrolls; the zero
    // local position puts it on the element's origin.
    highlight->GetTransform().SetParent(&element->GetTransform(), false);
    highlight->GetTransform().SetLocalPosition(engine::Vec3(0));
    if (m_categoryIndex >= 0 && m_categoryIndex < static_cast<int>(m_categories.size()))
        if (UIScrollView* view = m_categories[static_cast<size_t>(m_categoryIndex)].customScrollView.Get()) {
            const auto& skins = m_scrollSkins[static_cast<size_t>(m_categoryIndex)];
            auto it = std::find(skins.begin(), skins.end(), skinIndex);
            // The view wants a scroll position, not a row index: if the tab lists rows 4, 7 and 9,
            // skin 7 is at position 1.
            if (it != skins.end())
                view->SetTargetPositionByIndex(static_cast<int>(it - skins.begin()), 0, true);
        }
}

// Animates the draw and then unlocks. The highlight jumps between candidates tick by tick, lands
// on a final pick, rests for m_animEndDelay, and that pick is passed to FinishUnlockRandom. The
// candidates are a copy that the routine owns across its pauses.
engine::Routine UISkinUnlock::RunUnlockRoutine(std::vector<int> candidates) {
    SetActive(m_highlight, true);
    // With one candidate there is nowhere to jump, so two ticks are enough. A negative step count
    // from content is treated as 0.
    const int steps = candidates.size() == 1 ? 2 : std::max(m_numAnimSteps, 0);
    const bool vibrate = System() && System()->Settings() && System()->Settings()->IsVibrationOn();
    for (int tick = 0; tick < steps; ++tick) {
        // Leaving out the last one shown makes the highlight move on each tick when there are two
        // or more candidates.
        int pick = GetRandomIndex(candidates, m_randomLastShown);
        m_randomLastShown = pick;
        MoveHighlight(pick);
        PlaySound(BaseSoundNames::SkinUnlockRandomTick);
        if (vibrate) engine::Haptics::Play(m_vibrationRandomUnlockTick);
        co_await engine::WaitRealSeconds{m_animStepDelay};
    }
    // The winner is drawn separately after the loop, so 10 steps show 11 highlights. It too
    // differs from the one shown before it if there is a choice.
    int pick = GetRandomIndex(candidates, m_randomLastShown);
    m_randomLastShown = pick;
    MoveHighlight(pick);
    PlaySound(BaseSoundNames::SkinUnlockRandomTick);
    co_await engine::WaitRealSeconds{m_animEndDelay};
    FinishUnlockRandom(pick);
}

// The shared end of the animated, the immediate and the interrupted unlock. It lowers the running
// flag, which frees the shop's buttons at the next Refresh, and unlocks without equipping. An
// index of -1 from an empty draw is ignored by UnlockSkin.
void UISkinUnlock::FinishUnlockRandom(int skinIndex) {
    m_unlockRoutineRunning = false;
    m_randomCandidates.clear();
    PlaySound(BaseSoundNames::SkinUnlock);
    SetActive(m_highlight, false);
    if (SkinSystem* system = System()) system->UnlockSkin(skinIndex, "skin_selection_unlock_random");
}

}  // namespace kit

/*
 * Fills one shop entry from a skin row and keeps it up to date. Create has to run first, as it
 * stores the row, sets images and texts and hooks the button; until then Step can do no more than
 * scale. Lock and equipped states have no fields of their own: the setters switch marker objects,
 * and the getters read the first marker back. Step runs at start and on each update to refresh the
 * video counter and ease the scale towards the selected or normal size.
 */
#include "kit/skins/UISkinElement.h"

#include "engine/core/Format.h"
#include "engine/core/Time.h"
#include "kit/skins/SkinPreview.h"
#include "kit/skins/SkinSystem.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UISkinElement);

namespace {
void SetAll(const std::vector<engine::Ref<engine::GameObject>>& objs, bool active) {
    for (auto& o : objs)
        if (auto* g = o.Get()) g->SetActive(active);
}
// An empty list or a missing first object counts as not active.
bool FirstActive(const std::vector<engine::Ref<engine::GameObject>>& objs) {
    auto* g = objs.empty() ? nullptr : objs.front().Get();
    return g && g->ActiveSelf();
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value, bool visible) {
    if (auto* t = text.Get()) {
        t->SetText(value);
        t->GetGameObject().SetActive(visible);
    }
}
}  // namespace

void UISkinElement::Reflect(engine::TypeBuilder<UISkinElement>& t) {
    t.Field("m_skinIconImages", &UISkinElement::m_skinIconImages)
        .Field("m_previewImages", &UISkinElement::m_previewImages)
        .Field("m_equippedObjs", &UISkinElement::m_equippedObjs)
        .Field("m_lockObjs", &UISkinElement::m_lockObjs)
        .Field("m_unlockedObjs", &UISkinElement::m_unlockedObjs)
        .Field("m_buyObjs", &UISkinElement::m_buyObjs)
        .Field("m_adObjs", &UISkinElement::m_adObjs)
        .Field("m_levelRequiredObjs", &UISkinElement::m_levelRequiredObjs)
        .Field("m_objToScale", &UISkinElement::m_objToScale)
        .Field("m_maxScale", &UISkinElement::m_maxScale)
        .Field("m_minScale", &UISkinElement::m_minScale)
        .Field("m_scaleSmoothTime", &UISkinElement::m_scaleSmoothTime)
        .Field("m_button", &UISkinElement::m_button)
        .Field("m_textCostCoins", &UISkinElement::m_textCostCoins)
        .Field("m_textSkinName", &UISkinElement::m_textSkinName)
        .Field("m_textLevelRequired", &UISkinElement::m_textLevelRequired)
        .Field("m_textRVWatchCount", &UISkinElement::m_textRVWatchCount);
}

void UISkinElement::Create(int index, const SkinData& skinData, Callback callback) {
    SkinIndex = index;
    // Keeps a pointer to the caller's row, so the table must outlive this element and its array
    // must not be reallocated.
    Data = &skinData;
    m_callback = std::move(callback);
    for (auto& img : m_skinIconImages)
        if (auto* i = img.Get()) i->SetSprite(skinData.m_icon);
    // The preview is requested only if something shows it, which spares the rendering for entries
    // that use plain icons.
    if (!m_previewImages.empty()) {
        engine::RenderTexturePtr preview = SkinPreviewStudio::Get().Preview(index, skinData);
        for (auto& img : m_previewImages)
            if (auto* i = img.Get()) i->m_texture = preview;
    }
    SetAll(m_lockObjs, true);
    SetAll(m_unlockedObjs, false);
    Selected = false;
    // The base that Step multiplies: with a base of 1 and m_maxScale at 1.25, a selected entry
    // grows to 1.25.
    if (auto* o = m_objToScale.Get()) m_defaultScale = o->GetTransform().LocalScale();
    if (auto* b = m_button.Get()) {
        // Create may run again on the same element; without the removal one click would call back
        // twice.
        if (m_clickListener) b->onClick.RemoveListener(m_clickListener);
        // The listener looks the element up through a Ref at click time instead of holding a raw
        // pointer to it.
        engine::Ref<UISkinElement> self(this);
        m_clickListener = b->onClick.AddListener([self] {
            if (UISkinElement* e = self.Get(); e && e->m_callback) e->m_callback(*e);
        });
    }
    SkinSystem* system = SkinSystem::Instance();
    int offset = system ? system->m_requiredLevelOffset : 0;
    SetText(m_textCostCoins, engine::Format("{0}", skinData.m_costCoins), skinData.m_costCoins > 0);
    // The offset changes only the number shown: a requirement of 10 with an offset of 1 reads "LVL
    // 11". Visibility depends on the requirement itself, so 0 stays hidden.
    SetText(m_textLevelRequired, "LVL " + std::to_string(skinData.m_requiredCompletedLevelCount + offset),
            skinData.m_requiredCompletedLevelCount > 0);
    SetText(m_textSkinName, skinData.DisplayName(), true);
    SetAll(m_buyObjs, skinData.HasFlag(SkinFlags::BuyWithCoins));
    SetAll(m_adObjs, skinData.HasFlag(SkinFlags::WatchRV));
    m_targetScaleFactor = m_minScale;
}

void UISkinElement::OnDestroy() {
    if (auto* b = m_button.Get(); b && m_clickListener) b->onClick.RemoveListener(m_clickListener);
    m_clickListener = 0;
}

// Reads the first lock marker, so an element without lock markers reports itself as unlocked.
bool UISkinElement::Unlocked() const {
    return !FirstActive(m_lockObjs);
}

void UISkinElement::SetUnlocked(bool unlocked) {
    SetAll(m_unlockedObjs, unlocked);
    SetAll(m_lockObjs, !unlocked);
}

// Reads the first equipped marker; without one the answer is false.
bool UISkinElement::Equipped() const {
    return FirstActive(m_equippedObjs);
}

void UISkinElement::SetEquipped(bool equipped) {
    SetAll(m_equippedObjs, equipped);
}

void UISkinElement::SetShowLevelRequired(bool show) {
    SetAll(m_levelRequiredObjs, show);
}

void UISkinElement::SetRVActive(bool active) {
    SetAll(m_adObjs, active);
}

void UISkinElement::Step() {
    if (Data && m_textRVWatchCount) {
        int needed = Data->GetRVWatchCount();
        SkinSystem* system = SkinSystem::Instance();
        int watched = system ? system->GetRVWatchCount(SkinIndex) : 0;
        // Shows, for example, "1/3". With no videos needed the text is hidden.
        SetText(m_textRVWatchCount, engine::Format("{0}/{1}", watched, needed), needed > 0);
    }
    if (auto* o = m_objToScale.Get()) {
        float factor = Selected ? m_maxScale : m_minScale;
        engine::Vec3 target = m_defaultScale * factor;
        // Unscaled time keeps the easing going while game time is slowed or stopped. The huge
        // speed limit leaves the smooth time as the real control, and m_scaleVelocity carries the
        // motion from one frame to the next.
        o->GetTransform().SetLocalScale(engine::SmoothDamp(o->GetTransform().LocalScale(), target,
                                                           m_scaleVelocity, m_scaleSmoothTime, 1e9f,
                                                           engine::Time::UnscaledDeltaTime()));
    }
}

}  // namespace kit

/*
 * Keeps one sword child and one trail child active to match the equipped skins. OnCreate fills in
 * missing children from the skin table, all inactive; Refresh then works out both indices at start
 * and on every update, and calls Show only when an index has changed. Skins are matched to
 * children by object name, so the table row and the child must agree on it.
 */
#include "game/skins/SwordSkinComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/slicing/SlicingConfig.h"
#include "kit/skins/SkinSystem.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SwordSkinComponent);

const kit::SkinTable& ActiveSkinTable() {
    if (kit::SkinSystem* system = kit::SkinSystem::Instance()) return system->Table();
    // Static because the function returns a reference, which must stay valid after the call.
    static const kit::SkinTable empty;
    static const engine::AssetRef<kit::SkinTable> fallback{kit::SkinTable::kDefaultId};
    auto table = fallback.Get();
    return table ? *table : empty;
}

namespace {
int FirstOfCategory(const kit::SkinTable& table, int category) {
    for (int i = 0; i < table.Count(); ++i)
        if (table.m_dataArray[static_cast<size_t>(i)].m_category == category) return i;
    return -1;
}

// Without a skin system the first row of the category stands in for the equipped skin, or -1 when
// the category has no row.
int Equipped(const kit::SkinTable& table, int category) {
    if (kit::SkinSystem* system = kit::SkinSystem::Instance()) return system->GetEquippedSkin(category);
    return FirstOfCategory(table, category);
}
}  // namespace

int SwordSkinComponent::SwordSkinToShow(const kit::SkinTable& table, int weaponSkinIndex, bool oldSwordSkin,
                                        int equippedSword) {
    // Index 0 and below mean that the weapon names no skin. For example, with 30 rows a weapon
    // index of 5 gives 5; with index 0 and the flag set, row 23 is used if it is a sword, else the
    // equipped sword.
    if (weaponSkinIndex >= 1 && table.Contains(weaponSkinIndex)) return weaponSkinIndex;
    // The old sword is a fixed row: a smaller or reordered table may not have a sword there.
    if (oldSwordSkin && table.Contains(kOldSwordSkinIndex) &&
        table.m_dataArray[kOldSwordSkinIndex].m_category == kit::SkinSystem::kCategorySword)
        return kOldSwordSkinIndex;
    return equippedSword;
}

void SwordSkinComponent::OnCreate() {
    const kit::SkinTable& table = ActiveSkinTable();
    for (int i = 0; i < table.Count(); ++i) {
        const kit::SkinData& row = table.m_dataArray[static_cast<size_t>(i)];
        bool sword = row.m_category == kit::SkinSystem::kCategorySword;
        engine::GameObject* parent = (sword ? m_swordSkinsParent : m_trailSkinsParent).Get();
        std::string name = row.ObjectName();
        // A child that already has this name is kept, so visuals placed in the content take
        // precedence over the table's.
        if (!parent || name.empty() || parent->GetTransform().Find(name)) continue;
        if (engine::GameObject* visual = engine::Instantiate(row.m_object, &parent->GetTransform()))
            visual->SetActive(false);
    }
}

void SwordSkinComponent::Refresh() {
    const kit::SkinTable& table = ActiveSkinTable();
    const GameManagerData& data = SlicingData();
    int sword = SwordSkinToShow(table, EquippedWeaponData().swordSkinIndex, data.m_oldSwordSkin,
                                Equipped(table, kit::SkinSystem::kCategorySword));
    // The index is stored before Show runs, so a skin that cannot be shown is logged once for that
    // index and not on every frame. Both indices start at -1, so the first valid skin counts as a
    // change.
    if (sword != m_swordIdx) {
        m_swordIdx = sword;
        Show(m_swordSkinsParent.Get(), table, sword, true);
    }
    int trail = TrailSkinToShow(data.m_oldSwordSkin, Equipped(table, kit::SkinSystem::kCategoryTrail));
    if (trail != m_trailIdx) {
        m_trailIdx = trail;
        Show(m_trailSkinsParent.Get(), table, trail, false);
    }
}

void SwordSkinComponent::Show(engine::GameObject* parent, const kit::SkinTable& table, int index,
                              bool sword) {
    if (!parent) return;
    engine::Transform& t = parent->GetTransform();
    // All children are hidden first, so a failed lookup below leaves none visible and the previous
    // skin does not stay on.
    for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i)->GetGameObject().SetActive(false);
    // An index outside the table, such as -1, gives an empty name and ends in the log line below.
    std::string name =
        table.Contains(index) ? table.m_dataArray[static_cast<size_t>(index)].ObjectName() : "";
    if (name.empty()) {
        if (sword)
            engine::LogError("Sword: no skin object assigned. SkinIndex: {0}", index);
        else
            engine::LogError("Trail: no skin object assigned. SkinIndex: {0}", index);
        return;
    }
    engine::Transform* child = t.Find(name);
    if (!child) {
        engine::LogError(sword ? "Failed to find sword skin: '{0}'" : "Failed to find trail skin: '{0}'",
                         name);
        return;
    }
    child->GetGameObject().SetActive(true);
}

}  // namespace game

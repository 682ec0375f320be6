/*
 * Connects the save manager and the skin system in both directions: the system is created over the
 * save manager, and the manager's skin unlocks reach the system through a small adapter that looks
 * the system up on each call.
 */
#include "game/skins/GameSkins.h"

#include "engine/core/Log.h"

namespace game {

namespace {
// Stateless: it forwards to whichever skin system exists, so it can outlive any of them.
class SkinSystemUnlocker final : public ISkinUnlocker {
  public:
    void UnlockSkin(int skinIndex, const std::string& unlockSource) override {
        // Without a skin system the unlock does nothing, and EquipSkin below returns false.
        if (auto* s = kit::SkinSystem::Instance()) s->UnlockSkin(skinIndex, unlockSource);
    }
    bool EquipSkin(int skinIndex) override {
        auto* s = kit::SkinSystem::Instance();
        return s && s->EquipSkin(skinIndex);
    }
};
// The save manager is given a pointer to this object, so it has static storage.
SkinSystemUnlocker s_unlocker;
}  // namespace

bool PrepareSkinSave(SaveDataManager& save) {
    auto table = engine::Assets::Load<kit::SkinTable>(kit::SkinTable::kDefaultId);
    // A table that loads but has no rows counts as a failure too.
    if (!table || table->Count() == 0) {
        engine::LogError("Skin table \"{0}\" failed to load; the save keeps its default rows",
                         kit::SkinTable::kDefaultId);
        return false;
    }
    save.SetSkinTable(table->Categories());
    return true;
}

kit::SkinSystem& CreateSkinSystem(engine::GameObject& host, SaveDataManager& save) {
    auto* system = host.GetComponent<kit::SkinSystem>();
    if (!system) system = &host.AddComponent<kit::SkinSystem>();
    system->Create(&save, &save);
    save.SetSkinUnlocker(&s_unlocker);
    return *system;
}

}  // namespace game

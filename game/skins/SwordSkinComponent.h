#pragma once
// Shows the equipped skins on the player's sword: under m_swordSkinsParent one child per sword skin and
// under m_trailSkinsParent one per trail skin, each named like its skin's visual; exactly the equipped
// one is active. Children the content lacks are made from the skin table's visuals when created, so a
// new row in the table needs no edit of the sword. Follows the equipped skins every frame.
#include <cstdint>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/skins/SkinData.h"

namespace game {

class SwordSkinComponent : public engine::Component {
  public:
    /// The skin the old-sword configuration flag shows, when the table has a sword there.
    static constexpr int kOldSwordSkinIndex = 23;

    engine::Ref<engine::GameObject> m_swordSkinsParent;
    engine::Ref<engine::GameObject> m_trailSkinsParent;
    int32_t m_swordIdx = -1;
    int32_t m_trailIdx = -1;

    static void Reflect(engine::TypeBuilder<SwordSkinComponent>& t) {
        t.Field("m_swordSkinsParent", &SwordSkinComponent::m_swordSkinsParent)
            .Field("m_trailSkinsParent", &SwordSkinComponent::m_trailSkinsParent);
    }

    /// The sword skin to show: the equipped weapon's own skin when it names one, else the old sword when
    /// the flag is set and the table has that sword, else `equippedSword`.
    static int SwordSkinToShow(const kit::SkinTable& table, int weaponSkinIndex, bool oldSwordSkin,
                               int equippedSword);
    /// Skin 0 with the old-sword flag, else `equippedTrail`.
    static int TrailSkinToShow(bool oldSwordSkin, int equippedTrail) {
        return oldSwordSkin ? 0 : equippedTrail;
    }

  protected:
    void OnCreate() override;
    void OnStart() override { Refresh(); }
    void OnUpdate() override { Refresh(); }

  private:
    void Refresh();
    void Show(engine::GameObject* parent, const kit::SkinTable& table, int index, bool sword);
};

/// The table the running game uses: the skin system's, else the content's default table (scenes without
/// a game manager). Empty when neither loads.
const kit::SkinTable& ActiveSkinTable();

}  // namespace game

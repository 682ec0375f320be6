/*
 * A shop entry that its owner fills once with Create and then steers from outside through Selected
 * and the setters. The element makes no purchase decisions: a click on its button goes to the
 * callback given to Create. Its object references come from content through Reflect, and empty
 * ones are skipped.
 */
#pragma once
// One skin in the shop: its picture, name, price and the state markers (locked, unlocked, equipped, level
// required, video) that the shop switches each frame.
#include <functional>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/skins/SkinData.h"

namespace kit {

class UISkinElement : public engine::Component {
  public:
    using Callback = std::function<void(UISkinElement&)>;

    std::vector<engine::Ref<engine::UiImage>> m_skinIconImages;
    /// Show the skin's rendered preview.
    std::vector<engine::Ref<engine::RawImage>> m_previewImages;
    // The first entries of m_equippedObjs and m_lockObjs matter most, because Equipped() and
    // Unlocked() read their state from them.
    std::vector<engine::Ref<engine::GameObject>> m_equippedObjs, m_lockObjs, m_unlockedObjs, m_buyObjs,
        m_adObjs, m_levelRequiredObjs;
    engine::Ref<engine::GameObject> m_objToScale;
    float m_maxScale = 1.25f;
    float m_minScale = 1.0f;
    float m_scaleSmoothTime = 0.1f;
    engine::Ref<engine::Button> m_button;
    engine::Ref<engine::Text> m_textCostCoins, m_textSkinName, m_textLevelRequired, m_textRVWatchCount;

    int SkinIndex = -1;
    // Borrowed from the table, not owned; null until Create.
    const SkinData* Data = nullptr;
    // Written by the owner; Step reads it on each update to choose the target scale.
    bool Selected = false;

    static void Reflect(engine::TypeBuilder<UISkinElement>& t);

    void Create(int index, const SkinData& skinData, Callback callback);
    bool Unlocked() const;
    void SetUnlocked(bool unlocked);
    bool Equipped() const;
    void SetEquipped(bool equipped);
    void SetShowLevelRequired(bool show);
    void SetRVActive(bool active);

  protected:
    void OnStart() override { Step(); }
    void OnUpdate() override { Step(); }
    void OnDestroy() override;

  private:
    void Step();
    engine::Vec3 m_defaultScale{1};
    float m_targetScaleFactor = 1;
    // Must persist between frames for SmoothDamp to move evenly.
    engine::Vec3 m_scaleVelocity{0};
    Callback m_callback;
    // Listener id on m_button; 0 means not hooked.
    uint64_t m_clickListener = 0;
};

}  // namespace kit

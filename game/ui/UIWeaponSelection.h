#pragma once
// The weapon strip on the HUD's menu face for levels that offer weapons. A pick, free or for a rewarded
// video as the level says, runs a roulette along the options with a tick per step that never ends on the
// sword, blinks the result, stores it as the weapon of the next level and closes. The player can also
// dismiss the strip before picking. The roulette waits on scaled time. Main thread only.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/config/GameManagerData.h"
#include "kit/ui/UIWindow.h"

namespace kit {
class IRewardedAdButton;
}

namespace game {

class UIWeaponOption : public engine::Component {
  public:
    engine::Ref<engine::Text> m_textName;
    engine::Ref<engine::UiImage> m_icon;
    engine::Ref<engine::GameObject> m_highlight;

    static void Reflect(engine::TypeBuilder<UIWeaponOption>& t);

    void Create(const WeaponOption& option);
    const WeaponOption& Option() const { return m_option; }
    bool Highlighted() const;
    void SetHighlighted(bool on);

  private:
    WeaponOption m_option;
};

class UIWeaponSelection : public kit::UIWindow {
  public:
    static constexpr int kMinSteps = 18, kMaxSteps = 22;
    static constexpr float kStepSeconds = 0.1f;
    static constexpr int kBlinks = 9;
    static constexpr float kHoldSeconds = 1;

    engine::AssetRef<engine::Template> m_elementTemplate;
    engine::Ref<engine::RectTransform> m_elementsParent;
    /// An object carrying a rewarded button.
    engine::Ref<engine::GameObject> m_rvUnlockRandom;
    engine::Ref<engine::Button> m_btnFreeUnlockRandom;
    engine::Ref<engine::Button> m_buttonClose;

    static void Reflect(engine::TypeBuilder<UIWeaponSelection>& t);

    /// Where a roulette of `steps` ticks comes to rest: one step past a sword.
    static int LandingIndex(const std::vector<WeaponOption>& options, int steps);

    void PickRandomWeapon();
    void OnClickedClose();
    /// Highlights exactly the option at `index`; -1 highlights none.
    void SetHighlight(int index);
    engine::Routine RunUnlock();

    bool ReceivedReward() const { return m_receivedReward; }
    const std::vector<WeaponOption>& Options() const { return m_weaponOptions; }
    const std::vector<engine::Ref<UIWeaponOption>>& Elements() const { return m_elements; }
    kit::IRewardedAdButton* RVButton() const;
    /// Ticks of the last roulette (its steps plus the one past a sword).
    int Ticks() const { return m_ticks; }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    void ClearElements();
    std::vector<WeaponOption> m_weaponOptions;
    bool m_weaponOptionsFree = false;
    std::vector<engine::Ref<UIWeaponOption>> m_elements;
    bool m_receivedReward = false;
    bool m_pendingUnlockRoutine = false;
    int m_ticks = 0;
};

}  // namespace game

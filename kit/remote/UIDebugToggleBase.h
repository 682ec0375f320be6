#pragma once
// Shows or hides a hidden object (a debug panel) after a burst of taps on a button: m_numClicks taps,
// each at most m_maxTimeBetweenClicks seconds of real time after the one before.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace kit {

class UIDebugToggleBase : public engine::Component {
  public:
    int32_t m_numClicks = 10;
    float m_maxTimeBetweenClicks = 1.0f;
    int32_t m_countClicks = 0;
    /// Real-time clock of the last counted tap; 0 for none.
    float m_timeLastClick = 0;
    engine::Ref<engine::GameObject> m_objToEnable;
    /// The button on this object; found when created.
    engine::Ref<engine::Button> m_button;

    /// A tap on the button.
    virtual void OnClicked();

  protected:
    /// The object the taps toggle.
    virtual engine::GameObject* FindObjToEnable() = 0;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    virtual void ResetLogoClicks();
    virtual void SetObjEnabled(bool enabled);
    virtual bool IsObjEnabled() const;

  private:
    uint64_t m_clickListener = 0;
};

}  // namespace kit

#pragma once
// Reports each tap on the button of its object as an analytics event named m_eventName, without
// parameters.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace game {

class ButtonClickTracker : public engine::Component {
  public:
    std::string m_eventName = "click_unknown";
    engine::Ref<engine::Button> m_button;

    static void Reflect(engine::TypeBuilder<ButtonClickTracker>& t) {
        t.Field("m_eventName", &ButtonClickTracker::m_eventName);
    }

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    uint64_t m_listener = 0;
};

}  // namespace game

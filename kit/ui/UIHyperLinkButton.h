#pragma once
// Opens an outside link in the system's browser when its button is clicked. The address goes to the
// platform's URL opener, which never runs it through a shell and refuses anything but web addresses.
#include <cstdint>
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace kit {

class UIHyperLinkButton : public engine::Component {
  public:
    std::string m_URL;
    /// The button; the one on this object when empty.
    engine::Ref<engine::Button> m_button;

    static void Reflect(engine::TypeBuilder<UIHyperLinkButton>& t);

    /// Opens m_URL; false (logged) when it is empty or the opener refuses it.
    bool OpenLink() const;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    uint64_t m_listener = 0;
};

}  // namespace kit

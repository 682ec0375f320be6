#pragma once
// A small scene driver that shows the window kit on its own: it initialises the UI manager on its object
// and opens a question box; answering it opens an information box, and closing that asks again. Every text
// is a string-table key.
#include <string>

#include "engine/content/Reflection.h"

namespace kit {

class UIMessageBox;

class UIMessageBoxDemo : public engine::Component {
  public:
    std::string m_titleKey = "demo_leave_title";
    std::string m_messageKey = "demo_leave_body";

    static void Reflect(engine::TypeBuilder<UIMessageBoxDemo>& t) {
        t.Field("m_titleKey", &UIMessageBoxDemo::m_titleKey)
            .Field("m_messageKey", &UIMessageBoxDemo::m_messageKey);
    }

  protected:
    void OnStart() override;

  private:
    void Ask();
};

}  // namespace kit

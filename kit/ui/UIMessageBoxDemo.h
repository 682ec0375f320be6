#pragma once
// A small scene driver that shows the window kit on its own: it initialises the UI manager on its object
// and opens a question box; answering it opens an information box, and closing that asks again.
#include <string>

#include "engine/content/Reflection.h"

namespace kit {

class UIMessageBox;

class UIMessageBoxDemo : public engine::Component {
  public:
    std::string m_title = "Leave the level?";
    std::string m_message = "Coins collected in this run are kept. Keys are lost.";

    static void Reflect(engine::TypeBuilder<UIMessageBoxDemo>& t) {
        t.Field("m_title", &UIMessageBoxDemo::m_title).Field("m_message", &UIMessageBoxDemo::m_message);
    }

  protected:
    void OnStart() override;

  private:
    void Ask();
};

}  // namespace kit

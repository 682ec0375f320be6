#pragma once
// Demo scene helper: opens one floating offer as soon as the UI manager has started and the consent flow
// is done, so the rewarded video can be seen without playing to it.
#include "engine/content/Template.h"

namespace game {

class FloatingRVDemo : public engine::Component {
  public:
    engine::AssetRef<engine::Template> m_floatingRVTemplate;
    int32_t m_coins = 150;

    static void Reflect(engine::TypeBuilder<FloatingRVDemo>& t) {
        t.Field("m_floatingRVTemplate", &FloatingRVDemo::m_floatingRVTemplate)
            .Field("m_coins", &FloatingRVDemo::m_coins);
    }

  protected:
    void OnUpdate() override;

  private:
    bool m_opened = false;
};

}  // namespace game

#pragma once
// The skin screens without a level: keeps its own save record (the data folder's, like the game), creates
// the skin system over it, starts the UI manager on its object and wires the menu buttons to the shop, the
// skin progress window and the skin offer.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/save/SaveDataManager.h"

namespace game {

class SkinShopDemo : public engine::Component {
  public:
    engine::Ref<engine::Button> m_shopButton, m_progressButton, m_popupButton;
    engine::AssetRef<engine::Template> m_skinProgressTemplate, m_skinPopupTemplate;

    static void Reflect(engine::TypeBuilder<SkinShopDemo>& t) {
        t.Field("m_shopButton", &SkinShopDemo::m_shopButton)
            .Field("m_progressButton", &SkinShopDemo::m_progressButton)
            .Field("m_popupButton", &SkinShopDemo::m_popupButton)
            .Field("m_skinProgressTemplate", &SkinShopDemo::m_skinProgressTemplate)
            .Field("m_skinPopupTemplate", &SkinShopDemo::m_skinPopupTemplate);
    }

    SaveDataManager& Save() { return m_save; }
    void OpenProgress();
    void OpenPopup();

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    SaveDataManager m_save;
};

}  // namespace game

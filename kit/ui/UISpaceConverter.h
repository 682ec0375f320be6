#pragma once
// Pins a UI element over a world object: each frame, after everything has moved, the object's position is
// projected through the main camera onto the screen and the element is placed there, shifted by an offset
// in canvas units.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kit {

class UISpaceConverter : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_target;
    engine::Vec2 m_offsetToTarget{0, 0};
    engine::Ref<engine::Canvas> m_canvas;

    static void Reflect(engine::TypeBuilder<UISpaceConverter>& t) {
        t.Field("m_target", &UISpaceConverter::m_target)
            .Field("m_offsetToTarget", &UISpaceConverter::m_offsetToTarget)
            .Field("m_canvas", &UISpaceConverter::m_canvas);
    }

  protected:
    void OnStart() override;
    void OnLateUpdate() override;

  private:
    engine::Ref<engine::RectTransform> m_rectTransform;
};

}  // namespace kit

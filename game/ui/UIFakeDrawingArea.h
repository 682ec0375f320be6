#pragma once
// A point that follows the finger inside a rectangle: while the pointer is held, m_point sits at the pointer,
// clamped into this object's rectangle as drawn on the screen.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace game {

class UIFakeDrawingArea : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_point;

    static void Reflect(engine::TypeBuilder<UIFakeDrawingArea>& t) {
        t.Field("m_point", &UIFakeDrawingArea::m_point);
    }

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Ref<engine::RectTransform> m_transform;
};

}  // namespace game

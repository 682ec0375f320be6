#pragma once
// A screen bar for the health of the tracked object (a HealthComponent with m_displayInHUD) nearest to the
// player, shown only during play. The bar's canvas maps to screen pixels only at the root of the scene: a
// bar authored inside an enemy leaves it on its first frame and goes when that enemy goes.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace engine {
class UiImage;
}

namespace game {

class HealthComponent;

class HealthBar : public engine::Component {
  public:
    /// The bar's object, shown and hidden; a child of this object (hiding this one would stop the bar).
    engine::Ref<engine::GameObject> m_obj;
    engine::Ref<engine::UiImage> m_fillImage;
    float m_lerpSpeed = 5;

    /// The health shown last frame; null while hidden.
    HealthComponent* Tracked() const { return m_tracked.Get(); }

    static void Reflect(engine::TypeBuilder<HealthBar>& t) {
        t.Field("m_obj", &HealthBar::m_obj)
            .Field("m_fillImage", &HealthBar::m_fillImage)
            .Field("m_lerpSpeed", &HealthBar::m_lerpSpeed);
    }

  protected:
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Show(bool shown);
    engine::Ref<engine::GameObject> m_owner;
    bool m_hasOwner = false;
    engine::Ref<HealthComponent> m_tracked;
    std::vector<HealthComponent*> m_scratch;  // kept between frames: a frame allocates nothing
};

}  // namespace game

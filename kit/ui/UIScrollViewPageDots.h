#pragma once
// Paging indicator for a scroll view: one dot per element in a centred row under this object, the dot of
// the element at the horizontal centre drawn in the active colour and size. It follows the view's centre
// notification and rebuilds its dots when the element count changes (checked each frame, no allocation
// while the count holds). Main thread only.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Signal.h"
#include "engine/render/Texture.h"
#include "kit/ui/UIScrollView.h"

namespace kit {

class UIScrollViewPageDots : public engine::Component {
  public:
    engine::Ref<UIScrollView> m_scrollView;
    engine::SpritePtr m_dotSprite;
    float m_dotSize = 24;
    float m_activeDotSize = 36;
    float m_spacing = 20;
    engine::Color m_activeColor = engine::Color::White();
    engine::Color m_inactiveColor{1, 1, 1, 0.35f};

    static void Reflect(engine::TypeBuilder<UIScrollViewPageDots>& t);

    int NumDots() const { return static_cast<int>(m_dots.size()); }
    /// The highlighted dot, -1 without dots.
    int ActiveDot() const { return m_active; }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Rebuild(int count);
    void Highlight();

    std::vector<engine::Ref<engine::GameObject>> m_dots;
    engine::Connection m_connection;
    int m_active = -1;
};

}  // namespace kit

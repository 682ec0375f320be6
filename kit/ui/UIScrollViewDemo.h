#pragma once
// A small scene driver that shows the scroll view on its own: it fills the view (m_scrollView, or the first
// one at or below its object) with numbered cards and then animates to one of them, so a screenshot shows the
// snapped, scaled carousel.
#include "engine/content/Reflection.h"
#include "kit/ui/UIScrollView.h"

namespace kit {

class UIScrollViewDemo : public engine::Component {
  public:
    engine::Ref<UIScrollView> m_scrollView;
    int m_count = 8;
    /// The card the view animates to on its first frame.
    int m_startIndex = 2;

    static void Reflect(engine::TypeBuilder<UIScrollViewDemo>& t) {
        t.Field("m_scrollView", &UIScrollViewDemo::m_scrollView)
            .Field("m_count", &UIScrollViewDemo::m_count)
            .Field("m_startIndex", &UIScrollViewDemo::m_startIndex);
    }

  protected:
    void OnStart() override;
};

}  // namespace kit

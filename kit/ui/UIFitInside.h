#pragma once
// Scales a block laid out for one screen shape so that it fits whatever rectangle its parent has: a window
// designed for a tall phone screen keeps its layout, only smaller, on a wide one. The scale is uniform and
// never above m_maxScale; it follows the parent every frame (a resized window, a rotated phone).
// A block may also name a second, wide arrangement (m_wideDesignSize and where some children stand in it);
// whichever of the two fits larger is used, so a phone-shaped window spreads out sideways on a wide screen
// instead of shrinking to a strip down the middle.
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class RectTransform;
}

namespace kit {

class UIFitInside : public engine::Component {
  public:
    /// The size, in canvas units, the block was laid out in.
    engine::Vec2 m_designSize{1000, 1900};
    float m_maxScale = 1;
    /// The size of the wide arrangement; zero: there is none.
    engine::Vec2 m_wideDesignSize{0, 0};
    /// Children that move in the wide arrangement, and their anchored positions there (one per child).
    std::vector<engine::Ref<engine::RectTransform>> m_wideMoved;
    std::vector<engine::Vec2> m_widePositions;

    static void Reflect(engine::TypeBuilder<UIFitInside>& t) {
        t.Field("m_designSize", &UIFitInside::m_designSize)
            .Field("m_maxScale", &UIFitInside::m_maxScale)
            .Field("m_wideDesignSize", &UIFitInside::m_wideDesignSize)
            .Field("m_wideMoved", &UIFitInside::m_wideMoved)
            .Field("m_widePositions", &UIFitInside::m_widePositions);
    }

    /// The uniform scale that fits `design` inside `available`; 1 for an empty design.
    static float FitScale(engine::Vec2 design, engine::Vec2 available, float maxScale);
    void Apply();
    /// Whether the wide arrangement is the one in use.
    bool IsWide() const { return m_wide; }

  protected:
    void OnEnable() override { Apply(); }
    void OnLateUpdate() override { Apply(); }

  private:
    bool m_wide = false;
    std::vector<engine::Vec2> m_tallPositions;  // the moved children's own positions, kept on first move
};

}  // namespace kit

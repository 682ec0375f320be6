#pragma once
// A bump: TriggerAnimation fires an animator trigger ("Bump" by default) and, with m_useColorAnim, a colour
// pulse over m_renderers: the gradient runs forward over the first half of m_colorAnimDuration and back over
// the second, on scaled time, so the pulse ends on the gradient's start colour. A trigger during a pulse
// restarts it from its first half. The colour is the renderers' own tint, so shared materials stay as they
// are. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Reflection.h"
#include "engine/math/Curve.h"
#include "engine/render/MeshRenderer.h"
#include "kit/time/Timer.h"

namespace kit {

class MeshAnimTriggerComponent : public engine::Component {
  public:
    engine::Ref<engine::Animator> m_animator;
    std::string m_animTriggerParamName = "Bump";
    bool m_useColorAnim = false;
    std::vector<engine::Ref<engine::MeshRenderer>> m_renderers;
    engine::Gradient m_gradient;
    /// Seconds for the whole pulse, there and back.
    float m_colorAnimDuration = 1.0f;

    static void Reflect(engine::TypeBuilder<MeshAnimTriggerComponent>& t) {
        t.Field("m_animator", &MeshAnimTriggerComponent::m_animator)
            .Field("m_animTriggerParamName", &MeshAnimTriggerComponent::m_animTriggerParamName)
            .Field("m_useColorAnim", &MeshAnimTriggerComponent::m_useColorAnim)
            .Field("m_renderers", &MeshAnimTriggerComponent::m_renderers)
            .Field("m_gradient", &MeshAnimTriggerComponent::m_gradient)
            .Field("m_colorAnimDuration", &MeshAnimTriggerComponent::m_colorAnimDuration);
    }

    void TriggerAnimation();

    const Timer& ColorTimer() const { return m_colorTimer; }
    /// 1 during the first half of a pulse, 0 during the second.
    int32_t RevertIndex() const { return m_revertIndex; }

  protected:
    void OnUpdate() override;

  private:
    Timer m_colorTimer;
    int32_t m_revertIndex = 0;
};

}  // namespace kit

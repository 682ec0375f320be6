#pragma once
// Pulses the alpha of its renderer (and sprite, if any) between two values on the unscaled clock.
#include "engine/content/Reflection.h"

namespace kit {

class AlphaFader : public engine::Component {
  public:
    float m_speed = 1.0f;  ///< radians per second of the sine
    float m_minAlpha = 0.0f;
    float m_maxAlpha = 1.0f;

    /// The alpha at unscaled time `t`.
    float AlphaAt(float t) const;

    static void Reflect(engine::TypeBuilder<AlphaFader>& t) {
        t.Field("m_speed", &AlphaFader::m_speed)
            .Field("m_minAlpha", &AlphaFader::m_minAlpha)
            .Field("m_maxAlpha", &AlphaFader::m_maxAlpha);
    }

  protected:
    void OnStart() override { Apply(); }
    void OnUpdate() override { Apply(); }

  private:
    void Apply();
};

}  // namespace kit

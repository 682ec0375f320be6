#pragma once
// A point that lights up the fog of war around it; the camera's FogOfWarEffect collects these.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace kit {

class FogOfWarLightSource : public engine::Component {
  public:
    float m_Intensity = 1.0f;
    /// Multiplies m_Color (all four channels) before it reaches the shader.
    float m_ColorScale = 1.0f;
    engine::Color m_Color = engine::Color::White();

    static void Reflect(engine::TypeBuilder<FogOfWarLightSource>& t) {
        t.Field("m_Intensity", &FogOfWarLightSource::m_Intensity)
            .Field("m_ColorScale", &FogOfWarLightSource::m_ColorScale)
            .Field("m_Color", &FogOfWarLightSource::m_Color);
    }
};

}  // namespace kit

#pragma once
// Builds a sword blade when created: a diamond cross-section swept along +Z from the hilt (z = 0) to the
// tip, optionally tapered, curved sideways (a sabre) or waved along its edges (a flame blade), ending in a
// point. Faces are flat-shaded. The mesh goes to the own mesh renderer. Skins differ by these numbers.
#include <cstdint>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"

namespace game {

class BladeMeshGenerator : public engine::Component {
  public:
    float m_length = 2.0f;      ///< hilt to tip
    float m_width = 0.14f;      ///< edge to edge at the hilt
    float m_thickness = 0.03f;  ///< spine to spine at the hilt
    float m_tipLength = 0.3f;   ///< the pointed end, part of m_length
    float m_tipWidth = 1.0f;    ///< width where the point starts, as a share of m_width
    float m_curve = 0.0f;       ///< sideways offset of the tip (+X)
    float m_waveAmplitude = 0;  ///< edge waves, as a share of the local width
    float m_waveCount = 0;      ///< waves along the blade
    int32_t m_segments = 16;    ///< rings before the point

    static void Reflect(engine::TypeBuilder<BladeMeshGenerator>& t) {
        t.Field("m_length", &BladeMeshGenerator::m_length)
            .Field("m_width", &BladeMeshGenerator::m_width)
            .Field("m_thickness", &BladeMeshGenerator::m_thickness)
            .Field("m_tipLength", &BladeMeshGenerator::m_tipLength)
            .Field("m_tipWidth", &BladeMeshGenerator::m_tipWidth)
            .Field("m_curve", &BladeMeshGenerator::m_curve)
            .Field("m_waveAmplitude", &BladeMeshGenerator::m_waveAmplitude)
            .Field("m_waveCount", &BladeMeshGenerator::m_waveCount)
            .Field("m_segments", &BladeMeshGenerator::m_segments);
    }

    /// The blade for these settings; sizes are clamped to small positive values, segments to 1..256.
    static engine::MeshPtr Build(const BladeMeshGenerator& settings);

  protected:
    void OnCreate() override;
};

}  // namespace game

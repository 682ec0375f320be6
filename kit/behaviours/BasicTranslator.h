#pragma once
// Shuttles its object through a loop of target points at a constant speed, in the physics step.
#include <vector>

#include "engine/content/Reflection.h"

namespace kit {

class BasicTranslator : public engine::Component {
  public:
    std::vector<engine::Vec3> m_targetPositions;
    float m_speed = 5.0f;  ///< units per second
    int32_t m_startIndex = 0;
    /// Compared with squared distances, and with 1 - cosine to detect an overshoot.
    float m_epsilon = 0.01f;
    bool m_localSpace = true;
    /// Targets are offsets from the position on the first frame.
    bool m_relative = true;

    int32_t TargetIndex() const { return m_index; }

    static void Reflect(engine::TypeBuilder<BasicTranslator>& t) {
        t.Field("m_targetPositions", &BasicTranslator::m_targetPositions)
            .Field("m_speed", &BasicTranslator::m_speed)
            .Field("m_startIndex", &BasicTranslator::m_startIndex)
            .Field("m_epsilon", &BasicTranslator::m_epsilon)
            .Field("m_localSpace", &BasicTranslator::m_localSpace)
            .Field("m_relative", &BasicTranslator::m_relative);
    }

  protected:
    void OnStart() override;
    void OnPhysicsStep() override;

  private:
    int32_t m_index = 0;
    engine::Vec3 m_startPosition{0};
};

}  // namespace kit

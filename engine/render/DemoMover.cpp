/*
 * Moves an object around a horizontal circle with a vertical sine bob. Its position is computed
 * from total elapsed time, not stepped.
 */
#include "engine/render/DemoMover.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::DemoMover);

void DemoMover::Reflect(TypeBuilder<DemoMover>& t) {
    t.Field("m_center", &DemoMover::m_center)
        .Field("m_radius", &DemoMover::m_radius)
        .Field("m_speed", &DemoMover::m_speed)
        .Field("m_bobHeight", &DemoMover::m_bobHeight)
        .Field("m_bobSpeed", &DemoMover::m_bobSpeed)
        .Field("m_phase", &DemoMover::m_phase);
}

void DemoMover::OnStart() {
    Place();
}

void DemoMover::OnUpdate() {
    m_elapsed += Time::DeltaTime();
    Place();
}

void DemoMover::Place() {
    // The angle is in degrees until here, while m_bobSpeed enters sin as radians per second. With
    // the defaults, one second gives 90 degrees.
    float a = (m_phase + m_speed * m_elapsed) * kDeg2Rad;
    Vec3 p = m_center + Vec3(std::cos(a) * m_radius, std::sin(m_elapsed * m_bobSpeed) * m_bobHeight,
                             std::sin(a) * m_radius);
    GetTransform().SetPosition(p);
}

}  // namespace engine

/*
 * Finds a particle system on the object or its children, stops it looping, then polls it and
 * removes the effect once the system is no longer alive.
 */
#include "kit/pool/AutoDestroyParticle.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/pool/ObjectPool.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::AutoDestroyParticle);

void AutoDestroyParticle::OnStart() {
    engine::ParticleSystem* ps = GetComponent<engine::ParticleSystem>();
    if (!ps) ps = GetGameObject().GetComponentInChildren<engine::ParticleSystem>();
    if (!ps) {
        engine::LogWarning("AutoDestroyParticle on {0} has no particle system; removing it now",
                           GetGameObject().Name());
        return;
    }
    // A looping system would never die.
    ps->m_looping = false;
    m_particleSystem.Reset(ps);
}

void AutoDestroyParticle::OnUpdate() {
    engine::ParticleSystem* ps = m_particleSystem.Get();
    // An empty reference counts as finished too, which is how an object without a particle system
    // gets removed on its next update.
    if (ps && ps->IsAlive()) return;
    if (m_handle.IsValid())
        m_handle.Free();
    else if (engine::GameObject* target = m_objectToDestroy.Get())
        engine::Destroy(*target);
    else
        engine::Destroy(GetGameObject());
}

}  // namespace kit

#pragma once
// Removes an effect once its particles have died: back to its pool when it holds the object's pool handle,
// else destroys m_objectToDestroy or, without one, its own object.
#include "engine/content/Reflection.h"
#include "engine/render/ParticleSystem.h"
#include "kit/pool/ObjectHandle.h"

namespace kit {

class AutoDestroyParticle : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_objectToDestroy;
    ObjectHandle m_handle;

    /// The object came from a pool: return it there instead of destroying it.
    void CreateWithObjectHandle(const ObjectHandle& handle) { m_handle = handle; }

    static void Reflect(engine::TypeBuilder<AutoDestroyParticle>& t) {
        t.Field("m_objectToDestroy", &AutoDestroyParticle::m_objectToDestroy);
    }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    engine::Ref<engine::ParticleSystem> m_particleSystem;
};

}  // namespace kit

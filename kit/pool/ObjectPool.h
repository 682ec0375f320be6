#pragma once
// A fixed set of copies of one template, handed out and taken back instead of being created and destroyed.
//
//   pool.m_template.Set("templates/fx/hit");  pool.m_capacity = 20;  pool.Init();
//   kit::ObjectHandle h = pool.AcquireObject(pos, rot, engine::Vec3(1));
//   if (h.IsValid()) ...;  h.Free();
//
// Copies are children of the pool's object: inactive while free, active while in use. A change of the
// active scene takes every copy back. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Signal.h"
#include "kit/pool/ObjectHandle.h"

namespace kit {

class ObjectPool : public engine::Component {
  public:
    engine::AssetRef<engine::Template> m_template;
    int32_t m_capacity = 100;

    /// Makes the copies and starts listening for scene changes. Once; a second call is ignored with a
    /// warning, and a pool without a loadable template stays uninitialised (logged).
    void Init();
    /// The first free copy, activated at the world position and rotation with the given local scale.
    /// An empty handle (logged) when every copy is in use or the pool is not initialised.
    ObjectHandle AcquireObject(engine::Vec3 position, engine::Quat rotation, engine::Vec3 scale);
    /// Deactivates the copy and marks its slot free. A handle that is empty, of another pool, stale or
    /// already freed is refused with a log line and changes nothing; returns whether the copy was freed.
    bool FreeObject(const ObjectHandle& handle);

    int32_t Capacity() const { return m_capacity; }
    bool Initialized() const { return m_initialized; }
    /// Number of copies handed out now.
    int32_t InUseCount() const;

    static void Reflect(engine::TypeBuilder<ObjectPool>& t) {
        t.Field("m_template", &ObjectPool::m_template).Field("m_capacity", &ObjectPool::m_capacity);
    }

  protected:
    void OnCreate() override { m_initialized = false; }
    void OnDestroy() override { m_sceneChanged.Disconnect(); }

  private:
    void FreeAll();
    engine::GameObject* MakeCopy(int index);

    bool m_initialized = false;
    std::vector<engine::Ref<engine::GameObject>> m_objects;
    std::vector<bool> m_objectsInUse;
    std::vector<uint32_t> m_leases;  // bumped on every hand-out
    std::shared_ptr<const engine::Template> m_loadedTemplate;
    engine::Connection m_sceneChanged;
};

}  // namespace kit

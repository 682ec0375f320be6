/*
 * Keeps a fixed row of copies and lends them out by slot. Init builds the copies and sizes three
 * arrays that share one index: the copy, whether it is out, and its lease number. Acquiring takes
 * the lowest free slot and stamps its lease into the handle; freeing checks the handle against
 * that slot before changing anything. A change of scene frees every slot at once.
 */
#include "kit/pool/ObjectPool.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::ObjectPool);

bool ObjectHandle::Free() const {
    ObjectPool* p = pool.Get();
    return p ? p->FreeObject(*this) : false;
}

// Fills the slot but leaves its in-use flag and lease alone, so AcquireObject can rebuild a
// destroyed copy in the middle of a hand-out.
engine::GameObject* ObjectPool::MakeCopy(int index) {
    engine::GameObject& copy = engine::Instantiate(*m_loadedTemplate, &GetTransform());
    copy.SetActive(false);
    m_objects[index].Reset(&copy);
    return &copy;
}

void ObjectPool::Init() {
    const std::string& name = GetGameObject().Name();
    if (m_initialized) {
        engine::LogWarning("ObjectPool {0} is already initialised", name);
        return;
    }
    m_loadedTemplate = m_template.Get();
    if (!m_loadedTemplate) {
        engine::LogError("ObjectPool {0} has no template (\"{1}\")", name, m_template.Id());
        return;
    }
    if (m_capacity < 0) {
        engine::LogError("ObjectPool {0} capacity {1} is negative; using 0", name, m_capacity);
        m_capacity = 0;
    }
    m_objects.assign(m_capacity, {});
    m_objectsInUse.assign(m_capacity, false);
    m_leases.assign(m_capacity, 0);
    for (int i = 0; i < m_capacity; ++i) MakeCopy(i);
    // The callback holds this pool's address, so the connection must be cut in OnDestroy.
    if (engine::Runtime* rt = engine::Runtime::TryCurrent())
        m_sceneChanged =
            rt->Scenes().activeSceneChanged.Connect([this](engine::Scene*, engine::Scene*) { FreeAll(); });
    m_initialized = true;
}

ObjectHandle ObjectPool::AcquireObject(engine::Vec3 position, engine::Quat rotation, engine::Vec3 scale) {
    ObjectHandle handle;
    // Set on the failure paths too, so freeing an empty handle still reaches the pool, which
    // refuses it by its index of -1.
    handle.pool.Reset(this);
    if (!m_initialized) {
        engine::LogError("ObjectPool {0} is not initialised", GetGameObject().Name());
        return handle;
    }
    // Bounded by the array Init sized, not by m_capacity: changing that public field later adds no
    // slots.
    for (int i = 0; i < static_cast<int>(m_objects.size()); ++i) {
        if (m_objectsInUse[i]) continue;
        engine::GameObject* copy = m_objects[i].Get();
        // Someone destroyed a free copy: make a new one rather than lose the slot.
        if (!copy) copy = MakeCopy(i);
        m_objectsInUse[i] = true;
        // A slot's first hand-out has lease 1 and its second lease 2, so a handle kept from the
        // first no longer matches.
        ++m_leases[i];
        engine::Transform& t = copy->GetTransform();
        // Placed while still inactive, so the copy does not become active at its previous spot.
        t.SetPositionAndRotation(position, rotation);
        t.SetLocalScale(scale);
        copy->SetActive(true);
        handle.obj.Reset(copy);
        handle.indexInPool = i;
        handle.lease = m_leases[i];
        return handle;
    }
    engine::LogWarning("ObjectPool {0} capacity {1} reached!", GetGameObject().Name(), m_capacity);
    return handle;
}

bool ObjectPool::FreeObject(const ObjectHandle& handle) {
    const std::string& name = GetGameObject().Name();
    int i = handle.indexInPool;
    if (handle.pool.Get() != this) {
        engine::LogError("ObjectPool {0}: refused to free a handle of another pool", name);
        return false;
    }
    if (i < 0 || i >= static_cast<int>(m_objects.size())) {
        engine::LogError("ObjectPool {0}: refused to free an empty handle (index {1})", name, i);
        return false;
    }
    if (!m_objectsInUse[i]) {
        engine::LogError("ObjectPool {0}: refused to free copy {1}, which is already free", name, i);
        return false;
    }
    if (handle.lease != m_leases[i]) {
        engine::LogError("ObjectPool {0}: refused a stale handle to copy {1}, which is in use again", name,
                         i);
        return false;
    }
    // A destroyed copy still gives its slot back; the next acquire rebuilds it.
    if (engine::GameObject* copy = m_objects[i].Get()) {
        if (handle.obj.Get() != copy) {
            engine::LogError("ObjectPool {0}: refused to free copy {1} through a handle to another object",
                             name, i);
            return false;
        }
        copy->SetActive(false);
    }
    m_objectsInUse[i] = false;
    return true;
}

int32_t ObjectPool::InUseCount() const {
    int32_t n = 0;
    for (bool used : m_objectsInUse) n += used ? 1 : 0;
    return n;
}

// Leases stay as they are: an old handle is refused at first because its slot is free, and after
// the next hand-out because the number has moved on.
void ObjectPool::FreeAll() {
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (engine::GameObject* copy = m_objects[i].Get()) copy->SetActive(false);
        m_objectsInUse[i] = false;
    }
}

}  // namespace kit

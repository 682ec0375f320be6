/*
 * Answers a component's questions about its owner and state, and passes enable changes and routine
 * requests on to the scene, which it reaches through its GameObject.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeIdentity.h"

namespace engine {

// Requires an attached component; GetScene below accepts an unattached one.
Transform& Component::GetTransform() const {
    return m_gameObject->GetTransform();
}
Scene* Component::GetScene() const {
    return m_gameObject ? m_gameObject->GetScene() : nullptr;
}

std::string Component::TypeName() const {
    const TypeIdentity* t = m_type ? m_type : TypeIdentities::Find(std::type_index(typeid(*this)));
    return t ? t->name : ReadableTypeName(typeid(*this));
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already updated here, so the scene sees the new state.
    if (m_gameObject) m_gameObject->GetScene()->OnComponentEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid() || !m_gameObject) return {};
    Routine::Handle h = routine.Release();
    // Release has handed over the coroutine, so a refusal must destroy it or its frame would leak.
    // The component's own enabled flag is not consulted.
    if (!m_gameObject->ActiveInHierarchy() || m_destroyRequested) {
        h.destroy();  // an inactive object cannot run routines
        return {};
    }
    return m_gameObject->GetScene()->StartRoutine(*this, h);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (m_gameObject) m_gameObject->GetScene()->StopRoutine(handle);
}

void Component::StopAllRoutines() {
    if (m_gameObject) m_gameObject->GetScene()->StopRoutinesOf(*this);
}

}  // namespace engine

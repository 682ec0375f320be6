#pragma once
// Base of every component. Hooks are called by the scene in the order documented in Scene.h.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class TypeIdentity;
class Collider;    // engine/physics
struct Collision;  // engine/physics

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    Scene* GetScene() const;

    bool Enabled() const { return m_enabled; }
    /// Runs OnEnable / OnDisable when the effective state changes.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return m_started; }
    bool IsDestroyRequested() const { return m_destroyRequested; }

    /// Registered type of this component, set when it was added by type or from content.
    const TypeIdentity* GetTypeIdentity() const { return m_type; }
    /// Dense number of this component's C++ type, given when it is attached (0 before); see ComponentCast.
    uint32_t DynamicKind() const { return m_kind; }
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

  protected:
    /// When created (inside AddComponent or Instantiate), or when its object is first activated.
    virtual void OnCreate() {}
    /// Every change to enabled-and-active-in-hierarchy.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// Once, before the first OnUpdate or OnPhysicsStep.
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnPhysicsStep() {}
    /// Delivered only while the component is enabled. The references inside stay valid for the call.
    virtual void OnContactEnter(const Collision& collision) {}
    virtual void OnContactExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    /// When destroyed, if OnCreate ran.
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentHooks;
    friend class TemplateBuilder;
    GameObject* m_gameObject = nullptr;
    const TypeIdentity* m_type = nullptr;
    uint32_t m_kind = 0;
    bool m_enabled = true;
    bool m_created = false;
    bool m_enabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyRequested = false;
    size_t m_sceneSlot = 0;  // index in the scene's component list
};

/// Lets engine systems (physics, input) deliver hooks without being friends of every component.
class ComponentHooks {
  public:
    static void ContactEnter(Component& c, const Collision& col) { c.OnContactEnter(col); }
    static void ContactExit(Component& c, const Collision& col) { c.OnContactExit(col); }
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void PhysicsStep(Component& c) { c.OnPhysicsStep(); }
    static void ApplicationFocus(Component& c, bool focused) { c.OnApplicationFocus(focused); }
    static void ApplicationQuit(Component& c) { c.OnApplicationQuit(); }
};

}  // namespace engine

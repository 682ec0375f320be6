#pragma once
// A scene owns its objects and runs their hooks. Frame order (Runtime::Step):
//   1. modules poll input
//   2. physics steps on scaled time: physics-step hooks, simulate, contacts and triggers, physics routines
//   3. first-frame hooks of components that have not had theirs
//   4. per-frame hooks
//   5. routines waiting for a frame, a time or a condition
//   6. after-update hooks
//   7. render
//   8. end of frame: requested destructions (OnDestroy runs), then a pending scene activation
// Per-frame hooks run only for enabled components on objects active in the hierarchy.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

/// Per-scene state of an engine module (the physics world, the render list). Created for every scene by
/// the factories registered with SceneSystems::Register.
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    /// One physics step of `interval` scaled seconds, after the physics-step hooks.
    virtual void PhysicsStep(float interval) {}
    /// Before the scene's objects are destroyed when it unloads.
    virtual void OnSceneUnload() {}
};

class SceneSystems {
  public:
    using Factory = std::function<std::unique_ptr<SceneSystem>(Scene&)>;
    static void Register(std::type_index type, Factory factory);
    static const std::vector<std::pair<std::type_index, Factory>>& All();
};

class Scene {
  public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    int BuildIndex() const { return m_buildIndex; }
    const std::vector<GameObject*>& RootObjects() const { return m_roots; }
    size_t ObjectCount() const { return m_objects.size(); }

    template <class T>
    T* GetSystem() const {
        auto it = m_systems.find(std::type_index(typeid(T)));
        return it == m_systems.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : m_roots)
            if (auto* c = root->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    /// Every T in hierarchy order (stable).
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (GameObject* root : m_roots) root->GetComponentsInChildren(out, includeInactive);
    }
    GameObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    /// Root object by name, or a path "Root/Child/Grandchild".
    GameObject* Find(std::string_view path) const;

    /// Components in the order they were created; entries may be null after destruction until compaction.
    const std::vector<Component*>& AllComponents() const { return m_components; }

    // Frame phases, driven by the runtime.
    void RunStarts();
    void RunPhysicsStep(float interval);
    void RunUpdates();
    void RunFrameRoutines();
    void RunLateUpdates();
    void RunEndOfFrame();
    void BroadcastFocus(bool focused);
    void BroadcastQuit();
    /// Destroys every object now, running their destroy hooks.
    void Clear();

    // Internal: used by GameObject, Component and the template builder.
    void AddObject(std::unique_ptr<GameObject> object);
    void RequestDestroy(GameObject& object, float delay);
    void RequestDestroy(Component& component, float delay);
    void RegisterComponent(Component& c);
    void ActivateTree(GameObject& root);
    void OnActiveChanged(GameObject& object, bool nowActive);
    void OnComponentEnabledChanged(Component& c);
    void MoveObjectTo(GameObject& root, Scene& target);
    void AddRoot(GameObject& o, int index = -1);
    void RemoveRoot(GameObject& o);
    RoutineHandle StartRoutine(Component& owner, Routine::Handle handle);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component& owner);
    size_t RoutineCount() const { return m_routines.size(); }

  private:
    struct RoutineEntry {
        uint64_t id;
        Ref<Component> owner;
        Routine::Handle handle;
        bool running = false;
        bool cancelled = false;
        RoutineEntry* parentWaiting = nullptr;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double when;
    };
    void ResumeWhere(const std::function<bool(const Routine::promise_type&)>& ready);
    bool Resume(size_t index);
    void DestroyTreeNow(GameObject& root);
    void DestroyComponentNow(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void ActivateRecursive(GameObject& o);
    void SetHierarchyActive(GameObject& o, bool parentActive);
    void CompactComponents();
    void ReleaseSlot(Component& c);
    void FreeDead();

    std::string m_name;
    int m_buildIndex;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<GameObject*> m_roots;
    std::vector<Component*> m_components;
    size_t m_nullComponents = 0;
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<GameObject>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;
    std::vector<DelayedDestroy> m_delayed;
    std::vector<std::unique_ptr<RoutineEntry>> m_routines;
    uint64_t m_nextRoutineId = 1;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> m_systems;
    std::unordered_set<GameObject*> m_dead;  // freed together at the end of the frame
    bool m_clearing = false;
};

/// Destroys at the end of the frame (or after `delay` scaled seconds). The object stays usable until then.
void Destroy(GameObject& object, float delay = 0.0f);
void Destroy(Component& component, float delay = 0.0f);

}  // namespace engine

#pragma once
// A scene object: name, tag, layer, active flag, a transform and components. Owned by its scene.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class TypeIdentity;

class GameObject final : public Object {
  public:
    /// Creates an empty, active object at the root of `scene` (default: the active scene).
    static GameObject& Create(std::string name = "GameObject", Scene* scene = nullptr);
    /// Creates an empty object under `parent` (local pose identity).
    static GameObject& Create(std::string name, Transform& parent);

    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer);
    /// Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Runs OnEnable/OnDisable of the affected components (and OnCreate on first activation).
    void SetActive(bool active);
    bool IsDestroyRequested() const { return m_destroyRequested; }

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    Scene* GetScene() const { return m_scene; }

    /// Adds a component; if the object is active its OnCreate and OnEnable run before this returns, and its
    /// OnStart runs before its first update, so fields set right after this call are seen by OnStart.
    template <class T>
    T& AddComponent() {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AttachComponent(std::move(owned), nullptr);
        return ref;
    }
    /// Adds a component by registered type; nullptr when the type cannot be created.
    Component* AddComponent(const TypeIdentity& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyRequested) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyRequested) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    /// This object or a descendant, depth first in hierarchy order; inactive objects are skipped unless
    /// asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : m_transform.Children())
            if (auto* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        GetComponents(out);
        for (Transform* child : m_transform.Children())
            child->GetGameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    /// This object or its nearest ancestor that has a T.
    template <class T>
    T* GetComponentInParent(bool includeInactive = true) const {
        for (const Transform* t = &m_transform; t; t = t->Parent()) {
            const GameObject& go = t->GetGameObject();
            if (!includeInactive && !go.m_activeInHierarchy) continue;
            if (auto* c = go.GetComponent<T>()) return c;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

  private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class TemplateBuilder;
    GameObject(std::string name, Scene& scene);
    void AttachComponent(std::unique_ptr<Component> c, const TypeIdentity* type);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyRequested = false;
    bool m_constructing = false;  // hooks wait until the template under construction is complete
    Scene* m_scene;
    Transform m_transform{*this};
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace engine

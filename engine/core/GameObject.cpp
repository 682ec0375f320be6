/*
 * Builds scene objects, hands them to a scene and reports later changes in components or active
 * state to it. The scene holds the owning pointer after either Create, so callers only get a
 * reference. Both ways of adding a component meet in AttachComponent, which fills in the component
 * before the scene hears of it.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeIdentity.h"

namespace engine {

GameObject::GameObject(std::string name, Scene& scene) : m_name(std::move(name)), m_scene(&scene) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Scene* scene) {
    if (!scene) scene = &Runtime::Current().ActiveScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), *scene));
    GameObject& go = *owned;
    scene->AddObject(std::move(owned));
    scene->AddRoot(go);
    return go;
}

GameObject& GameObject::Create(std::string name, Transform& parent) {
    // Starts as a root of the parent's own scene, then moves under the parent.
    GameObject& go = Create(std::move(name), parent.GetGameObject().GetScene());
    go.m_transform.SetParent(&parent, false);
    return go;
}

void GameObject::SetLayer(int layer) {
    // A layer outside 0 to 31 leaves the old one in place.
    if (layer >= 0 && layer < kMaxLayers) {
        m_layer = layer;
        ++m_transform.m_changeStamp;  // systems that filter by layer look at the stamp too
    }
}

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* c : m_transform.Children()) c->GetGameObject().SetLayerRecursively(layer);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    Transform* parent = m_transform.Parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    m_scene->OnActiveChanged(*this, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, const TypeIdentity* type) {
    Component& ref = *c;
    ref.m_gameObject = this;
    // The template AddComponent passes null, so the type is looked up from typeid.
    ref.m_type = type ? type : TypeIdentities::Find(std::type_index(typeid(ref)));
    ref.m_kind = cast_detail::KindOf(typeid(ref));
    m_components.push_back(std::move(c));
    // Comes last because registering can run hooks, which need the back pointer and must find the
    // component in the list.
    m_scene->RegisterComponent(ref);
}

Component* GameObject::AddComponent(const TypeIdentity& type) {
    if (!type.createComponent) return nullptr;
    auto c = type.createComponent();
    Component* p = c.get();
    AttachComponent(std::move(c), &type);
    return p;
}

}  // namespace engine

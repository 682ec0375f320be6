/*
 * Keeps each scene's lists of cameras, lights and render components in step with enabling,
 * disabling and scene changes. Joining finds the RenderScene of the component's current scene and
 * stores it in the component's m_renderScene; leaving goes through that stored pointer, so it
 * finds the right list even after the object has moved. Unload and destruction both rehome the
 * entries that moved away, and destruction then clears the pointers of whatever stayed.
 */
#include "engine/render/RenderScene.h"

#include <algorithm>
#include <typeindex>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderComponent.h"

namespace engine {

template <class T>
void RenderScene::Join(T& c, std::vector<T*> RenderScene::*list) {
    // A listed component is not added twice, so a repeated List call cannot make it draw twice.
    if (c.m_renderScene) return;
    RenderScene* scene = RenderScene::Of(c.GetScene());
    if (!scene) return;
    (scene->*list).push_back(&c);
    c.m_renderScene = scene;
}

template <class T>
void RenderScene::Leave(T& c, std::vector<T*> RenderScene::*list) {
    RenderScene* scene = c.m_renderScene;
    if (!scene) return;
    // Erase, not swap: equal draws keep their enable order.
    auto& l = scene->*list;
    l.erase(std::remove(l.begin(), l.end(), &c), l.end());
    c.m_renderScene = nullptr;
}

template <class T>
void RenderScene::RehomeList(std::vector<T*> RenderScene::*list) {
    auto& l = this->*list;
    std::vector<T*> moved;
    std::erase_if(l, [&](T* c) {
        if (c->GetScene() == &m_scene) return false;
        moved.push_back(c);
        return true;
    });
    // The pointer must be cleared before Join, which returns at once for a component that still
    // has a list; the component would then be in no list at all.
    for (T* c : moved) {
        c->m_renderScene = nullptr;
        Join(*c, list);
    }
}

RenderScene::~RenderScene() {
    Rehome();
    // Anything left belongs to no loaded scene any more: forget the lists it was in.
    for (Camera* c : m_cameras) c->m_renderScene = nullptr;
    for (Light* l : m_lights) l->m_renderScene = nullptr;
    for (RenderComponent* r : m_renderers) r->m_renderScene = nullptr;
}

void RenderScene::Rehome() {
    RehomeList(&RenderScene::m_cameras);
    RehomeList(&RenderScene::m_lights);
    RehomeList(&RenderScene::m_renderers);
}

void RenderScene::List(Camera& camera) {
    Join(camera, &RenderScene::m_cameras);
}
void RenderScene::List(Light& light) {
    Join(light, &RenderScene::m_lights);
}
void RenderScene::List(RenderComponent& renderer) {
    Join(renderer, &RenderScene::m_renderers);
}
void RenderScene::Unlist(Camera& camera) {
    Leave(camera, &RenderScene::m_cameras);
}
void RenderScene::Unlist(Light& light) {
    Leave(light, &RenderScene::m_lights);
}
void RenderScene::Unlist(RenderComponent& renderer) {
    Leave(renderer, &RenderScene::m_renderers);
}

void RenderScene::ForEachRuntimeScene(void (*f)(Scene&, void*), void* context) {
    if (Runtime* rt = Runtime::TryCurrent()) rt->Scenes().ForEachScene([&](Scene& s) { f(s, context); });
}

namespace {
const bool s_registered [[maybe_unused]] = [] {
    // The initialiser of this constant is what makes the system known: it registers a factory that
    // builds a RenderScene for a given scene.
    SceneSystems::Register(std::type_index(typeid(RenderScene)),
                           [](Scene& scene) { return std::make_unique<RenderScene>(scene); });
    return true;
}();
}  // namespace

}  // namespace engine

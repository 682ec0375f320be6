#pragma once
// What the renderer draws from one scene: its enabled cameras, lights and render components, each list in
// enable order. A scene system, so every scene has its own lists and they go away with the scene; nothing
// of the renderer is process-wide.
//
// Components list themselves while enabled and active (OnEnable) and leave on OnDisable and OnDestroy,
// through the list they joined. An object moved to another scene (DontDestroyOnLoad) stays in its first
// scene's list until that scene unloads, then moves to its new scene's list: the renderer walks both
// loaded scenes, so it is drawn all along. Main thread only.
#include <type_traits>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Camera;
class Light;
class RenderComponent;

class RenderScene final : public SceneSystem {
  public:
    explicit RenderScene(Scene& scene) : m_scene(scene) {}
    ~RenderScene() override;

    /// The lists of `scene`; null for null.
    static RenderScene* Of(const Scene* scene) { return scene ? scene->GetSystem<RenderScene>() : nullptr; }
    /// Calls f(RenderScene&) for each loaded scene of the current runtime: the persistent one, then the
    /// active one. Nothing without a runtime.
    template <class F>
    static void ForEachLoaded(F&& f);

    Scene& GetScene() const { return m_scene; }
    const std::vector<Camera*>& Cameras() const { return m_cameras; }
    const std::vector<Light*>& Lights() const { return m_lights; }
    const std::vector<RenderComponent*>& Renderers() const { return m_renderers; }

    // Internal: used by the listed components.
    static void List(Camera& camera);
    static void List(Light& light);
    static void List(RenderComponent& renderer);
    static void Unlist(Camera& camera);
    static void Unlist(Light& light);
    static void Unlist(RenderComponent& renderer);

    void OnSceneUnload() override { Rehome(); }

  private:
    /// Moves entries whose objects now live in another scene into that scene's lists.
    void Rehome();
    static void ForEachRuntimeScene(void (*f)(Scene&, void*), void* context);
    template <class T>
    static void Join(T& c, std::vector<T*> RenderScene::*list);
    template <class T>
    static void Leave(T& c, std::vector<T*> RenderScene::*list);
    template <class T>
    void RehomeList(std::vector<T*> RenderScene::*list);

    Scene& m_scene;
    std::vector<Camera*> m_cameras;
    std::vector<Light*> m_lights;
    std::vector<RenderComponent*> m_renderers;
};

template <class F>
void RenderScene::ForEachLoaded(F&& f) {
    ForEachRuntimeScene(
        [](Scene& s, void* context) {
            if (RenderScene* r = Of(&s)) (*static_cast<std::remove_reference_t<F>*>(context))(*r);
        },
        const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace engine

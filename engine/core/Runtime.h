#pragma once
// The runtime: time, scenes, modules and the frame loop. One per process; tests create their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Signal.h"
#include "engine/core/Time.h"

namespace engine {

/// A subsystem that takes part in the frame (input, rendering, audio, services). Hooks run on the main
/// thread in the order of the frame listed in Scene.h.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual void BeginFrame() {}  ///< poll input and window events
    virtual void Render() {}      ///< after the after-update hooks
    virtual void EndFrame() {}    ///< after destruction and scene activation (present, pace)
};

/// A background scene load. Progress runs to 0.9 while loading and waits there until activation is allowed.
class SceneLoad {
  public:
    float Progress() const { return m_progress; }
    bool IsDone() const { return m_done; }
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    float m_progress = 0;
    bool m_done = false;
    bool m_ready = false;
    int m_index = -1;
    std::string m_name;
    std::shared_ptr<void> m_payload;              // the worker's result, a future of the parsed file
    std::shared_ptr<const SceneLoader> m_loader;  // the one reading it, which also builds it
};

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();
    /// Scene asset ids by build index ("scenes/boot", "scenes/main").
    void SetBuildList(std::vector<std::string> sceneIds);
    const std::vector<std::string>& BuildList() const { return m_buildList; }
    int SceneCountInBuild() const { return static_cast<int>(m_buildList.size()); }

    Scene& ActiveScene() { return *m_active; }
    /// Objects marked to survive scene changes live here.
    Scene& PersistentScene() { return *m_persistent; }
    void DontDestroyOnLoad(GameObject& object);

    /// Replaces the active scene at the end of the frame. Returns false for an unknown index or name.
    bool LoadScene(int buildIndex);
    bool LoadScene(const std::string& nameOrId);
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
    /// A scene made by code instead of content, addressable by name (tests, demos).
    void RegisterSceneBuilder(const std::string& name, std::function<void(Scene&)> build);

    /// (previous, new) after a scene activation.
    Signal<Scene*, Scene*> activeSceneChanged;

    // Driven by the runtime.
    void ActivatePending();
    void PumpAsync();
    template <class F>
    void ForEachScene(F&& f) {
        f(*m_persistent);
        f(*m_active);
    }
    void Shutdown();
    /// With a fixed frame clock, background loads finish by the next frame so runs repeat exactly.
    void SetDeterministicLoads(bool on) { m_deterministicLoads = on; }

  private:
    bool m_deterministicLoads = false;
    struct Pending {
        std::string name;
        int index = -1;
        std::shared_ptr<const SceneFile> file;      // parsed in the background, or read at activation
        std::shared_ptr<const SceneLoader> loader;  // the one that read `file`
    };
    bool Resolve(const std::string& nameOrId, int& index, std::string& id) const;
    std::vector<std::string> m_buildList;
    std::unique_ptr<Scene> m_active;
    std::unique_ptr<Scene> m_persistent;
    std::unique_ptr<Pending> m_pending;
    std::vector<std::shared_ptr<SceneLoad>> m_async;
    std::unordered_map<std::string, std::function<void(Scene&)>> m_builders;
};

struct RuntimeOptions {
    /// When > 0 each frame advances a manual clock by this much (headless, tests).
    double fixedFrameDelta = 0.0;
    std::shared_ptr<Clock>
        clock;  ///< default: a manual clock when fixedFrameDelta > 0, else the system clock
};

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();

    SceneManager& Scenes() { return m_scenes; }
    Scene& ActiveScene() { return m_scenes.ActiveScene(); }

    template <class T>
    T* GetModule() const {
        for (auto& m : m_modules)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }
    void AddModule(std::unique_ptr<EngineModule> module);

    /// Runs one frame.
    void Step();
    /// Runs frames until Quit() or `maxFrames` frames (negative: no limit). Returns the exit code.
    int Run(int64_t maxFrames = -1);
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return m_quit; }
    int ExitCode() const { return m_exitCode; }
    int64_t FramesRun() const { return m_framesRun; }

    /// Focus of the window changed: delivered to every component's focus hook.
    void NotifyFocus(bool focused);
    bool HasFocus() const { return m_focused; }

    /// Called after each frame with its real duration in seconds (for the run summary).
    Signal<double> frameFinished;

    /// Fixed-step accumulator: physics steps due this frame on scaled time.
    int PhysicsStepsDue();

  private:
    RuntimeOptions m_options;
    SceneManager m_scenes;
    std::vector<std::unique_ptr<EngineModule>> m_modules;
    double m_physicsAccumulator = 0;
    bool m_quit = false;
    bool m_focused = true;
    int m_exitCode = 0;
    int64_t m_framesRun = 0;
};

}  // namespace engine

#pragma once
// How the scene manager gets scenes from files without knowing their format. The content layer registers
// the one loader from a static initialiser (engine/content/SceneFiles.cpp); core only calls it through
// this interface, so core never includes content.
#include <memory>
#include <string>

namespace engine {

class Scene;

/// A scene file read and parsed but not yet built, with whatever went wrong while reading it.
class SceneFile {
  public:
    virtual ~SceneFile() = default;
};

class SceneLoader {
  public:
    virtual ~SceneLoader() = default;

    /// Whether a scene file with this asset id exists. Any thread.
    virtual bool Exists(const std::string& id) const = 0;
    /// Reads and parses the file. Never null: a missing or broken file comes back holding its errors,
    /// which Build reports. Any thread (background loads call it on a worker).
    virtual std::shared_ptr<const SceneFile> Read(const std::string& id) const = 0;
    /// Logs the file's load errors and builds its objects into `scene`, running their creation hooks.
    /// A file another loader read is refused with a log line. Main thread only.
    virtual void Build(const SceneFile& file, Scene& scene) const = 0;

    /// The registered loader, or null in a program without the content layer (scene builders only).
    static std::shared_ptr<const SceneLoader> Current();
    /// Installs the loader and hands back the one it replaces; reads already under way keep the loader
    /// they started with alive.
    static std::shared_ptr<const SceneLoader> Register(std::shared_ptr<const SceneLoader> loader);
};

}  // namespace engine

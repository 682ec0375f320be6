// Scene files for the scene manager: JSON with an "objects" array of template nodes, read through Assets.
#include <memory>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {

// Carries the read errors along with the JSON, because the LoadContext of Read is gone by the time
// Build reports them.
struct JsonSceneFile final : SceneFile {
    std::string id;
    Json json;
    std::vector<LoadError> errors;
};

class JsonSceneLoader final : public SceneLoader {
  public:
    bool Exists(const std::string& id) const override { return Assets::Exists(id); }

    // Returns a file even when reading fails: the failure stays in `errors`, and nothing is logged
    // here.
    std::shared_ptr<const SceneFile> Read(const std::string& id) const override {
        auto file = std::make_shared<JsonSceneFile>();
        file->id = id;
        LoadContext ctx(id);
        Assets::ReadJson(id, file->json, ctx);
        file->errors = ctx.Errors();
        return file;
    }

    void Build(const SceneFile& base, Scene& scene) const override {
        const auto* read = dynamic_cast<const JsonSceneFile*>(&base);
        if (!read) {
            LogError("A scene file read by another loader cannot be built from JSON");
            return;
        }
        const JsonSceneFile& file = *read;
        for (auto& e : file.errors) LogError("{0}", e.ToString());
        LoadContext ctx(file.id);
        const Json& j = file.json;
        if (j.is_object() && j.contains("objects")) {
            std::vector<Template::Node> nodes;
            auto scope = ctx.Push("objects");
            // Errors inside the nodes are logged but do not stop the build: nodes that parsed are
            // still created, whatever this returns.
            Template::ParseNodes(j["objects"], nodes, ctx);
            ctx.LogErrors();
            InstantiateNodes(nodes, scene, file.id);
        } else if (file.errors.empty()) {
            // Needs an error-free read, so a file that could not be read is not also reported as
            // lacking objects.
            LogError("{0}: scene file has no \"objects\" array", file.id);
        }
    }
};

// Runs during static initialisation, so no other code has to call into this unit to register the
// loader.
const bool s_registered [[maybe_unused]] = [] {
    SceneLoader::Register(std::make_unique<JsonSceneLoader>());
    return true;
}();

}  // namespace

}  // namespace engine

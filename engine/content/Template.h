#pragma once
// Templates: object trees described in JSON, instantiated any number of times.
//
// {"type": "template", "root": NODE} where NODE is
//   {"name": "Enemy", "tag": "Obstacle", "layer": "Enemy", "active": true,
//    "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0] (Euler degrees) or {"quat": [x,y,z,w]},
//                  "scale": [1, 1, 1]},
//    "components": [{"type": "Sword", "m_speed": 3, "m_blade": "Sword/Blade"}],
//    "children": [NODE, {"template": "templates/other", "name": "...", "transform": {...}}]}
// References inside are paths from the template root; other assets are named by id.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"

namespace engine {

class Template {
  public:
    struct ComponentData {
        const TypeInfo* type = nullptr;
        Json raw;                                                      // the component's JSON object
        std::vector<std::pair<const FieldInfo*, const Json*>> fields;  // into raw, resolved at load
        std::vector<std::string> fieldPaths;                           // JSON path of each field
        bool enabled = true;
    };
    struct Node {
        std::string name = "GameObject";
        std::string tag = "Untagged";
        int layer = 0;
        bool active = true;
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
        std::vector<ComponentData> components;
        std::vector<Node> children;
        std::shared_ptr<const Template> nested;  // a child that is an instance of another template
        bool hasName = false, hasTransform = false, hasActive = false;
        std::string jsonPath;
    };

    /// Parses and checks a template node tree (types, fields, references). Null when there were errors.
    static std::shared_ptr<Template> FromJson(const std::string& id, const Json& rootNode, LoadContext& ctx);
    /// Parses a list of root nodes (a scene's objects).
    static bool ParseNodes(const Json& nodes, std::vector<Node>& out, LoadContext& ctx);

    const std::string& Id() const { return m_id; }
    const Node& Root() const { return m_root; }
    const std::string& Name() const { return m_root.name; }
    size_t NodeCount() const;

    /// The JSON of the first component of that type on the root (or at `path`), without instantiating.
    const Json* FindComponentJson(std::string_view typeName, std::string_view path = "") const;
    /// Fills `out` from the root's first component of T's type. References are left empty.
    template <class T>
    bool ReadComponent(T& out, std::string_view path = "") const {
        const TypeInfo* info = TypeRegistry::Of<T>();
        if (!info) return false;
        const Json* j = FindComponentJson(info->name, path);
        if (!j) return false;
        LoadContext ctx(m_id);
        ctx.resolveRefs = false;
        info->ReadFields(&out, *j, ctx, {"type"});
        return ctx.Ok();
    }

  private:
    std::string m_id;
    Node m_root;
};

template <>
struct AssetLoader<Template> {
    static std::shared_ptr<Template> Load(const std::string& id, LoadContext& ctx);
};

/// Builds a fresh tree from a template. Creation hooks of its active objects run inside, in tree order,
/// after every field is set and every inner reference points into the new tree.
GameObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
GameObject& Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent = nullptr);
/// Clones a live object and its children; references into the cloned tree point to the copies.
GameObject& Instantiate(GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
/// Null (with a log line) when the reference is empty or fails to load.
GameObject* Instantiate(const AssetRef<Template>& tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const AssetRef<Template>& tmpl, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);

/// Builds nodes as root objects of `scene` (used by the scene loader).
void InstantiateNodes(const std::vector<Template::Node>& nodes, Scene& scene,
                      const std::string& fileForErrors);

}  // namespace engine

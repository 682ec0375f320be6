/*
 * Turns JSON node trees into checked templates, and builds live object trees from those templates
 * or from other live objects. Parsing keeps the JSON of each component and then looks up its
 * reference paths among the parsed nodes. Spawning reads the same JSON again into new components
 * and collects their references as deferred callbacks. Cloning instead copies fields between live
 * components, through a map from originals to copies. In each path the objects are built first,
 * references are filled in next and activation comes last, so creation hooks find the tree
 * complete.
 */
#include "engine/content/Template.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// Writes only the parts that `j` names; the others keep the values the node already has. A bad key
// does not end the loop, so one load can report several errors.
bool ReadTransform(const Json& j, Template::Node& n, LoadContext& ctx) {
    if (!j.is_object()) return detail::TypeError(ctx, "an object", j);
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto s = ctx.Push(it.key());
        if (it.key() == "position") {
            ok &= FieldCodec<Vec3>::Read(it.value(), n.position, ctx);
        } else if (it.key() == "rotation") {
            // Read into a temporary so that a failed read leaves n.rotation untouched. "rotation"
            // and "quat" share that field: if both are given, the one visited later wins.
            Vec3 e;
            if (FieldCodec<Vec3>::Read(it.value(), e, ctx))
                n.rotation = Euler(e);
            else
                ok = false;
        } else if (it.key() == "quat") {
            ok &= FieldCodec<Quat>::Read(it.value(), n.rotation, ctx);
        } else if (it.key() == "scale") {
            // A bare number stands for all three axes, so 2 means the same as [2, 2, 2].
            float uniform = 1;
            if (it.value().is_number()) {
                if (FieldCodec<float>::Read(it.value(), uniform, ctx))
                    n.scale = Vec3(uniform);
                else
                    ok = false;
            } else
                ok &= FieldCodec<Vec3>::Read(it.value(), n.scale, ctx);
        } else {
            ctx.Error("unknown transform key \"" + it.key() + "\"");
            ok = false;
        }
    }
    return ok;
}

// When the component cannot be identified, returns false with out.type still unset. Past that
// point out.type is set, and a bad field is merely left out of `fields`. ParseNode relies on this
// difference to decide what it can keep.
bool ParseComponent(const Json& j, Template::ComponentData& out, LoadContext& ctx) {
    if (!j.is_object()) return detail::TypeError(ctx, "a component object", j);
    if (!j.contains("type") || !j["type"].is_string()) {
        ctx.Error("component without \"type\"");
        return false;
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->isComponent) {
        auto s = ctx.Push("type");
        ctx.Error("unknown component \"" + typeName + "\"");
        return false;
    }
    out.type = type;
    out.raw = j;
    bool ok = true;
    // Check every value against a throwaway instance so type errors surface at load, not at spawn.
    std::unique_ptr<Component> probe = type->createComponent();
    // Walks the copy in out.raw, not `j`, because `fields` stores pointers to these values. They
    // are read again at each spawn, when `j` may no longer exist.
    for (auto it = out.raw.begin(); it != out.raw.end(); ++it) {
        if (it.key() == "type") continue;
        // Handled before the field lookup, so a reflected field called "enabled" could not be set
        // from JSON.
        if (it.key() == "enabled") {
            auto s = ctx.Push("enabled");
            ok &= FieldCodec<bool>::Read(it.value(), out.enabled, ctx);
            continue;
        }
        auto s = ctx.Push(it.key());
        const FieldInfo* f = type->FindField(it.key());
        if (!f) {
            ctx.Error("unknown field \"" + it.key() + "\" of " + type->name);
            ok = false;
            continue;
        }
        if (!f->read(probe.get(), it.value(), ctx)) {
            ok = false;
            continue;
        }
        // `fields` and `fieldPaths` must grow together: CheckRefs uses the index of a field to
        // find the path for its error message.
        out.fields.emplace_back(f, &it.value());
        out.fieldPaths.push_back(ctx.Path());
    }
    return ok;
}

// Fills `n` as far as it can and returns false if something was wrong. Children recurse through
// here, and a failed child is still added; its false result travels up instead. Only a bad
// "template" value or a non-object ends the parse early.
bool ParseNode(const Json& j, Template::Node& n, LoadContext& ctx) {
    if (!j.is_object()) return detail::TypeError(ctx, "an object node", j);
    n.jsonPath = ctx.Path();
    bool ok = true;
    // Loaded ahead of the key loop, so the template's root name is in place as the default
    // whatever the order of the keys. This inherited name does not set hasName; a "name" key
    // replaces it and does.
    if (j.contains("template")) {
        auto s = ctx.Push("template");
        if (!j["template"].is_string()) return detail::TypeError(ctx, "a template id", j["template"]);
        std::string id = j["template"].get<std::string>();
        if (!Assets::Exists(id)) {
            ctx.Error("no template \"" + id + "\"");
            return false;
        }
        n.nested = Assets::Load<Template>(id);
        if (!n.nested) {
            ctx.Error("template \"" + id + "\" failed to load");
            return false;
        }
        n.name = n.nested->Root().name;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        auto s = ctx.Push(key);
        if (key == "template") continue;
        if (key == "name") {
            ok &= FieldCodec<std::string>::Read(v, n.name, ctx);
            n.hasName = true;
        } else if (key == "tag") {
            ok &= FieldCodec<std::string>::Read(v, n.tag, ctx);
        } else if (key == "layer") {
            if (v.is_string()) {
                n.layer = Layers::NameToLayer(v.get<std::string>());
                if (n.layer < 0) {
                    ctx.Error("unknown layer \"" + v.get<std::string>() + "\"");
                    // Replaces the negative result of the failed lookup; the node still counts as
                    // failed.
                    n.layer = 0;
                    ok = false;
                }
            } else {
                ok &= FieldCodec<int>::Read(v, n.layer, ctx);
            }
        } else if (key == "active") {
            ok &= FieldCodec<bool>::Read(v, n.active, ctx);
            n.hasActive = true;
        } else if (key == "transform") {
            ok &= ReadTransform(v, n, ctx);
            // The flag covers the transform as a whole: over a nested template, a node that gives
            // only "position" also replaces the template root's rotation and scale with its own
            // values.
            n.hasTransform = true;
        } else if (key == "components") {
            if (!v.is_array()) {
                ok = detail::TypeError(ctx, "an array", v);
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                auto si = ctx.Push(i);
                Template::ComponentData c;
                if (!ParseComponent(v[i], c, ctx)) ok = false;
                // Keep what parsed so reference checks still report on it; the load fails anyway.
                if (c.type) n.components.push_back(std::move(c));
            }
        } else if (key == "children") {
            if (!v.is_array()) {
                ok = detail::TypeError(ctx, "an array", v);
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                auto si = ctx.Push(i);
                Template::Node child;
                ok &= ParseNode(v[i], child, ctx);
                n.children.push_back(std::move(child));
            }
        } else {
            ctx.Error("unknown key \"" + key + "\"");
            ok = false;
        }
    }
    return ok;
}

// Follows a path by child names, starting below `root`, whose own name is not part of it. For
// "Sword/Blade" the first pass finds the child "Sword" and leaves "Blade" for the second. An empty
// path gives `root` itself, a missing name gives null, and among children of the same name in one
// list the first wins.
const Template::Node* FindNode(const Template::Node& root, std::string_view path) {
    const Template::Node* cur = &root;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Stays on the current node, so "Sword//Blade" and "./Sword/Blade" both mean
        // "Sword/Blade".
        if (part.empty() || part == ".") continue;
        const Template::Node* next = nullptr;
        auto search = [&](const std::vector<Template::Node>& list) {
            for (auto& c : list)
                if (c.name == part) {
                    next = &c;
                    return;
                }
        };
        search(cur->children);
        // Children from a nested template are not merged into the node until spawn, so they need a
        // second search, made only if the node's own children have no match.
        if (!next && cur->nested) search(cur->nested->Root().children);
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

// Collects the reference paths of every component in a node tree (without the nested templates, which
// were checked when they loaded) and reports those that name nothing.
void CheckRefs(const Template::Node& root, const std::vector<const Template::Node*>& roots,
               LoadContext& ctx) {
    std::function<void(const Template::Node&)> walk = [&](const Template::Node& n) {
        for (auto& c : n.components) {
            // Reading the fields again makes the codecs queue their references in probeCtx. Only
            // the paths are used: the callbacks point into `probe`, which dies with this
            // iteration, so they must not be called. Fields that failed to read never got into
            // `fields`, so their errors are not repeated.
            LoadContext probeCtx(ctx.File());
            auto probe = c.type->createComponent();
            for (size_t i = 0; i < c.fields.size(); ++i) {
                // One field may queue several references, as a list does. If field 0 queued two,
                // `before` is 2 for field 1, and the entries from 2 on are reported under its
                // path.
                size_t before = probeCtx.PendingRefs().size();
                c.fields[i].first->read(probe.get(), *c.fields[i].second, probeCtx);
                for (size_t k = before; k < probeCtx.PendingRefs().size(); ++k) {
                    const std::string& path = probeCtx.PendingRefs()[k].objectPath;
                    if (path.empty()) continue;
                    bool found = false;
                    // An empty list means a template, whose paths start below `root`. ParseNodes
                    // calls this once per kept node, so its list has at least one entry.
                    if (roots.empty()) {
                        found = FindNode(root, path) != nullptr;
                    } else {
                        // Scene files: the first part names a root object.
                        size_t slash = path.find('/');
                        std::string_view head = std::string_view(path).substr(0, slash);
                        // For "Door/Handle", `head` is "Door", and "Handle" is looked up below
                        // each root of that name until one has it. A path without a slash needs
                        // only the root.
                        for (auto* r : roots)
                            if (r->name == head &&
                                (slash == std::string::npos || FindNode(*r, path.substr(slash + 1)))) {
                                found = true;
                                break;
                            }
                    }
                    if (!found)
                        ctx.ErrorAt(c.fieldPaths[i], "reference \"" + path + "\" resolves to nothing");
                }
            }
        }
        for (auto& ch : n.children) walk(ch);
    };
    walk(root);
}

}  // namespace

// Makes objects in one scene and leaves activation to the caller. Build and AddComponents append
// to `refs` and `refRoots` in step: refRoots[i] is the object from which the path of refs[i] is
// followed, or null for the root handed to Resolve.
class TemplateBuilder {
  public:
    Scene& scene;
    std::string file;

    static GameObject& CloneTree(GameObject& original, Transform* parent, Scene& scene, CloneContext& ctx,
                                 std::vector<std::pair<Component*, Component*>>& pairs);

    // Builds without running hooks. Returns the root of the new tree.
    GameObject& Build(const Template::Node& node, Transform* parent, GameObject* refRoot,
                      std::vector<LoadContext::PendingRef>& refs, std::vector<GameObject*>& refRoots) {
        // The nested template is built as a whole, and this node's overrides and additions then go
        // on top. The template's own references use separate lists, so that they can be resolved
        // here under its own id in error messages.
        if (node.nested) {
            std::vector<LoadContext::PendingRef> innerRefs;
            std::vector<GameObject*> innerRoots;
            GameObject& go = Build(node.nested->Root(), parent, nullptr, innerRefs, innerRoots);
            // Done before the outer node adds its children, so the template's paths cannot pick up
            // an added child that shares a name with one of its own.
            Resolve(go, innerRefs, innerRoots, node.nested->Id());
            if (node.hasName) go.SetName(node.name);
            if (node.hasActive) go.m_activeSelf = node.active;
            if (node.hasTransform) {
                go.GetTransform().SetLocalPositionAndRotation(node.position, node.rotation);
                go.GetTransform().SetLocalScale(node.scale);
            }
            // Additions come from the outer template, so their references go into the outer lists
            // and wait for the caller to resolve them.
            for (auto& child : node.children) Build(child, &go.GetTransform(), refRoot, refs, refRoots);
            AddComponents(go, node, refs, refRoots, refRoot);
            return go;
        }
        auto owned = std::unique_ptr<GameObject>(new GameObject(node.name, scene));
        // Taken before ownership passes to the scene, because `owned` is empty afterwards.
        GameObject& go = *owned;
        go.m_constructing = true;
        go.m_tag = node.tag;
        go.m_layer = node.layer;
        go.m_activeSelf = node.active;
        scene.AddObject(std::move(owned));
        Transform& t = go.GetTransform();
        t.m_localPosition = node.position;
        t.m_localRotation = node.rotation;
        t.m_localScale = node.scale;
        if (parent) {
            // Both sides of the parent link are written by hand here and must agree.
            t.m_parent = parent;
            parent->m_children.push_back(&t);
        }
        // The members above were set directly, so the transform is marked once its local values
        // and parent are final.
        t.MarkDirty();
        // A node built without a refRoot takes that role for itself and the nodes below it, so a
        // component deep in the tree also gives its paths from the top.
        AddComponents(go, node, refs, refRoots, refRoot ? refRoot : &go);
        for (auto& child : node.children) Build(child, &t, refRoot ? refRoot : &go, refs, refRoots);
        return go;
    }

    void AddComponents(GameObject& go, const Template::Node& node, std::vector<LoadContext::PendingRef>& refs,
                       std::vector<GameObject*>& refRoots, GameObject* refRoot) {
        for (auto& data : node.components) {
            std::unique_ptr<Component> c = data.type->createComponent();
            LoadContext ctx(file);
            // A field absent from the JSON keeps its constructor default. The results are ignored
            // because ParseComponent kept only fields that had already read without error.
            for (size_t i = 0; i < data.fields.size(); ++i)
                data.fields[i].first->read(c.get(), *data.fields[i].second, ctx);
            // The callbacks hold addresses inside the component. These stay good when `c` is moved
            // into the object below, since only the owning pointer changes hands.
            for (auto& r : ctx.PendingRefs()) {
                refs.push_back(std::move(r));
                refRoots.push_back(refRoot);
            }
            Component& ref = *c;
            ref.m_enabled = data.enabled;
            go.AttachComponent(std::move(c), data.type);
        }
    }

    // Follows each path from its base object and lets the callback store the result. The callback
    // also returns false when the object exists but lacks the wanted component, so that is logged
    // too. One failure does not stop the rest, and an empty path leaves the field as it was read.
    void Resolve(GameObject& root, std::vector<LoadContext::PendingRef>& refs,
                 std::vector<GameObject*>& roots, const std::string& errFile) {
        for (size_t i = 0; i < refs.size(); ++i) {
            auto& r = refs[i];
            if (r.objectPath.empty()) continue;
            GameObject* base = roots[i] ? roots[i] : &root;
            Transform* t = base->GetTransform().Find(r.objectPath);
            if (!t || !r.assign(&t->GetGameObject()))
                LogError("{0}: reference \"{1}\" resolves to nothing", errFile, r.objectPath);
        }
    }
};

// References are checked even after a parse error, so one load reports both kinds. CheckRefs
// returns nothing; its findings count through ctx.Ok(). After an error of either kind the result
// is null, not a partial template.
std::shared_ptr<Template> Template::FromJson(const std::string& id, const Json& rootNode, LoadContext& ctx) {
    auto t = std::make_shared<Template>();
    t->m_id = id;
    bool ok = ParseNode(rootNode, t->m_root, ctx);
    CheckRefs(t->m_root, {}, ctx);
    return ok && ctx.Ok() ? t : nullptr;
}

// Drops nodes that fail and keeps the others in `out`, so a false result does not mean an empty
// list. References to a dropped node are reported as well, because only kept nodes serve as roots.
bool Template::ParseNodes(const Json& nodes, std::vector<Node>& out, LoadContext& ctx) {
    if (!nodes.is_array()) return detail::TypeError(ctx, "an array of objects", nodes);
    bool ok = true;
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto s = ctx.Push(i);
        Node n;
        if (ParseNode(nodes[i], n, ctx))
            out.push_back(std::move(n));
        else
            ok = false;
    }
    // Pointers are taken only once `out` is complete, as a later push_back could move the nodes.
    std::vector<const Node*> roots;
    for (auto& n : out) roots.push_back(&n);
    for (auto& n : out) CheckRefs(n, roots, ctx);
    return ok && ctx.Ok();
}

size_t Template::NodeCount() const {
    std::function<size_t(const Node&)> count = [&](const Node& n) {
        size_t c = 1;
        // The node and the root of its nested template become one object, hence the minus one. A
        // nested template of 3 nodes plus one added child counts 1 + 2 + 1 = 4.
        if (n.nested) c += n.nested->NodeCount() - 1;
        for (auto& ch : n.children) c += count(ch);
        return c;
    };
    return count(m_root);
}

// Gives the whole JSON object of the first match, including its "type" key, or null if the path or
// the type is not found. Components listed on the node come before those of its nested template.
// The pointer leads into template data and is good only while that template lives.
const Json* Template::FindComponentJson(std::string_view typeName, std::string_view path) const {
    const Node* n = FindNode(m_root, path);
    if (!n) return nullptr;
    for (auto& c : n->components)
        if (c.type->name == typeName) return &c.raw;
    if (n->nested) return n->nested->FindComponentJson(typeName);
    return nullptr;
}

std::shared_ptr<Template> AssetLoader<Template>::Load(const std::string& id, LoadContext& ctx) {
    Json j;
    if (!Assets::ReadJson(id, j, ctx)) return nullptr;
    const char* shape = "{\"type\": \"template\", \"root\": {...}}";
    if (!JsonReader(ctx).TypeIs(j, "template", shape)) return nullptr;
    if (!j.contains("root")) {
        ctx.Error(std::string("expected ") + shape);
        return nullptr;
    }
    // Stays in scope until the return, so that error paths from the parse start at "root".
    auto s = ctx.Push("root");
    return Template::FromJson(id, j["root"], ctx);
}

// A child is made in the scene of its parent, so `parent` must already be in one. Without a
// parent, the active scene of the current runtime is used.
static Scene& SceneFor(Transform* parent) {
    return parent ? *parent->GetGameObject().GetScene() : Runtime::Current().ActiveScene();
}

GameObject& Instantiate(const Template& tmpl, Transform* parent) {
    Scene& scene = SceneFor(parent);
    TemplateBuilder b{scene, tmpl.Id()};
    std::vector<LoadContext::PendingRef> refs;
    std::vector<GameObject*> roots;
    GameObject& root = b.Build(tmpl.Root(), parent, nullptr, refs, roots);
    b.Resolve(root, refs, roots, tmpl.Id());
    // Only a parentless object is listed as a scene root; any other is reached through its parent,
    // which Build has already linked.
    if (!parent) scene.AddRoot(root);
    scene.ActivateTree(root);
    return root;
}

GameObject& Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    Scene& scene = SceneFor(parent);
    TemplateBuilder b{scene, tmpl.Id()};
    std::vector<LoadContext::PendingRef> refs;
    std::vector<GameObject*> roots;
    GameObject& root = b.Build(tmpl.Root(), parent, nullptr, refs, roots);
    b.Resolve(root, refs, roots, tmpl.Id());
    if (!parent) scene.AddRoot(root);
    // Placed after the build, when the parent link exists, and before activation, so hooks see the
    // final position. This overrides the position and rotation of the template root but not its
    // scale.
    root.GetTransform().SetPositionAndRotation(position, rotation);
    scene.ActivateTree(root);
    return root;
}

// A missing template is logged and gives null, so callers must check the result, unlike with the
// overloads that return a reference.
GameObject* Instantiate(const AssetRef<Template>& tmpl, Transform* parent) {
    auto t = tmpl.Get();
    if (!t) {
        LogError("Cannot instantiate \"{0}\": template missing", tmpl.Id());
        return nullptr;
    }
    return &Instantiate(*t, parent);
}

GameObject* Instantiate(const AssetRef<Template>& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    auto t = tmpl.Get();
    if (!t) {
        LogError("Cannot instantiate \"{0}\": template missing", tmpl.Id());
        return nullptr;
    }
    return &Instantiate(*t, position, rotation, parent);
}

void InstantiateNodes(const std::vector<Template::Node>& nodes, Scene& scene, const std::string& file) {
    TemplateBuilder b{scene, file};
    std::vector<LoadContext::PendingRef> refs;
    std::vector<GameObject*> refRoots;
    std::vector<GameObject*> roots;
    for (auto& n : nodes) {
        size_t before = refs.size();
        GameObject& root = b.Build(n, nullptr, nullptr, refs, refRoots);
        // Scene references name a root object first: resolve them against the scene, not the node.
        for (size_t i = before; i < refs.size(); ++i) refRoots[i] = nullptr;
        scene.AddRoot(root);
        roots.push_back(&root);
    }
    // Runs once all roots are in the scene, so the first node may refer to the last: "Door/Handle"
    // works even if "Door" comes later in the file. References inside nested templates were
    // already resolved by Build.
    for (size_t i = 0; i < refs.size(); ++i) {
        auto& r = refs[i];
        if (r.objectPath.empty()) continue;
        GameObject* target = scene.Find(r.objectPath);
        if (!target || !r.assign(target))
            LogError("{0}: reference \"{1}\" resolves to nothing", file, r.objectPath);
    }
    // Every object of the scene exists before any creation hook runs.
    for (GameObject* root : roots) scene.ActivateTree(*root);
}

// --- cloning live objects -------------------------------------------------------------------------------

GameObject& TemplateBuilder::CloneTree(GameObject& original, Transform* parent, Scene& scene,
                                       CloneContext& ctx,
                                       std::vector<std::pair<Component*, Component*>>& pairs) {
    // Copies the tree and the built-in state only. Component fields stay at their constructor
    // values until the caller runs CopyFields over `pairs`.
    auto owned = std::unique_ptr<GameObject>(new GameObject(original.Name(), scene));
    GameObject& go = *owned;
    go.m_constructing = true;
    go.m_tag = original.Tag();
    go.m_layer = original.Layer();
    go.m_activeSelf = original.ActiveSelf();
    scene.AddObject(std::move(owned));
    // Keyed by the id of the original, so that Remap can turn a reference to it into one to the
    // copy.
    ctx.map[original.GetInstanceId().Packed()] = &go;
    Transform& t = go.GetTransform();
    const Transform& ot = original.GetTransform();
    t.m_localPosition = ot.LocalPosition();
    t.m_localRotation = ot.LocalRotation();
    t.m_localScale = ot.LocalScale();
    if (parent) {
        t.m_parent = parent;
        parent->m_children.push_back(&t);
    }
    t.MarkDirty();
    for (auto& c : original.Components()) {
        if (c->IsDestroyRequested()) continue;
        const TypeInfo* type = TypeRegistry::Of(*c);
        if (!type || !type->createComponent) {
            // Only this component is skipped; the rest of the object is still cloned.
            LogError("Cannot clone component of \"{0}\": its type is not registered", original.Name());
            continue;
        }
        std::unique_ptr<Component> copy = type->createComponent();
        ctx.map[c->GetInstanceId().Packed()] = copy.get();
        // Both are plain pointers; the copy's stays good after the move below because the object
        // itself does not move.
        pairs.emplace_back(copy.get(), c.get());
        copy->m_enabled = c->Enabled();
        go.AttachComponent(std::move(copy), type);
    }
    for (Transform* child : ot.Children())
        if (!child->GetGameObject().IsDestroyRequested())
            CloneTree(child->GetGameObject(), &t, scene, ctx, pairs);
    return go;
}

// Copies current values, not template JSON, and only those of reflected fields; other members
// start as the constructor leaves them. Without a parent the copy goes into the active scene, even
// if the original is in another.
GameObject& Instantiate(GameObject& original, Transform* parent) {
    Scene& scene = SceneFor(parent);
    CloneContext ctx;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject& root = TemplateBuilder::CloneTree(original, parent, scene, ctx, pairs);
    // Waits for the whole tree, because a component on the root may refer to a child that was
    // cloned after it. References into the tree then go to the copies, while those to objects
    // outside it keep their target. CloneTree adds a pair only for a registered type, so the
    // lookup is not checked for null.
    for (auto& [copy, src] : pairs) TypeRegistry::Of(*copy)->CopyFields(copy, src, ctx);
    if (!parent) scene.AddRoot(root);
    scene.ActivateTree(root);
    return root;
}

GameObject& Instantiate(GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    Scene& scene = SceneFor(parent);
    CloneContext ctx;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject& root = TemplateBuilder::CloneTree(original, parent, scene, ctx, pairs);
    for (auto& [copy, src] : pairs) TypeRegistry::Of(*copy)->CopyFields(copy, src, ctx);
    if (!parent) scene.AddRoot(root);
    // Comes before activation so that hooks see the requested placement; the scale taken from the
    // original stays.
    root.GetTransform().SetPositionAndRotation(position, rotation);
    scene.ActivateTree(root);
    return root;
}

}  // namespace engine

/*
 * Maps asset ids to JSON files under a list of root folders, holds the cache shared by loads, and
 * checks a whole content tree for errors. An id passes through Resolve to a path and then through
 * ReadJson, which reports to the caller's LoadContext; the curve and gradient loaders and the core
 * validators build on that step. CheckAll picks a validator or a registered type by each file's
 * "type" and gathers what they report. The tables are function-local statics, so the registrations
 * that run during static initialisation find them already constructed.
 */
#include "engine/content/Assets.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace engine {

// Both readers are defined in Reflection.cpp; a change to their parameters there must be repeated
// here, or the calls below no longer link.
bool ReadCurveJson(const Json& v, Curve& out, LoadContext& ctx);
bool ReadGradientJson(const Json& v, Gradient& out, LoadContext& ctx);

namespace {
// Order is priority: Resolve takes the first root that has the file. The default is a relative
// path, so it depends on the working directory.
std::vector<std::filesystem::path>& RootList() {
    static std::vector<std::filesystem::path> roots{"content"};
    return roots;
}
std::map<std::string, Assets::Validator>& Validators() {
    static std::map<std::string, Assets::Validator> v;
    return v;
}
}  // namespace

void Assets::SetRoots(std::vector<std::filesystem::path> roots) {
    std::lock_guard lock(Mutex());
    RootList() = std::move(roots);
    // Entries are keyed by type and id, not by path, so an asset from the old roots would
    // otherwise answer for the same id under the new ones.
    Cache().clear();
}
const std::vector<std::filesystem::path>& Assets::Roots() {
    return RootList();
}

// Tries the exact name before the ".json" name within one root, then goes on to the next root.
// With roots "a" and "b", the id "ui/menu" is looked up as a/ui/menu, a/ui/menu.json, b/ui/menu,
// b/ui/menu.json. An empty path means not found.
std::filesystem::path Assets::Resolve(const std::string& id) {
    // Joining a root with an id that starts with '/' would discard the root, and ".." could climb
    // out of it. The search is for a plain substring, so "a..b" is refused too.
    if (id.empty() || id.find("..") != std::string::npos || id.front() == '/') return {};
    std::error_code ec;
    for (auto& root : RootList()) {
        std::filesystem::path p = root / id;
        if (std::filesystem::is_regular_file(p, ec)) return p;
        std::filesystem::path j = root / (id + ".json");
        if (std::filesystem::is_regular_file(j, ec)) return j;
    }
    return {};
}

// Opens and parses the file anew on each call, without touching the cache. On failure the reason
// is in ctx and `out` is unchanged.
bool Assets::ReadJson(const std::string& id, Json& out, LoadContext& ctx) {
    std::filesystem::path p = Resolve(id);
    if (p.empty()) {
        ctx.Error("asset \"" + id + "\" not found");
        return false;
    }
    return JsonReader(ctx).ReadFile(p, out);
}

// The type is part of the key, so one id loaded as two types has two entries. The pointer is
// untyped: a reader must cast it back to the type in the key.
std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, Assets::KeyHash>&
Assets::Cache() {
    static std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyHash> c;
    return c;
}
std::unordered_set<std::pair<std::type_index, std::string>, Assets::KeyHash>& Assets::Loading() {
    static std::unordered_set<std::pair<std::type_index, std::string>, KeyHash> s;
    return s;
}
// Recursive, so a thread that already holds it can call SetRoots or ClearCache without blocking
// itself.
std::recursive_mutex& Assets::Mutex() {
    static std::recursive_mutex m;
    return m;
}
void Assets::ClearCache() {
    std::lock_guard lock(Mutex());
    Cache().clear();
}

// Registering a name again replaces the earlier validator.
void Assets::RegisterValidator(const std::string& typeName, Validator v) {
    Validators()[typeName] = std::move(v);
}
const Assets::Validator* Assets::FindValidator(const std::string& typeName) {
    auto it = Validators().find(typeName);
    return it == Validators().end() ? nullptr : &it->second;
}

// Collects the ids first, then checks each with its own LoadContext so that its errors carry its
// own file name. The map gives results in id order and keeps one file per id.
std::vector<LoadError> Assets::CheckAll() {
    std::vector<LoadError> errors;
    std::map<std::string, std::filesystem::path> ids;  // first root wins, as in Resolve
    for (auto& root : RootList()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file() || it->path().extension() != ".json") continue;
            // Under root "content", content/fx/smoke.json becomes "fx/smoke", with forward slashes
            // on any platform, which Resolve turns back into the same file.
            std::string id = std::filesystem::relative(it->path(), root).replace_extension().generic_string();
            ids.emplace(id, it->path());
        }
    }
    for (auto& [id, path] : ids) {
        LoadContext ctx(std::filesystem::relative(path).generic_string());
        Json json;
        if (!ReadJson(id, json, ctx)) {
            errors.insert(errors.end(), ctx.Errors().begin(), ctx.Errors().end());
            continue;
        }
        const Json* typeJson = JsonMember(json, "type");
        // JsonMember also gives nullptr when the top level is not an object, so a bare array ends
        // up here as well.
        if (!typeJson) {
            ctx.Error("missing \"type\"");
        } else if (!typeJson->is_string()) {
            auto s = ctx.Push("type");
            detail::TypeError(ctx, "a string", *typeJson);
        } else {
            std::string type = typeJson->get<std::string>();
            // A validator takes precedence over a registered type of the same name. It gets the id
            // rather than the parsed value, so it reads the file itself.
            if (const Validator* v = FindValidator(type)) {
                try {
                    (*v)(id, ctx);
                } catch (const Json::exception& e) {
                    ctx.Error(std::string("unreadable value (") + e.what() + ")");
                }
            } else if (const TypeInfo* info = TypeRegistry::Find(type); info && info->createRecord) {
                // The record exists only so that the field readers have somewhere to write; it is
                // dropped afterwards. "type" is skipped because it selected the record.
                auto record = info->createRecord();
                info->ReadFields(record.get(), json, ctx, {"type"});
            } else {
                auto s = ctx.Push("type");
                ctx.Error("unknown asset type \"" + type + "\"");
            }
        }
        errors.insert(errors.end(), ctx.Errors().begin(), ctx.Errors().end());
    }
    return errors;
}

std::shared_ptr<Curve> AssetLoader<Curve>::Load(const std::string& id, LoadContext& ctx) {
    Json j;
    if (!Assets::ReadJson(id, j, ctx)) return nullptr;
    auto c = std::make_shared<Curve>();
    return ReadCurveJson(j, *c, ctx) ? c : nullptr;
}
std::shared_ptr<Gradient> AssetLoader<Gradient>::Load(const std::string& id, LoadContext& ctx) {
    Json j;
    if (!Assets::ReadJson(id, j, ctx)) return nullptr;
    auto g = std::make_shared<Gradient>();
    return ReadGradientJson(j, *g, ctx) ? g : nullptr;
}

namespace {
// The content types the core itself knows.
const bool s_coreValidators = [] {
    Assets::RegisterValidator("curve", [](const std::string& id, LoadContext& ctx) {
        Json j;
        Curve c;
        if (Assets::ReadJson(id, j, ctx)) ReadCurveJson(j, c, ctx);
    });
    Assets::RegisterValidator("gradient", [](const std::string& id, LoadContext& ctx) {
        Json j;
        Gradient g;
        if (Assets::ReadJson(id, j, ctx)) ReadGradientJson(j, g, ctx);
    });
    Assets::RegisterValidator("template", [](const std::string& id, LoadContext& ctx) {
        Json j;
        if (!Assets::ReadJson(id, j, ctx)) return;
        // Pushed before the test, so that a missing member is reported at /root and not at the top
        // of the file.
        auto s = ctx.Push("root");
        if (!j.contains("root")) {
            ctx.Error("missing \"root\"");
            return;
        }
        Template::FromJson(id, j["root"], ctx);
    });
    Assets::RegisterValidator("scene", [](const std::string& id, LoadContext& ctx) {
        Json j;
        if (!Assets::ReadJson(id, j, ctx)) return;
        auto s = ctx.Push("objects");
        if (!j.contains("objects")) {
            ctx.Error("missing \"objects\"");
            return;
        }
        std::vector<Template::Node> nodes;
        Template::ParseNodes(j["objects"], nodes, ctx);
    });
    Assets::RegisterValidator("scene_list", [](const std::string& id, LoadContext& ctx) {
        Json j;
        if (!Assets::ReadJson(id, j, ctx)) return;
        auto s = ctx.Push("scenes");
        if (!j.contains("scenes") || !j["scenes"].is_array()) {
            ctx.Error("expected an array of scene ids");
            return;
        }
        for (size_t i = 0; i < j["scenes"].size(); ++i) {
            auto si = ctx.Push(i);
            const Json& e = j["scenes"][i];
            // The kind is tested first because get<std::string> throws on anything but a string.
            if (!e.is_string() || !Assets::Exists(e.get<std::string>()))
                ctx.Error("no scene " + DescribeJson(e));
        }
    });
    return true;
}();
}  // namespace

}  // namespace engine

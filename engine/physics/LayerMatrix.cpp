/*
 * Keeps a symmetric table of colliding layer pairs, one 32-bit row per layer, and loads it from
 * JSON. Parsing gathers names and pairs first and writes the rows only when no error was found.
 * The shared matrix loads itself on first use, while a validator runs the same parser on a scratch
 * matrix. Each change raises a version number.
 */
#include "engine/physics/LayerMatrix.h"

#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"

namespace engine {

LayerMatrix::LayerMatrix() {
    m_rows.fill(0xffffffffu);
}

void LayerMatrix::Set(int a, int b, bool collide) {
    // An out-of-range layer changes nothing, not even the version. The check also keeps the shifts
    // below within the 32 bits of a row.
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return;
    if (collide) {
        // Both rows are written to keep the table symmetric: Set(3, 5, true) sets bit 5 of row 3
        // and bit 3 of row 5.
        m_rows[a] |= 1u << b;
        m_rows[b] |= 1u << a;
    } else {
        m_rows[a] &= ~(1u << b);
        m_rows[b] &= ~(1u << a);
    }
    ++m_version;
}

void LayerMatrix::Assign(const LayerMatrix& other) {
    m_rows = other.m_rows;
    // Counts on from this matrix's own version instead of copying the other's, which might equal
    // the present one and hide the change.
    ++m_version;
}

void LayerMatrix::SetAll(bool collide) {
    m_rows.fill(collide ? 0xffffffffu : 0u);
    ++m_version;
}

namespace {

struct PendingName {
    int slot;
    std::string name;
};

// Appends one list's name pairs to `out` as slot pairs. A missing key is valid and adds nothing. A
// bad item is reported and skipped, so the items after it are still checked.
bool ReadPairs(const Json& json, const char* key, std::vector<std::pair<int, int>>& out, LoadContext& ctx,
               const std::vector<PendingName>& extra) {
    if (!json.contains(key)) return true;
    auto scope = ctx.Push(key);
    const Json& list = json[key];
    if (!list.is_array()) {
        ctx.Error("expected an array of [layer, layer] pairs");
        return false;
    }
    auto resolve = [&](const Json& v, int& layer) {
        if (!v.is_string()) {
            ctx.Error("expected a layer name");
            return false;
        }
        std::string name = v.get<std::string>();
        // The file's own names come first: they are not defined until parsing succeeds, and not at
        // all when `defineLayers` is false.
        for (auto& e : extra)
            if (e.name == name) {
                layer = e.slot;
                return true;
            }
        layer = Layers::NameToLayer(name);
        if (layer < 0) {
            ctx.Error("unknown layer \"" + name + "\"");
            return false;
        }
        return true;
    };
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        auto item = ctx.Push(i);
        const Json& pair = list[i];
        if (!pair.is_array() || pair.size() != 2) {
            ctx.Error("expected a pair of layer names");
            ok = false;
            continue;
        }
        // -1 marks a name that did not resolve. Since &= does not short-circuit, the second name
        // is checked even when the first fails.
        int a = -1, b = -1;
        {
            auto s0 = ctx.Push(0);
            ok &= resolve(pair[0], a);
        }
        {
            auto s1 = ctx.Push(1);
            ok &= resolve(pair[1], b);
        }
        if (a >= 0 && b >= 0) out.emplace_back(a, b);
    }
    return ok;
}

}  // namespace

bool LayerMatrix::FromJson(const Json& json, LoadContext& ctx, bool defineLayers) {
    if (!json.is_object()) {
        ctx.Error("expected an object");
        return false;
    }
    bool ok = true;
    for (auto& [key, value] : json.items()) {
        // Unknown keys are errors, so a misspelt "ignored" list fails the load instead of silently
        // having no effect.
        if (key != "type" && key != "default" && key != "ignore" && key != "collide" && key != "layers") {
            auto s = ctx.Push(key);
            ctx.Error("unknown key");
            ok = false;
        }
    }
    if (json.contains("type") && json["type"] != "physics_layers") {
        auto s = ctx.Push("type");
        ctx.Error("expected type \"physics_layers\"");
        ok = false;
    }
    bool collideByDefault = true;
    if (json.contains("default")) {
        auto s = ctx.Push("default");
        const Json& d = json["default"];
        if (d == "collide") {
            collideByDefault = true;
        } else if (d == "ignore") {
            collideByDefault = false;
        } else {
            ctx.Error("expected \"collide\" or \"ignore\"");
            ok = false;
        }
    }
    std::vector<PendingName> extra;
    if (json.contains("layers")) {
        auto s = ctx.Push("layers");
        const Json& layers = json["layers"];
        if (!layers.is_object()) {
            ctx.Error("expected an object of layer names and slots");
            ok = false;
        } else {
            for (auto& [name, slot] : layers.items()) {
                auto item = ctx.Push(name);
                if (!slot.is_number_integer() || slot.get<int>() < 0 || slot.get<int>() >= kMaxLayers) {
                    ctx.Error("expected a slot from 0 to 31");
                    ok = false;
                    continue;
                }
                int existing = Layers::NameToLayer(name);
                // Repeating a name with the slot it already has is accepted, so a file can be
                // reloaded after its first load defined its layers.
                if (existing >= 0 && existing != slot.get<int>()) {
                    ctx.Error("layer \"" + name + "\" already has slot " + std::to_string(existing));
                    ok = false;
                    continue;
                }
                extra.push_back({slot.get<int>(), name});
            }
        }
    }
    std::vector<std::pair<int, int>> ignore, collide;
    ok &= ReadPairs(json, "ignore", ignore, ctx, extra);
    ok &= ReadPairs(json, "collide", collide, ctx, extra);
    // Neither the rows nor the layer names have been touched up to here, so returning now leaves
    // both as they were.
    if (!ok) return false;

    if (defineLayers)
        for (auto& e : extra) Layers::Define(e.slot, e.name);
    m_rows.fill(collideByDefault ? 0xffffffffu : 0u);
    for (auto [a, b] : ignore) {
        m_rows[a] &= ~(1u << b);
        m_rows[b] &= ~(1u << a);
    }
    // Running after the ignore list means that a pair found in both lists collides.
    for (auto [a, b] : collide) {
        m_rows[a] |= 1u << b;
        m_rows[b] |= 1u << a;
    }
    ++m_version;
    return true;
}

namespace {
bool s_globalLoaded = false;

// Initialised for its side effect, the registration. Passing false for `defineLayers` lets a file
// be checked without naming layers globally.
const bool s_validator [[maybe_unused]] = [] {
    Assets::RegisterValidator("physics_layers", [](const std::string& id, LoadContext& ctx) {
        Json json;
        LayerMatrix scratch;
        if (Assets::ReadJson(id, json, ctx)) scratch.FromJson(json, ctx, false);
    });
    return true;
}();
}  // namespace

LayerMatrix& LayerMatrix::Global() {
    static LayerMatrix matrix;
    if (!s_globalLoaded) {
        // Set even when the asset does not exist, so the lookup is made once and later calls
        // return the all-colliding matrix directly.
        s_globalLoaded = true;
        if (Assets::Exists("physics/layers")) LoadGlobal("physics/layers");
    }
    return matrix;
}

bool LayerMatrix::LoadGlobal(const std::string& id) {
    // Set before calling Global(), which would otherwise load the default asset first. A failed
    // load counts too: Global() will not try the default asset afterwards.
    s_globalLoaded = true;
    LayerMatrix& matrix = Global();
    LoadContext ctx(id);
    Json json;
    bool ok = Assets::ReadJson(id, json, ctx) && matrix.FromJson(json, ctx);
    ctx.LogErrors();
    if (!ok) LogWarning("Physics layer matrix \"{0}\" not loaded; keeping the previous one", id);
    return ok;
}

}  // namespace engine

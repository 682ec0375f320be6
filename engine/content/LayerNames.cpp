/*
 * Fills the core layer table with the names in the project's layer file. Static initialisation
 * registers ReadProjectLayerNames as the table's name source; when called, it finds the file
 * through Assets, parses it and passes it to ReadLayerNames. That function checks entries one by
 * one and defines the good ones, while errors collect in a LoadContext and are logged at the end.
 */
#include "engine/content/LayerNames.h"

#include <array>
#include <filesystem>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/Layers.h"

namespace engine {

bool ReadLayerNames(const Json& json, LoadContext& ctx) {
    if (!json.is_object() || !json.contains("layers")) return true;
    auto scope = ctx.Push("layers");
    const Json& layers = json["layers"];
    if (!layers.is_object()) {
        ctx.Error("expected an object of layer names and slots");
        return false;
    }
    bool ok = true;
    // An empty string marks a free slot, which is why an empty name is refused before it could be
    // stored.
    std::array<std::string, kMaxLayers> taken{"Default"};
    for (auto& [name, slot] : layers.items()) {
        auto item = ctx.Push(name);
        int s = slot.is_number_integer() ? slot.get<int>() : -1;
        if (s < 1 || s >= kMaxLayers) {
            ctx.Error("expected a slot from 1 to 31 (0 is \"Default\")");
            ok = false;
        } else if (name.empty()) {
            ctx.Error("a layer needs a name");
            ok = false;
        } else if (!taken[s].empty()) {
            // Items come in key order, so for {"Water": 1, "Glass": 1} Glass gets the slot and
            // Water is reported.
            ctx.Error("slot " + std::to_string(s) + " is already named \"" + taken[s] + "\"");
            ok = false;
        } else {
            taken[s] = name;
            Layers::Define(s, name);
        }
    }
    return ok;
}

namespace {

// Looks again only when the asset roots have changed since the last look that found nothing.
bool ReadProjectLayerNames() {
    static std::vector<std::filesystem::path> lastRoots;
    static bool looked = false;
    if (looked && Assets::Roots() == lastRoots) return false;
    looked = true;
    lastRoots = Assets::Roots();
    if (!Assets::Exists(kLayerFileId)) return false;
    LoadContext ctx(kLayerFileId);
    Json json;
    if (Assets::ReadJson(kLayerFileId, json, ctx)) ReadLayerNames(json, ctx);
    ctx.LogErrors();
    // True means the file was present, even if it had errors.
    return true;
}

const bool s_registered [[maybe_unused]] = [] {
    Layers::SetNameSource(ReadProjectLayerNames);
    return true;
}();

}  // namespace

}  // namespace engine

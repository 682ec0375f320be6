// Content files: any text read as a JSON asset, then by the reader its "type" names, as the game and the
// content checker do: node trees, curves, gradients and data records such as the game's configuration.
// Asset ids in the input resolve against the repository's content.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/content/Assets.h"
#include "engine/content/JsonReader.h"
#include "engine/content/Template.h"
#include "game/config/GameManagerData.h"

namespace engine {
bool ReadCurveJson(const Json& v, Curve& out, LoadContext& ctx);
bool ReadGradientJson(const Json& v, Gradient& out, LoadContext& ctx);
}  // namespace engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    static const bool setUp = [] {
        fuzz::Quiet();
        Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        return true;
    }();
    (void)setUp;
    LoadContext ctx("fuzz.json");
    Json json;
    if (!JsonReader(ctx).Parse(fuzz::Text(data, size), json)) return 0;
    std::string_view type = JsonTypeName(json);
    if (type == "template") {
        if (const Json* root = JsonMember(json, "root")) Template::FromJson("fuzz", *root, ctx);
    } else if (type == "scene") {
        std::vector<Template::Node> nodes;
        if (const Json* objects = JsonMember(json, "objects")) Template::ParseNodes(*objects, nodes, ctx);
    } else if (type == "curve") {
        Curve c;
        ReadCurveJson(json, c, ctx);
    } else if (type == "gradient") {
        Gradient g;
        ReadGradientJson(json, g, ctx);
    } else if (type == "GameManagerData") {
        game::GameManagerData config;
        FieldCodec<game::GameManagerData>::Info().ReadFields(&config, json, ctx, {"type"});
    } else if (const TypeInfo* info = TypeRegistry::Find(type); info && info->createRecord) {
        // Any other registered data record.
        auto record = info->createRecord();
        info->ReadFields(record.get(), json, ctx, {"type"});
    } else {
        // No known type: a bare node tree, the most general reader.
        Template::FromJson("fuzz", json, ctx);
    }
    // Every error must print as "file: /path: message" whatever the input was.
    for (auto& e : ctx.Errors()) (void)e.ToString();
    return 0;
}

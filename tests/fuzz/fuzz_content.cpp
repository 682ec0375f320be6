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

namespace fuzz {
// One component with a field of every kind the content codecs read, so that node trees reach each codec
// without linking the game's components.
enum class Kind : int32_t { First = 0, Second = 1 };
struct Item {
    int32_t count = 0;
    float weight = 0;
    std::string label;
    static void Reflect(engine::TypeBuilder<Item>& t) {
        t.Field("count", &Item::count).Field("weight", &Item::weight).Field("label", &Item::label);
    }
};
class EveryField : public engine::Component {
  public:
    int32_t m_int = 0;
    uint8_t m_byte = 0;
    int64_t m_long = 0;
    uint32_t m_unsigned = 0;
    float m_float = 0;
    double m_double = 0;
    bool m_bool = false;
    std::string m_text;
    Kind m_kind = Kind::First;
    engine::Vec2 m_vec2{0};
    engine::Vec3 m_vec3{0};
    engine::Vec4 m_vec4{0};
    engine::Quat m_quat{1, 0, 0, 0};
    engine::Color m_color;
    engine::LayerMask m_mask;
    engine::Curve m_curve;
    engine::Gradient m_gradient;
    Item m_item;
    std::vector<Item> m_items;
    std::vector<std::vector<int32_t>> m_grid;
    engine::Ref<engine::GameObject> m_target;
    engine::AssetRef<engine::Template> m_template;
    static void Reflect(engine::TypeBuilder<EveryField>& t) {
        t.Field("m_int", &EveryField::m_int)
            .Field("m_byte", &EveryField::m_byte)
            .Field("m_long", &EveryField::m_long)
            .Field("m_unsigned", &EveryField::m_unsigned)
            .Field("m_float", &EveryField::m_float)
            .Field("m_double", &EveryField::m_double)
            .Field("m_bool", &EveryField::m_bool)
            .Field("m_text", &EveryField::m_text)
            .Field("m_kind", &EveryField::m_kind)
            .Field("m_vec2", &EveryField::m_vec2)
            .Field("m_vec3", &EveryField::m_vec3)
            .Field("m_vec4", &EveryField::m_vec4)
            .Field("m_quat", &EveryField::m_quat)
            .Field("m_color", &EveryField::m_color)
            .Field("m_mask", &EveryField::m_mask)
            .Field("m_curve", &EveryField::m_curve)
            .Field("m_gradient", &EveryField::m_gradient)
            .Field("m_item", &EveryField::m_item)
            .Field("m_items", &EveryField::m_items)
            .Field("m_grid", &EveryField::m_grid)
            .Field("m_target", &EveryField::m_target)
            .Field("m_template", &EveryField::m_template);
    }
};
}  // namespace fuzz
ENGINE_REGISTER_COMPONENT(fuzz::EveryField);
ENGINE_REGISTER_ENUM(fuzz::Kind, {{"First", 0}, {"Second", 1}});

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
    // The check every typed asset starts with (materials, sprites, templates); its message quotes the value.
    JsonReader(ctx).TypeIs(json, "material", "{\"type\": \"material\", ...}");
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

/*
 * Turns shader text and material JSON into shared render objects, and writes references to them
 * back as ids. A shader comes from a built-in source or a .glsl asset, and its text is scanned
 * once for uniform names, which HasProperty consults later. A material has fixed fields plus a
 * list of named parameters, stored through one find-or-add helper that also stamps the kind the
 * getters check. Loading starts from a default material, lets the JSON overwrite it field by
 * field, and returns null if an error was reported. Ids come from process-wide counters, so a
 * copied material has to be given its own.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <mutex>
#include <regex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {

namespace {
// The content checker loads every material file through the same reader as the game.
const bool s_materialValidator = [] {
    // Runs during static initialisation; the bool exists to give the registration a place to run.
    // The loaded material is dropped, because the findings travel through ctx.
    Assets::RegisterValidator(
        "material", [](const std::string& id, LoadContext& ctx) { AssetLoader<Material>::Load(id, ctx); });
    return true;
}();
// Atomic, so objects created on different threads still get distinct ids. Counting starts at 1, so
// no shader or material is given id 0.
std::atomic<uint64_t> s_nextShaderId{1};
std::atomic<uint64_t> s_nextMaterialId{1};

// Finds uniforms by pattern rather than by parsing GLSL: "uniform highp vec4 _Tint;" yields _Tint.
// The optional group swallows the precision word; without it highp would pass for the type and
// vec4 for the name.
std::vector<std::string> ParseUniforms(const std::string& source) {
    // Static because building a std::regex is slow; later calls just read it.
    static const std::regex re(R"(uniform\s+(?:(?:lowp|mediump|highp)\s+)?\w+\s+(\w+))");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), re); it != std::sregex_iterator();
         ++it) {
        std::string n = (*it)[1].str();
        // Both stages share one text, so a uniform may be declared twice. It is listed once, in
        // order of first appearance.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    return names;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Shader

Shader::Shader() : m_id(s_nextShaderId++) {}

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string source) {
    // Plain new, because make_shared cannot reach the private constructor.
    std::shared_ptr<Shader> s(new Shader());
    s->m_name = std::move(name);
    // Has to come before the next line, which moves the text away.
    s->m_uniforms = ParseUniforms(source);
    s->m_source = std::move(source);
    return s;
}

// A built-in name wins over an asset with the same id. Built-ins are made on first request and
// then shared, so repeated lookups return the same object with the same id.
std::shared_ptr<const Shader> Shader::Find(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Shader>> builtins;
    if (const char* src = detail::BuiltinShaderSource(name)) {
        // Held over both the lookup and the creation, so two threads asking first for one built-in
        // cannot end up with two shaders.
        std::lock_guard lock(mutex);
        auto& slot = builtins[name];
        if (!slot) slot = FromSource(name, src);
        return slot;
    }
    auto s = Assets::Load<Shader>(name);
    if (!s) LogError("Unknown shader \"{0}\"", name);
    return s;
}

bool Shader::HasUniform(std::string_view name) const {
    return std::find(m_uniforms.begin(), m_uniforms.end(), name) != m_uniforms.end();
}

std::shared_ptr<Shader> AssetLoader<Shader>::Load(const std::string& id, LoadContext& ctx) {
    std::filesystem::path p = ResolveContentFile(id, {".glsl"});
    if (p.empty()) {
        ctx.Error("shader \"" + id + "\" not found (expected a .glsl file)");
        return nullptr;
    }
    auto text = ReadFile(p);
    if (!text) {
        ctx.Error("cannot read " + p.string());
        return nullptr;
    }
    // A plain text search that catches a file with a stage left out. Nothing is compiled here, so
    // GLSL errors do not show up at this point.
    if (text->find("VERTEX") == std::string::npos || text->find("FRAGMENT") == std::string::npos) {
        ctx.Error("a shader file needs a VERTEX and a FRAGMENT section");
        return nullptr;
    }
    return Shader::FromSource(id, *text);
}

// ---------------------------------------------------------------------------------------------------------
// Material

Material::Material(ShaderPtr s)
    : shader(s ? std::move(s) : Shader::Find("standard")), m_id(s_nextMaterialId++) {}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(shader);
    // The assignment below copies m_id as well. The fresh id is kept aside and put back, otherwise
    // copy and original would share one sorting and batching key.
    uint64_t id = m->m_id;
    *m = *this;
    m->m_id = id;
    // The name is an asset id; if it stayed, the codec would write the copy as a reference to the
    // shared asset.
    m->name.clear();
    return m;
}

// An explicit queue beats the blend mode and also steers depth writes, since IsTransparent
// compares this result with 2500. An opaque material with renderQueue 3000 counts as transparent
// and stops writing depth unless depthWrite is set.
int Material::RenderQueue() const {
    if (renderQueue) return *renderQueue;
    switch (blend) {
        case BlendMode::Opaque:
            return 2000;
        case BlendMode::Cutout:
            return 2450;
        default:
            return 3000;
    }
}

// Finds the parameter by name or appends it, and overwrites its kind either way. The reference
// points into m_params and may dangle once another parameter is appended, so the setters use it at
// once.
MaterialParam& Material::Param(std::string_view param, MaterialParam::Kind kind) {
    for (auto& p : m_params)
        if (p.name == param) {
            p.kind = kind;
            return p;
        }
    MaterialParam p;
    p.name = std::string(param);
    p.kind = kind;
    m_params.push_back(std::move(p));
    return m_params.back();
}

void Material::SetFloat(std::string_view n, float v) {
    // The number lives in x, which is where GetFloat reads it.
    Param(n, MaterialParam::Kind::Float).value = Vec4(v, 0, 0, 0);
}
void Material::SetVector(std::string_view n, Vec4 v) {
    Param(n, MaterialParam::Kind::Vector).value = v;
}
void Material::SetVectorArray(std::string_view n, std::vector<Vec4> v) {
    Param(n, MaterialParam::Kind::VectorArray).array = std::move(v);
}
void Material::SetTexture(std::string_view n, TexturePtr t) {
    // This name stands for the mainTexture field, so it is not stored as a parameter as well.
    if (n == "_MainTex") {
        mainTexture = std::move(t);
        return;
    }
    Param(n, MaterialParam::Kind::Texture).texture = std::move(t);
}

// Null when the name was not set on this material, even if the shader declares it. The pointer
// goes stale when a later setter adds a parameter.
const MaterialParam* Material::FindParam(std::string_view n) const {
    for (auto& p : m_params)
        if (p.name == n) return &p;
    return nullptr;
}

float Material::GetFloat(std::string_view n, float fallback) const {
    const MaterialParam* p = FindParam(n);
    // A different kind counts as missing: a name last set as a vector gives the fallback here, not
    // its x.
    return p && p->kind == MaterialParam::Kind::Float ? p->value.x : fallback;
}

Vec4 Material::GetVector(std::string_view n, Vec4 fallback) const {
    if (n == "_Color") return color.ToVec4();
    const MaterialParam* p = FindParam(n);
    return p && p->kind == MaterialParam::Kind::Vector ? p->value : fallback;
}

bool Material::HasProperty(std::string_view n) const {
    if (n == "_MainTex" || n == "_Color") return true;
    if (FindParam(n)) return true;
    return shader && shader->HasUniform(n);
}

// ---------------------------------------------------------------------------------------------------------
// Content

namespace {
// Matches the exact spelling, case included, and leaves out untouched on failure. A value that is
// not a string ends in the same error, which lists the choices, as in: expected one of "back",
// "front", "off".
template <class E>
bool ReadEnum(const Json& v, E& out, LoadContext& ctx,
              std::initializer_list<std::pair<const char*, E>> names) {
    if (v.is_string()) {
        for (auto& [n, e] : names)
            if (v.get<std::string>() == n) {
                out = e;
                return true;
            }
    }
    std::string expected;
    for (auto& [n, e] : names) expected += (expected.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    ctx.Error("expected one of " + expected);
    return false;
}
}  // namespace

// Fields absent from the JSON keep the values m came with. A bad field does not end the loop, so
// one pass can report several errors; on false, m may already be partly changed.
bool ReadMaterialJson(const Json& json, Material& m, LoadContext& ctx) {
    if (!json.is_object()) return detail::TypeError(ctx, "a material object", json);
    bool ok = true;
    // Read ahead of the loop because the name "unlit" turns lit off. An explicit "lit" is read
    // afterwards and wins, whatever the order of the keys.
    if (auto it = json.find("shader"); it != json.end()) {
        auto scope = ctx.Push("shader");
        if (!it->is_string()) {
            ok = detail::TypeError(ctx, "a shader name", *it);
        } else {
            std::string name = it->get<std::string>();
            auto s = Shader::Find(name);
            if (!s) {
                ctx.Error("unknown shader \"" + name + "\"");
                ok = false;
            } else {
                m.shader = s;
                if (name == "unlit") m.lit = false;
            }
        }
    }
    for (auto& [key, v] : json.items()) {
        auto scope = ctx.Push(key);
        // Both are dealt with elsewhere; without this skip they would reach the unknown field
        // error.
        if (key == "type" || key == "shader") continue;
        if (key == "color") {
            ok &= FieldCodec<Color>::Read(v, m.color, ctx);
        } else if (key == "texture") {
            ok &= FieldCodec<TexturePtr>::Read(v, m.mainTexture, ctx);
        } else if (key == "textureScale") {
            ok &= FieldCodec<Vec2>::Read(v, m.mainTextureScale, ctx);
        } else if (key == "textureOffset") {
            ok &= FieldCodec<Vec2>::Read(v, m.mainTextureOffset, ctx);
        } else if (key == "lit") {
            ok &= FieldCodec<bool>::Read(v, m.lit, ctx);
        } else if (key == "castShadows") {
            ok &= FieldCodec<bool>::Read(v, m.castShadows, ctx);
        } else if (key == "alphaCutoff") {
            ok &= FieldCodec<float>::Read(v, m.alphaCutoff, ctx);
        } else if (key == "depthWrite") {
            // Read into a local, so a failed read leaves the optional as it was. While it is
            // empty, the render queue decides.
            bool b = true;
            if (FieldCodec<bool>::Read(v, b, ctx))
                m.depthWrite = b;
            else
                ok = false;
        } else if (key == "renderQueue") {
            int q = 0;
            if (FieldCodec<int>::Read(v, q, ctx))
                m.renderQueue = q;
            else
                ok = false;
        } else if (key == "blend") {
            ok &= ReadEnum(v, m.blend, ctx,
                           {{"opaque", BlendMode::Opaque},
                            {"cutout", BlendMode::Cutout},
                            {"alpha", BlendMode::Alpha},
                            {"additive", BlendMode::Additive}});
        } else if (key == "cull") {
            ok &= ReadEnum(v, m.cull, ctx,
                           {{"back", CullMode::Back}, {"front", CullMode::Front}, {"off", CullMode::Off}});
        } else if (key == "floats" || key == "vectors" || key == "textures") {
            if (!v.is_object()) {
                ok = detail::TypeError(ctx, "an object of named values", v);
                continue;
            }
            for (auto& [pname, pv] : v.items()) {
                auto inner = ctx.Push(pname);
                if (key == "floats") {
                    float f = 0;
                    // Once ok is false it stays false: later values are still read for their
                    // errors but no longer stored.
                    if ((ok &= FieldCodec<float>::Read(pv, f, ctx))) m.SetFloat(pname, f);
                } else if (key == "vectors") {
                    Vec4 vec(0);
                    // A string or three numbers go through the colour codec, four numbers through
                    // the Vec4 codec. So [1, 0, 0] is a colour and [1, 0, 0, 0] a plain vector.
                    if (pv.is_string() || (pv.is_array() && pv.size() == 3)) {
                        Color c;
                        if ((ok &= FieldCodec<Color>::Read(pv, c, ctx))) m.SetVector(pname, c.ToVec4());
                    } else if ((ok &= FieldCodec<Vec4>::Read(pv, vec, ctx))) {
                        m.SetVector(pname, vec);
                    }
                } else {
                    TexturePtr t;
                    if ((ok &= FieldCodec<TexturePtr>::Read(pv, t, ctx))) m.SetTexture(pname, t);
                }
            }
        } else {
            ctx.Error("unknown field \"" + key + "\"");
            ok = false;
        }
    }
    return ok;
}

std::shared_ptr<Material> AssetLoader<Material>::Load(const std::string& id, LoadContext& ctx) {
    Json json;
    if (!Assets::ReadJson(id, json, ctx)) return nullptr;
    if (!JsonReader(ctx).TypeIs(json, "material", "{\"type\": \"material\", ...}")) return nullptr;
    auto m = std::make_shared<Material>();
    // Kept so that a field holding this material can be written back as its id.
    m->name = id;
    // The second test also refuses a material when an error was reported without a false return.
    if (!ReadMaterialJson(json, *m, ctx) || !ctx.Ok()) return nullptr;
    return m;
}

bool FieldCodec<MaterialPtr>::Read(const Json& v, MaterialPtr& out, LoadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a material id", v);
    auto m = Assets::Load<Material>(v.get<std::string>());
    if (!m) {
        ctx.Error("no material \"" + v.get<std::string>() + "\"");
        return false;
    }
    // Dropping const does not make a copy. This is still the shared asset, and a change made
    // through the pointer is seen by each holder.
    out = std::const_pointer_cast<Material>(m);
    return true;
}
void FieldCodec<MaterialPtr>::Write(const MaterialPtr& v, Json& out) {
    // A clone or a material built in code without a name is written as null, so the reference is
    // lost on saving.
    if (v && !v->name.empty())
        out = v->name;
    else
        out = nullptr;
}

bool FieldCodec<ShaderPtr>::Read(const Json& v, ShaderPtr& out, LoadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a shader name", v);
    // Assigned before the check, so a failed lookup leaves out null, whereas the material codec
    // keeps the old value.
    out = Shader::Find(v.get<std::string>());
    if (!out) {
        ctx.Error("no shader \"" + v.get<std::string>() + "\"");
        return false;
    }
    return true;
}
void FieldCodec<ShaderPtr>::Write(const ShaderPtr& v, Json& out) {
    if (v)
        out = v->Name();
    else
        out = nullptr;
}

}  // namespace engine

/*
 * Moves object fields between C++ and JSON by way of type descriptions, and holds the readers for
 * vectors, rotations, colours, layer masks, curves and gradients. TypeRegistry finds a TypeInfo in
 * core's identity table; its ReadFields matches each JSON key to a FieldInfo, whose read function
 * converts the value. Readers report to the LoadContext and return false on bad input, and numeric
 * arrays share ReadFloats. Curves and gradients may also be given as an asset id, which is loaded
 * through Assets and copied into the field.
 */
#include "engine/content/Reflection.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "engine/content/Assets.h"

namespace engine {

namespace {
using EnumTable = std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>>;
// Constructed on first use, so an enum registered during static initialisation of another source
// file finds the table ready.
EnumTable& Enums() {
    static EnumTable enums;
    return enums;
}
}  // namespace

// Identities live in core's table; every one registered through here is a TypeInfo, so the casts below
// only fail for an identity that something else registered.
const TypeInfo* TypeRegistry::Find(std::string_view name) {
    return dynamic_cast<const TypeInfo*>(TypeIdentities::Find(name));
}
const TypeInfo* TypeRegistry::Find(std::type_index type) {
    return dynamic_cast<const TypeInfo*>(TypeIdentities::Find(type));
}
// Asks the component for its identity first, and looks up its C++ type only when that identity is
// absent or is not a TypeInfo.
const TypeInfo* TypeRegistry::Of(const Component& component) {
    if (auto* info = dynamic_cast<const TypeInfo*>(component.GetTypeIdentity())) return info;
    return Find(std::type_index(typeid(component)));
}
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    // Taken before the move, because `info` can no longer be relied on after it. The reference is
    // good only while the table keeps the object.
    TypeInfo& ref = *info;
    TypeIdentities::Add(std::move(info));
    return ref;
}
std::vector<const TypeInfo*> TypeRegistry::AllTypes() {
    std::vector<const TypeInfo*> out;
    for (const TypeIdentity* t : TypeIdentities::All())
        if (auto* info = dynamic_cast<const TypeInfo*>(t)) out.push_back(info);
    return out;
}
// A second registration of the same type replaces its values. The constant result lets a call
// serve as the initialiser of a static.
bool TypeRegistry::RegisterEnum(std::type_index type, std::string,
                                std::vector<std::pair<std::string, int>> values) {
    Enums()[type] = std::move(values);
    return true;
}
const std::vector<std::pair<std::string, int>>* TypeRegistry::EnumValues(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

// Walks the JSON keys rather than the fields, so a field the file leaves out keeps the value it
// has in `object`, and a misspelt key is reported. False does not mean nothing changed: fields
// that read well have been written. `object` must point to an instance of the type described here.
bool TypeInfo::ReadFields(void* object, const Json& json, LoadContext& ctx,
                          std::initializer_list<std::string_view> skipKeys) const {
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool skip = false;
        for (auto k : skipKeys) skip |= it.key() == k;
        if (skip) continue;
        auto scope = ctx.Push(it.key());
        const FieldInfo* f = FindField(it.key());
        if (!f) {
            ctx.Error("unknown field \"" + it.key() + "\" of " + name);
            ok = false;
            continue;
        }
        // The read stands on its own side of &=, so it runs even after an earlier failure and one
        // pass reports the errors of all fields.
        ok &= f->read(object, it.value(), ctx);
    }
    return ok;
}

// Adds to `out` or overwrites by field name; other members already there, such as a "type", stay.
void TypeInfo::WriteFields(const void* object, Json& out) const {
    for (auto& f : fields) {
        Json v;
        f.write(object, v);
        out[f.name] = std::move(v);
    }
}

void TypeInfo::CopyFields(void* dst, const void* src, CloneContext& ctx) const {
    for (auto& f : fields) f.copy(dst, src, ctx);
}

namespace detail {
bool TypeError(LoadContext& ctx, const char* expected, const Json& got) {
    ctx.Error(std::string("expected ") + expected + ", got " + got.type_name());
    return false;
}
}  // namespace detail

// Accepts minCount to N numbers and stores them in order. Components the array does not reach keep
// the caller's values, so callers that allow fewer than N must preset them. A bad element stops
// the read with the earlier ones already stored: [1, "a", 3] reports at index 1 and leaves 1 in
// the first component.
template <int N, class V>
static bool ReadFloats(const Json& v, V& out, LoadContext& ctx, int minCount = N) {
    if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > N) {
        ctx.Error("expected an array of " + std::to_string(N) + " numbers, got " +
                  (v.is_array() ? std::to_string(v.size()) + " values" : std::string(v.type_name())));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = ctx.Push(i);
        float f = 0;
        if (!JsonReader(ctx).Number(v[i], f)) return false;
        out[static_cast<int>(i)] = f;
    }
    return true;
}

bool FieldCodec<Vec2>::Read(const Json& v, Vec2& out, LoadContext& ctx) {
    return ReadFloats<2>(v, out, ctx);
}
bool FieldCodec<Vec3>::Read(const Json& v, Vec3& out, LoadContext& ctx) {
    return ReadFloats<3>(v, out, ctx);
}
bool FieldCodec<Vec4>::Read(const Json& v, Vec4& out, LoadContext& ctx) {
    return ReadFloats<4>(v, out, ctx);
}

// Takes either {"euler": [three numbers]} or [x, y, z, w]. The four numbers need not have unit
// length, as they are normalised at the end.
bool FieldCodec<Quat>::Read(const Json& v, Quat& out, LoadContext& ctx) {
    if (v.is_object() && v.contains("euler")) {
        Vec3 e;
        auto s = ctx.Push("euler");
        if (!ReadFloats<3>(v["euler"], e, ctx)) return false;
        out = Euler(e);
        return true;
    }
    Vec4 q;
    if (!ReadFloats<4>(v, q, ctx)) return false;
    // A zero quaternion has no direction: normalising it would give NaN everywhere it is used.
    if (glm::dot(q, q) < 1e-12f) {
        ctx.Error("expected a rotation, got the zero quaternion");
        return false;
    }
    // The file lists w last but the constructor takes it first. [0, 0, 0, 2] becomes w = 1 with x,
    // y and z zero.
    out = glm::normalize(Quat(q.w, q.x, q.y, q.z));
    return true;
}

// Returns -1 for a character that is not a hex digit, which cannot be confused with a digit's
// value of 0 to 15.
static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FieldCodec<Color>::Read(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            // For "#FF8000", i takes 1, 3 and 5 and gives 255/255 = 1, 128/255 = about 0.502, and
            // 0; c[3] keeps its preset 1, so the colour is opaque. Nine characters add a fourth
            // pair for alpha, and the size test above keeps k from passing 3.
            for (size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
                int hi = Hex(s[i]), lo = Hex(s[i + 1]);
                if (hi < 0 || lo < 0) {
                    ctx.Error("bad colour \"" + s + "\"");
                    return false;
                }
                c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        ctx.Error("bad colour \"" + s + "\"");
        return false;
    }
    // Three numbers or four; without the fourth, alpha is 1. Array values are used as written,
    // neither divided by 255 nor clamped.
    Vec4 c(1);
    if (!ReadFloats<4>(v, c, ctx, 3)) return false;
    out = {c.x, c.y, c.z, v.size() == 4 ? c.w : 1.0f};
    return true;
}

bool FieldCodec<LayerMask>::Read(const Json& v, LayerMask& out, LoadContext& ctx) {
    // A number is the raw bit mask itself, not a layer index; Number checks that it fits the type
    // of bits.
    if (v.is_number()) return JsonReader(ctx).Number(v, out.bits);
    if (!v.is_array()) return detail::TypeError(ctx, "a list of layer names", v);
    // Built in a local, so one unknown name leaves `out` as it was.
    LayerMask m;
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = ctx.Push(i);
        if (!v[i].is_string()) return detail::TypeError(ctx, "a layer name", v[i]);
        int l = Layers::NameToLayer(v[i].get<std::string>());
        if (l < 0) {
            ctx.Error("unknown layer \"" + v[i].get<std::string>() + "\"");
            return false;
        }
        // Layers 1 and 2 contribute 2 and 4, together 6. Naming a layer twice changes nothing.
        m.bits |= 1u << l;
    }
    out = m;
    return true;
}

bool ReadCurveJson(const Json& v, Curve& out, LoadContext& ctx) {
    if (!v.is_object() || !v.contains("keys") || !v["keys"].is_array())
        return detail::TypeError(ctx, "a curve {\"keys\": [[time, value, in, out], ...]} or a curve id", v);
    std::vector<CurveKey> keys;
    auto s = ctx.Push("keys");
    for (size_t i = 0; i < v["keys"].size(); ++i) {
        auto si = ctx.Push(i);
        // Zeroed because a key may stop after two numbers: [0.5, 1] becomes time 0.5, value 1 and
        // both tangents 0.
        Vec4 k(0);
        if (!ReadFloats<4>(v["keys"][i], k, ctx, 2)) return false;
        keys.push_back({k.x, k.y, k.z, k.w});
    }
    out = Curve(std::move(keys));
    return true;
}

// Both lists are optional, and an absent one is passed on empty. `out` is assigned only after all
// keys have been read.
bool ReadGradientJson(const Json& v, Gradient& out, LoadContext& ctx) {
    if (!v.is_object()) return detail::TypeError(ctx, "a gradient object or a gradient id", v);
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (v.contains("colors")) {
        auto s = ctx.Push("colors");
        if (!v["colors"].is_array())
            return detail::TypeError(ctx, "an array of [time, r, g, b]", v["colors"]);
        for (size_t i = 0; i < v["colors"].size(); ++i) {
            auto si = ctx.Push(i);
            Vec4 k;
            if (!ReadFloats<4>(v["colors"][i], k, ctx)) return false;
            // The file puts time first, the key struct puts it last: [0.5, 1, 0, 0] is red at time
            // 0.5. The alpha keys below are swapped in the same way.
            colors.push_back({Color(k.y, k.z, k.w), k.x});
        }
    }
    if (v.contains("alphas")) {
        auto s = ctx.Push("alphas");
        if (!v["alphas"].is_array()) return detail::TypeError(ctx, "an array of [time, alpha]", v["alphas"]);
        for (size_t i = 0; i < v["alphas"].size(); ++i) {
            auto si = ctx.Push(i);
            Vec2 k;
            if (!ReadFloats<2>(v["alphas"][i], k, ctx)) return false;
            alphas.push_back({k.y, k.x});
        }
    }
    out = Gradient(std::move(colors), std::move(alphas));
    return true;
}

bool FieldCodec<Curve>::Read(const Json& v, Curve& out, LoadContext& ctx) {
    if (v.is_string()) {
        // The load gets no context, so details of a failure do not reach ctx; the error below is
        // all it receives.
        auto c = Assets::Load<Curve>(v.get<std::string>());
        if (!c) {
            ctx.Error("no curve \"" + v.get<std::string>() + "\"");
            return false;
        }
        out = *c;
        return true;
    }
    return ReadCurveJson(v, out, ctx);
}
// Writes the keys inline, in the form ReadCurveJson accepts. A curve that was read by id therefore
// loses its link to the asset when written.
void FieldCodec<Curve>::Write(const Curve& v, Json& out) {
    out = Json::object();
    // Starts as an array, so a curve without keys is written as [] and not as null, which the
    // reader would refuse.
    Json keys = Json::array();
    for (auto& k : v.Keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    out["keys"] = keys;
}

bool FieldCodec<Gradient>::Read(const Json& v, Gradient& out, LoadContext& ctx) {
    if (v.is_string()) {
        auto g = Assets::Load<Gradient>(v.get<std::string>());
        if (!g) {
            ctx.Error("no gradient \"" + v.get<std::string>() + "\"");
            return false;
        }
        out = *g;
        return true;
    }
    return ReadGradientJson(v, out, ctx);
}
void FieldCodec<Gradient>::Write(const Gradient& v, Json& out) {
    out = Json::object();
    Json c = Json::array(), a = Json::array();
    // The colour's own alpha is left out, since opacity travels in the separate "alphas" list.
    for (auto& k : v.ColorKeys()) c.push_back({k.time, k.color.r, k.color.g, k.color.b});
    for (auto& k : v.AlphaKeys()) a.push_back({k.time, k.alpha});
    out["colors"] = c;
    out["alphas"] = a;
}

}  // namespace engine

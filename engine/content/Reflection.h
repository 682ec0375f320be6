#pragma once
// Compile-time field lists for components and records, so that content can create and fill them.
//
//   class Sword : public engine::Component {
//   public:
//       float m_speed = 3;
//       engine::Ref<engine::GameObject> m_blade;
//       static void Reflect(engine::TypeBuilder<Sword>& t) {
//           t.Field("m_speed", &Sword::m_speed).Field("m_blade", &Sword::m_blade);
//       }
//   };
//   ENGINE_REGISTER_COMPONENT(game::Sword);   // in Sword.cpp
//
// Records (plain structs with a static Reflect) nest inside fields and can be data assets of their own.
// Field names in JSON are the C++ member names; a field missing from a file keeps its constructor default.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/JsonReader.h"
#include "engine/content/LoadContext.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeIdentity.h"
#include "engine/math/Curve.h"
#include "engine/math/Math.h"

namespace engine {

/// Maps objects of a cloned tree onto their copies.
class CloneContext {
  public:
    std::unordered_map<uint64_t, Object*> map;
    Object* Remap(Object* original) const {
        if (!original) return nullptr;
        auto it = map.find(original->GetInstanceId().Packed());
        return it == map.end() ? original : it->second;
    }
};

struct FieldInfo {
    std::string name;
    std::function<bool(void* object, const Json& value, LoadContext& ctx)> read;
    std::function<void(const void* object, Json& out)> write;
    std::function<void(void* dst, const void* src, CloneContext& ctx)> copy;
};

/// A registered type with its fields: every type content can name is one of these.
class TypeInfo : public TypeIdentity {
  public:
    std::function<std::shared_ptr<void>()> createRecord;  // records
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view field) const;
    /// Reads the fields present in `json` (an object) into `object`; unknown keys are errors.
    /// `skipKeys` are keys the caller handles itself ("type").
    bool ReadFields(void* object, const Json& json, LoadContext& ctx,
                    std::initializer_list<std::string_view> skipKeys = {}) const;
    void WriteFields(const void* object, Json& out) const;
    void CopyFields(void* dst, const void* src, CloneContext& ctx) const;
};

class TypeRegistry {
  public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() {
        return Find(std::type_index(typeid(T)));
    }
    /// The type a live component was added as, or else its C++ type's; null when neither is registered.
    static const TypeInfo* Of(const Component& component);
    static TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    static std::vector<const TypeInfo*> AllTypes();

    template <class T>
    static bool RegisterComponent(std::string_view qualifiedName);
    template <class T>
    static bool RegisterRecord(std::string_view qualifiedName);
    /// Enum values by name: JSON may give either the name or the number.
    static bool RegisterEnum(std::type_index type, std::string name,
                             std::vector<std::pair<std::string, int>> values);
    static const std::vector<std::pair<std::string, int>>* EnumValues(std::type_index type);
};

// ---------------------------------------------------------------------------------------------------------
// Codecs: how one C++ type reads from and writes to JSON and copies into a clone.

template <class T, class = void>
struct FieldCodec;
template <class T>
class TypeBuilder;

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}
    template <class C, class F>
    TypeBuilder& Field(const char* name, F C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* obj, const Json& v, LoadContext& ctx) {
            return FieldCodec<F>::Read(v, static_cast<T*>(obj)->*member, ctx);
        };
        f.write = [member](const void* obj, Json& out) {
            FieldCodec<F>::Write(static_cast<const T*>(obj)->*member, out);
        };
        f.copy = [member](void* dst, const void* src, CloneContext& ctx) {
            FieldCodec<F>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
        };
        m_info.fields.push_back(std::move(f));
        return *this;
    }
    /// Includes the fields of a reflected base class.
    template <class B>
    TypeBuilder& Base() {
        TypeBuilder<B> sub(m_info);
        B::Reflect(sub);
        return *this;
    }

  private:
    TypeInfo& m_info;
};

namespace detail {
bool TypeError(LoadContext& ctx, const char* expected, const Json& got);
template <class T>
void ReflectInto(TypeInfo& info) {
    if constexpr (Reflected<T>) {
        TypeBuilder<T> b(info);
        T::Reflect(b);
    }
}
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& v, T& out, LoadContext& ctx) { return JsonReader(ctx).Number(v, out); }
    static void Write(const T& v, Json& out) { out = v; }
    static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& v, bool& out, LoadContext& ctx) {
        if (!v.is_boolean()) return detail::TypeError(ctx, "true or false", v);
        out = v.get<bool>();
        return true;
    }
    static void Write(const bool& v, Json& out) { out = v; }
    static void Copy(bool& d, const bool& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& v, std::string& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.clear();
            return true;
        }
        if (!v.is_string()) return detail::TypeError(ctx, "a string", v);
        out = v.get<std::string>();
        return true;
    }
    static void Write(const std::string& v, Json& out) { out = v; }
    static void Copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Json& v, T& out, LoadContext& ctx) {
        if (v.is_number_integer()) {
            int value = 0;
            if (!JsonReader(ctx).Number(v, value)) return false;
            out = static_cast<T>(value);
            return true;
        }
        if (v.is_string()) {
            if (auto* values = TypeRegistry::EnumValues(typeid(T))) {
                for (auto& [name, value] : *values)
                    if (name == v.get<std::string>()) {
                        out = static_cast<T>(value);
                        return true;
                    }
            }
            ctx.Error("unknown value \"" + v.get<std::string>() + "\"");
            return false;
        }
        return detail::TypeError(ctx, "an enum name or number", v);
    }
    static void Write(const T& v, Json& out) {
        if (auto* values = TypeRegistry::EnumValues(typeid(T)))
            for (auto& [name, value] : *values)
                if (value == static_cast<int>(v)) {
                    out = name;
                    return;
                }
        out = static_cast<int>(v);
    }
    static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
    static bool Read(const Json& v, Vec2& out, LoadContext& ctx);
    static void Write(const Vec2& v, Json& out) { out = {v.x, v.y}; }
    static void Copy(Vec2& d, const Vec2& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<Vec3> {
    static bool Read(const Json& v, Vec3& out, LoadContext& ctx);
    static void Write(const Vec3& v, Json& out) { out = {v.x, v.y, v.z}; }
    static void Copy(Vec3& d, const Vec3& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<Vec4> {
    static bool Read(const Json& v, Vec4& out, LoadContext& ctx);
    static void Write(const Vec4& v, Json& out) { out = {v.x, v.y, v.z, v.w}; }
    static void Copy(Vec4& d, const Vec4& s, CloneContext&) { d = s; }
};
/// Quaternions read as [x, y, z, w] or as {"euler": [x, y, z]} in degrees.
template <>
struct FieldCodec<Quat> {
    static bool Read(const Json& v, Quat& out, LoadContext& ctx);
    static void Write(const Quat& v, Json& out) { out = {v.x, v.y, v.z, v.w}; }
    static void Copy(Quat& d, const Quat& s, CloneContext&) { d = s; }
};
/// Colours read as [r, g, b(, a)] in 0..1 or as "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static bool Read(const Json& v, Color& out, LoadContext& ctx);
    static void Write(const Color& v, Json& out) { out = {v.r, v.g, v.b, v.a}; }
    static void Copy(Color& d, const Color& s, CloneContext&) { d = s; }
};
/// Layer masks read as a list of layer names or as a number.
template <>
struct FieldCodec<LayerMask> {
    static bool Read(const Json& v, LayerMask& out, LoadContext& ctx);
    static void Write(const LayerMask& v, Json& out) { out = v.bits; }
    static void Copy(LayerMask& d, const LayerMask& s, CloneContext&) { d = s; }
};
/// Curves read inline ({"keys": [[time, value, in, out], ...]}) or as the id of a curve asset.
template <>
struct FieldCodec<Curve> {
    static bool Read(const Json& v, Curve& out, LoadContext& ctx);
    static void Write(const Curve& v, Json& out);
    static void Copy(Curve& d, const Curve& s, CloneContext&) { d = s; }
};
/// Gradients read inline ({"colors": [[t, r, g, b]...], "alphas": [[t, a]...]}) or as an asset id.
template <>
struct FieldCodec<Gradient> {
    static bool Read(const Json& v, Gradient& out, LoadContext& ctx);
    static void Write(const Gradient& v, Json& out);
    static void Copy(Gradient& d, const Gradient& s, CloneContext&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.clear();
            return true;
        }
        if (!v.is_array()) return detail::TypeError(ctx, "an array", v);
        std::vector<T> result(v.size());
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            auto scope = ctx.Push(i);
            ok &= FieldCodec<T>::Read(v[i], result[i], ctx);
        }
        out = std::move(result);
        return ok;
    }
    static void Write(const std::vector<T>& v, Json& out) {
        out = Json::array();
        for (auto& e : v) {
            Json j;
            FieldCodec<T>::Write(e, j);
            out.push_back(std::move(j));
        }
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, CloneContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(d[i], s[i], ctx);
    }
};

/// Nested records: any struct with a static Reflect.
template <class T>
struct FieldCodec<T, std::enable_if_t<Reflected<T> && !std::is_base_of_v<Component, T>>> {
    static const TypeInfo& Info() {
        static TypeInfo info = [] {
            TypeInfo i;
            i.name = ReadableTypeName(typeid(T));
            detail::ReflectInto<T>(i);
            return i;
        }();
        return info;
    }
    static bool Read(const Json& v, T& out, LoadContext& ctx) {
        if (v.is_null()) return true;
        if (!v.is_object()) return detail::TypeError(ctx, "an object", v);
        return Info().ReadFields(&out, v, ctx);
    }
    static void Write(const T& v, Json& out) {
        out = Json::object();
        Info().WriteFields(&v, out);
    }
    static void Copy(T& d, const T& s, CloneContext& ctx) { Info().CopyFields(&d, &s, ctx); }
};

/// References to objects or components of the same tree, by path from its root ("Sword/Blade").
/// A component reference takes the first component of that type on the object at the path.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const Json& v, Ref<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.Reset();
            return true;
        }
        if (!v.is_string()) return detail::TypeError(ctx, "a path string", v);
        if (!ctx.resolveRefs) return true;
        Ref<T>* target = &out;
        ctx.DeferRef(v.get<std::string>(), [target](Object* o) {
            auto* go = static_cast<GameObject*>(o);
            if constexpr (std::is_same_v<T, GameObject>) {
                target->Reset(go);
                return true;
            } else if constexpr (std::is_same_v<T, Transform>) {
                return false;  // hold Ref<GameObject> instead: Transform is not an Object
            } else {
                T* c = go->GetComponent<T>();
                target->Reset(c);
                return c != nullptr;
            }
        });
        return true;
    }
    static void Write(const Ref<T>& v, Json& out) {
        T* t = v.Get();
        if (!t) {
            out = nullptr;
        } else if constexpr (std::is_same_v<T, GameObject>) {
            out = t->Name();
        } else {
            out = t->GetGameObject().Name();
        }
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
        d.Reset(static_cast<T*>(ctx.Remap(s.Get())));
    }
};

// ---------------------------------------------------------------------------------------------------------

template <class T>
bool TypeRegistry::RegisterComponent(std::string_view qualifiedName) {
    static_assert(std::is_base_of_v<Component, T>);
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(UnqualifiedName(qualifiedName));
    info->type = std::type_index(typeid(T));
    info->isComponent = true;
    info->createComponent = [] { return std::make_unique<T>(); };
    detail::ReflectInto<T>(*info);
    Add(std::move(info));
    return true;
}

template <class T>
bool TypeRegistry::RegisterRecord(std::string_view qualifiedName) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(UnqualifiedName(qualifiedName));
    info->type = std::type_index(typeid(T));
    info->createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    detail::ReflectInto<T>(*info);
    Add(std::move(info));
    return true;
}

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
/// Registers a component class by its unqualified name so content can create it.
#define ENGINE_REGISTER_COMPONENT(Type)                                                   \
    static const bool ENGINE_CONCAT(s_registered_component_, __LINE__) [[maybe_unused]] = \
        ::engine::TypeRegistry::RegisterComponent<Type>(#Type)
/// Registers a record type so it can be a data asset of its own ("type": "Name").
#define ENGINE_REGISTER_RECORD(Type)                                                   \
    static const bool ENGINE_CONCAT(s_registered_record_, __LINE__) [[maybe_unused]] = \
        ::engine::TypeRegistry::RegisterRecord<Type>(#Type)
/// ENGINE_REGISTER_ENUM(game::WeaponType, {{"Sword", 0}, {"ThrowingKnife", 1}})
#define ENGINE_REGISTER_ENUM(Type, ...)                                              \
    static const bool ENGINE_CONCAT(s_registered_enum_, __LINE__) [[maybe_unused]] = \
        ::engine::TypeRegistry::RegisterEnum(std::type_index(typeid(Type)), #Type,   \
                                             std::vector<std::pair<std::string, int>> __VA_ARGS__)

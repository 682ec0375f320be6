#include "game/save/SaveRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>

#include "engine/content/LoadContext.h"
#include "engine/core/Format.h"
#include "kit/save/SaveDataFunctions.h"

namespace game {

namespace {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Builders that SaveData::Reflect and Settings::Reflect accept besides the engine's TypeBuilder.

struct NameCollector {
    std::set<std::string, std::less<>> names;
    template <class C, class F>
    NameCollector& Field(const char* name, F C::*) {
        names.insert(name);
        return *this;
    }
};

template <class T>
concept Record = std::is_class_v<T> && requires(NameCollector& b) {
    T::Reflect(b);
};

// Copying and writing JSON recurse once per level, so a carried value must stay shallow; measured without
// recursion, since the value comes straight from the file.
constexpr int kMaxCarriedDepth = 64;
bool NestedAtMost(const engine::Json& root, int maxDepth) {
    std::vector<std::pair<const engine::Json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        if (depth > maxDepth) return false;
        for (const auto& child : *v) stack.push_back({&child, depth + 1});
    }
    return true;
}

// Moves the keys that `R` has no field for out of `object` into `unknown`.
template <class R>
void SplitUnknown(engine::Json& object, engine::Json& unknown, const std::string& prefix,
                  std::vector<std::string>& repairs) {
    NameCollector known;
    R::Reflect(known);
    for (auto it = object.begin(); it != object.end();) {
        if (known.names.count(it.key())) {
            ++it;
            continue;
        }
        if (NestedAtMost(it.value(), kMaxCarriedDepth))
            unknown[it.key()] = std::move(it.value());
        else
            repairs.push_back(engine::Format("{0}/{1}: nested deeper than {2} levels; not kept", prefix,
                                             it.key(), kMaxCarriedDepth));
        it = object.erase(it);
    }
}

void Note(std::vector<std::string>& out, const std::string& path, const engine::Json& was,
          const engine::Json& now) {
    out.push_back(
        engine::Format("{0}: {1} is outside the field's range; using {2}", path, was.dump(), now.dump()));
}

// Clamps a JSON number into T's range, so that converting it is defined and keeps as much as the field can
// hold. Values inside the range, and values that are not numbers, are left to the field reader.
template <class T>
void ClampInteger(engine::Json& v, const std::string& path, std::vector<std::string>& repairs) {
    using L = std::numeric_limits<T>;
    // Compared by kind, not with Json's ==, which would call 2^63 as a double equal to INT64_MAX.
    bool low = false, high = false, nan = false;
    if (v.is_number_unsigned()) {
        high = v.get<uint64_t>() > static_cast<uint64_t>(L::max());
    } else if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        low = L::is_signed ? i < static_cast<int64_t>(L::min()) : i < 0;
        high = i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max());
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        nan = std::isnan(d);
        low = d < static_cast<double>(L::min());
        // 2^digits is the first value past max, exactly representable for every integer width.
        high = d >= std::ldexp(1.0, L::digits);
    }
    if (!low && !high && !nan) return;
    engine::Json was = v;
    if (nan)
        v = T{};
    else if (low)
        v = L::min();
    else
        v = L::max();
    Note(repairs, path, was, v);
}

template <class T>
void ClampFloat(engine::Json& v, const std::string& path, std::vector<std::string>& repairs) {
    double d = v.get<double>();
    double limit = static_cast<double>(std::numeric_limits<T>::max());
    if (std::isnan(d)) {
        Note(repairs, path, v, T{});
        v = T{};
    } else if (std::abs(d) > limit) {
        engine::Json now = d > 0 ? limit : -limit;
        Note(repairs, path, v, now);
        v = now;
    }
}

struct RangeRepairer;

template <class F>
void RepairRange(engine::Json& v, const std::string& path, std::vector<std::string>& repairs);

struct RangeRepairer {
    engine::Json& object;
    std::string prefix;
    std::vector<std::string>& repairs;
    template <class C, class F>
    RangeRepairer& Field(const char* name, F C::*) {
        auto it = object.find(name);
        if (it != object.end()) RepairRange<F>(*it, prefix + "/" + name, repairs);
        return *this;
    }
};

template <class F>
void RepairRange(engine::Json& v, const std::string& path, std::vector<std::string>& repairs) {
    if constexpr (std::is_same_v<F, bool>) {
        return;
    } else if constexpr (std::is_enum_v<F>) {
        // An enum has no "nearest" value: a number past its underlying type becomes the default.
        if (!v.is_number()) return;
        engine::Json probe = v;
        std::vector<std::string> outside;
        ClampInteger<std::underlying_type_t<F>>(probe, path, outside);
        if (outside.empty()) return;
        engine::Json def;
        engine::FieldCodec<F>::Write(F{}, def);
        Note(repairs, path, v, def);
        v = def;
    } else if constexpr (std::is_integral_v<F>) {
        if (v.is_number()) ClampInteger<F>(v, path, repairs);
    } else if constexpr (std::is_floating_point_v<F>) {
        if (v.is_number()) ClampFloat<F>(v, path, repairs);
    } else if constexpr (IsVector<F>::value) {
        if (!v.is_array()) return;
        for (size_t i = 0; i < v.size(); ++i)
            RepairRange<typename F::value_type>(v[i], path + "/" + std::to_string(i), repairs);
    } else if constexpr (Record<F>) {
        if (!v.is_object()) return;
        RangeRepairer sub{v, path, repairs};
        F::Reflect(sub);
    }
}

// Replaces non-finite floats of a record before it is written: JSON has no infinity or NaN, and the writer
// would put null there, which the reader refuses.
template <class F>
void RepairFinite(F& v, const F& def, const std::string& path, std::vector<std::string>* repairs);

template <class C>
struct FiniteRepairer {
    C& object;
    const C& defaults;
    std::string prefix;
    std::vector<std::string>* repairs;
    template <class F>
    FiniteRepairer& Field(const char* name, F C::*member) {
        RepairFinite(object.*member, defaults.*member, prefix + "/" + name, repairs);
        return *this;
    }
};

template <class F>
void RepairFinite(F& v, const F& def, const std::string& path, std::vector<std::string>* repairs) {
    if constexpr (std::is_floating_point_v<F>) {
        if (std::isfinite(v)) return;
        F now = std::isnan(v) ? (std::isfinite(def) ? def : F{})
                              : (v > 0 ? std::numeric_limits<F>::max() : std::numeric_limits<F>::lowest());
        if (repairs)
            repairs->push_back(engine::Format("{0}: {1} cannot be stored; writing {2}", path,
                                              static_cast<double>(v), static_cast<double>(now)));
        v = now;
    } else if constexpr (IsVector<F>::value) {
        if constexpr (std::is_floating_point_v<typename F::value_type>)
            for (size_t i = 0; i < v.size(); ++i)
                RepairFinite(v[i], typename F::value_type{}, path + "/" + std::to_string(i), repairs);
    } else if constexpr (Record<F>) {
        FiniteRepairer<F> sub{v, def, path, repairs};
        F::Reflect(sub);
    }
}

}  // namespace

SaveParseResult ReadSaveRecord(engine::Json j, const std::string& sourceName) {
    SaveParseResult result;
    if (!j.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    SaveData& loaded = result.record;
    // A record without a version predates versioning; the defaults would skip its repairs.
    if (!j.contains("m_version")) loaded.m_version = 0;

    engine::Json unknown = engine::Json::object();
    SplitUnknown<SaveData>(j, unknown, "", result.repairs);
    engine::Json unknownSettings = engine::Json::object();
    if (auto it = j.find("m_settings"); it != j.end() && it->is_object())
        SplitUnknown<Settings>(*it, unknownSettings, "/m_settings", result.repairs);

    RangeRepairer ranges{j, "", result.repairs};
    SaveData::Reflect(ranges);

    engine::LoadContext ctx(sourceName);
    engine::FieldCodec<SaveData>::Info().ReadFields(&loaded, j, ctx);
    for (const auto& e : ctx.Errors()) result.fieldErrors.push_back(e.ToString());

    if (!unknown.empty()) loaded.m_unknownFields = std::move(unknown);
    if (!unknownSettings.empty()) loaded.m_settings.m_unknownFields = std::move(unknownSettings);
    if (loaded.m_version > SaveData::kCurrentVersion) {
        result.newerVersion = loaded.m_version;
        loaded.m_version = SaveData::kCurrentVersion;
    }
    result.ok = true;
    return result;
}

SaveParseResult ParseSaveRecord(std::string_view text, const std::string& sourceName) {
    auto parsed = kit::SaveDataFunctions::Parse(text);
    if (parsed.status != kit::SaveDataFunctions::LoadStatus::Ok) {
        SaveParseResult result;
        result.error = parsed.error;
        return result;
    }
    return ReadSaveRecord(std::move(parsed.json), sourceName);
}

engine::Json WriteSaveRecord(const SaveData& record, std::vector<std::string>* repairs) {
    static const SaveData s_newRecord;
    SaveData out = record;
    FiniteRepairer<SaveData> finite{out, s_newRecord, "", repairs};
    SaveData::Reflect(finite);
    // A reader of ours only understands layouts up to ours, whatever the record claimed.
    out.m_version = std::min(out.m_version, SaveData::kCurrentVersion);
    for (int32_t skin : record.m_unknownUnlockedSkins)
        if (std::find(out.m_unlockedGenericSkins.begin(), out.m_unlockedGenericSkins.end(), skin) ==
            out.m_unlockedGenericSkins.end())
            out.m_unlockedGenericSkins.push_back(skin);

    engine::Json known;
    engine::FieldCodec<SaveData>::Write(out, known);
    engine::Json j = record.m_unknownFields.is_object() ? record.m_unknownFields : engine::Json::object();
    // A field this version knows always wins over a carried key of the same name.
    for (auto& [key, value] : known.items()) j[key] = value;
    if (record.m_settings.m_unknownFields.is_object()) {
        engine::Json& settings = j["m_settings"];
        for (auto& [key, value] : record.m_settings.m_unknownFields.items())
            if (!settings.contains(key)) settings[key] = value;
    }
    return j;
}

}  // namespace game

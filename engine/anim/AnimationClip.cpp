/*
 * Turns animation clip JSON into curves bound to object properties plus a time-ordered list of
 * events, and samples the bound curves. The asset loader and the content validator both go through
 * AnimationClip::FromJson, so content checks apply the same rules as loading. Parsing carries on
 * after most errors, recording each under its path in the load context, so one pass can report
 * several mistakes; a single error is still enough to make the result null. The clip length is
 * settled last, once curves and events are known.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct ChannelName {
    const char* name;
    AnimChannel channel;
};

// Names must match exactly, including case. "color.a" and "alpha" are two spellings of the same
// channel, so code that receives the channel cannot tell which one the file used.
constexpr ChannelName kChannels[] = {
    {"localPosition.x", AnimChannel::PositionX},
    {"localPosition.y", AnimChannel::PositionY},
    {"localPosition.z", AnimChannel::PositionZ},
    {"localEulerAngles.x", AnimChannel::RotationX},
    {"localEulerAngles.y", AnimChannel::RotationY},
    {"localEulerAngles.z", AnimChannel::RotationZ},
    {"localScale.x", AnimChannel::ScaleX},
    {"localScale.y", AnimChannel::ScaleY},
    {"localScale.z", AnimChannel::ScaleZ},
    {"anchoredPosition.x", AnimChannel::AnchoredX},
    {"anchoredPosition.y", AnimChannel::AnchoredY},
    {"color.r", AnimChannel::ColorR},
    {"color.g", AnimChannel::ColorG},
    {"color.b", AnimChannel::ColorB},
    {"color.a", AnimChannel::ColorA},
    {"alpha", AnimChannel::ColorA},
    {"active", AnimChannel::Active},
};

// The reason for a failure is dropped on purpose: callers report a message of their own that
// describes the whole expected shape.
bool ReadNumber(const Json& j, float& out) {
    std::string why;
    return JsonGetNumber(j, out, why);
}

// Bad keys are reported and skipped so that later ones are still checked. The binding receives a
// curve of the accepted keys even when this returns false, so the caller must discard it on
// failure.
bool ReadKeys(const Json& keys, AnimationCurveBinding& binding, LoadContext& ctx) {
    if (!keys.is_array() || keys.empty()) {
        ctx.Error("expected a list of keys [time, value] or [time, value, in, out]");
        return false;
    }
    std::vector<CurveKey> out;
    std::vector<bool> explicitTangents;
    bool ok = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto scope = ctx.Push(i);
        const Json& k = keys[i];
        CurveKey key;
        if (!k.is_array() || (k.size() != 2 && k.size() != 4) || !ReadNumber(k[0], key.time) ||
            !ReadNumber(k[1], key.value) ||
            (k.size() == 4 && (!ReadNumber(k[2], key.inTangent) || !ReadNumber(k[3], key.outTangent)))) {
            ctx.Error("expected [time, value] or [time, value, in, out] with finite numbers");
            ok = false;
            continue;
        }
        // Times must strictly increase, compared with the last accepted key. This also keeps the
        // slope divisions below from dividing by zero. With times 0, 1, 1 the third key is
        // rejected.
        if (!out.empty() && key.time <= out.back().time) {
            ctx.Error("key times must increase");
            ok = false;
            continue;
        }
        out.push_back(key);
        // Pushed together with the key, so both vectors share the same indices even after skipped
        // keys.
        explicitTangents.push_back(k.size() == 4);
    }
    // Keys without tangents take the slopes to their neighbours, which makes the segments straight lines.
    for (size_t i = 0; i < out.size(); ++i) {
        // For keys (0, 0), (2, 10), (3, 10) the middle key gets an in slope of 5 and an out slope
        // of 0. The first key's in slope and the last key's out slope have no neighbour and keep
        // their defaults. A segment can still bend if the key at its other end has explicit
        // tangents.
        if (explicitTangents[i]) continue;
        if (i > 0) out[i].inTangent = (out[i].value - out[i - 1].value) / (out[i].time - out[i - 1].time);
        if (i + 1 < out.size())
            out[i].outTangent = (out[i + 1].value - out[i].value) / (out[i + 1].time - out[i].time);
    }
    binding.curve = Curve(std::move(out));
    return ok;
}

// An event carries one argument kind. If several of string, int and float are present, each value
// is stored but the one visited last decides the kind.
bool ReadEvent(const Json& j, AnimationEventData& e, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected {\"time\": seconds, \"function\": name}");
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto scope = ctx.Push(it.key());
        const Json& v = it.value();
        if (it.key() == "time") {
            if (!ReadNumber(v, e.time) || e.time < 0) {
                ctx.Error("expected a time of 0 or more seconds");
                ok = false;
            }
        } else if (it.key() == "function") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                ctx.Error("expected a method name");
                ok = false;
            } else {
                e.function = v.get<std::string>();
            }
        } else if (it.key() == "string" && v.is_string()) {
            e.stringParameter = v.get<std::string>();
            e.arg = AnimationEventData::Arg::String;
        } else if (it.key() == "int" && v.is_number_integer()) {
            if (JsonReader(ctx).Number(v, e.intParameter))
                e.arg = AnimationEventData::Arg::Int;
            else
                ok = false;
        } else if (it.key() == "float" && v.is_number()) {
            if (JsonReader(ctx).Number(v, e.floatParameter))
                e.arg = AnimationEventData::Arg::Float;
            else
                ok = false;
        } else {
            ctx.Error("unknown key or wrong type (time, function, string, int, float)");
            ok = false;
        }
    }
    // Checked only when nothing else failed, so a "function" of the wrong type is not reported a
    // second time as missing.
    if (e.function.empty() && ok) {
        ctx.Error("an event needs a \"function\"");
        ok = false;
    }
    return ok;
}

}  // namespace

// On an unknown name this returns false and leaves the output untouched.
bool AnimChannelFromName(std::string_view property, AnimChannel& out) {
    for (const ChannelName& c : kChannels)
        if (property == c.name) {
            out = c.channel;
            return true;
        }
    return false;
}

// Constant curves step instead of blending: the result is the last key at or before the time. With
// keys (0, 1) and (0.5, 0), time 0.49 gives 1 and 0.5 gives 0. Times before the first key give the
// first value, and a curve without keys gives 0.
float AnimationCurveBinding::Evaluate(float time) const {
    if (!constant) return curve.Evaluate(time);
    const auto& keys = curve.Keys();
    if (keys.empty()) return 0;
    float value = keys.front().value;
    for (const CurveKey& k : keys) {
        if (k.time > time) break;
        value = k.value;
    }
    return value;
}

// Keys are handled in whatever order the object yields them, so no branch may depend on another
// having run; anything that needs the whole clip waits until after the loop. The caller gets null
// if any check failed, with the details in the context.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, LoadContext& ctx) {
    if (!json.is_object()) {
        ctx.Error("expected a clip object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    bool ok = true;
    // Negative means the file gave no length; a valid explicit length is greater than 0.
    float explicitLength = -1;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        auto scope = ctx.Push(key);
        if (key == "type") {
            if (v != "animation_clip") {
                ctx.Error("expected \"animation_clip\"");
                ok = false;
            }
        } else if (key == "name") {
            if (v.is_string()) clip->name = v.get<std::string>();
        } else if (key == "length") {
            if (!ReadNumber(v, explicitLength) || explicitLength <= 0) {
                ctx.Error("expected a positive length in seconds");
                ok = false;
            }
        } else if (key == "loop") {
            if (!v.is_boolean()) {
                ctx.Error("expected true or false");
                ok = false;
            } else {
                clip->loop = v.get<bool>();
            }
        } else if (key == "curves") {
            if (!v.is_array()) {
                ctx.Error("expected a list of curves");
                ok = false;
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                auto s = ctx.Push(i);
                const Json& c = v[i];
                AnimationCurveBinding binding;
                if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
                    !c.contains("keys")) {
                    ctx.Error("a curve needs \"property\" and \"keys\"");
                    ok = false;
                    continue;
                }
                if (c.contains("path")) {
                    if (!c["path"].is_string()) {
                        auto p = ctx.Push("path");
                        ctx.Error("expected a path string");
                        ok = false;
                        // Skips just this curve; the following ones are still checked.
                        continue;
                    }
                    binding.path = c["path"].get<std::string>();
                }
                std::string property = c["property"].get<std::string>();
                if (!AnimChannelFromName(property, binding.channel)) {
                    auto p = ctx.Push("property");
                    ctx.Error("unknown property \"" + property + "\"");
                    ok = false;
                    continue;
                }
                if (c.contains("interpolation")) {
                    const Json& mode = c["interpolation"];
                    if (mode == "constant") {
                        binding.constant = true;
                    } else if (mode != "smooth" && mode != "linear") {
                        auto p = ctx.Push("interpolation");
                        ctx.Error("expected \"constant\", \"linear\" or \"smooth\"");
                        ok = false;
                    }
                }
                // An on/off state has no values in between, so this channel steps whatever
                // interpolation the file asks for. It has to follow the block above.
                if (binding.channel == AnimChannel::Active) binding.constant = true;
                for (auto k = c.begin(); k != c.end(); ++k)
                    if (k.key() != "path" && k.key() != "property" && k.key() != "keys" &&
                        k.key() != "interpolation") {
                        auto p = ctx.Push(k.key());
                        ctx.Error("unknown key");
                        ok = false;
                    }
                // Opened after the other checks so that key errors are reported under "keys" and
                // then the key's index.
                auto keysScope = ctx.Push("keys");
                if (!ReadKeys(c["keys"], binding, ctx)) {
                    ok = false;
                    continue;
                }
                clip->curves.push_back(std::move(binding));
            }
        } else if (key == "events") {
            if (!v.is_array()) {
                ctx.Error("expected a list of events");
                ok = false;
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                auto s = ctx.Push(i);
                AnimationEventData e;
                if (ReadEvent(v[i], e, ctx))
                    clip->events.push_back(std::move(e));
                else
                    ok = false;
            }
        } else {
            ctx.Error("unknown key");
            ok = false;
        }
    }
    // Files may list events in any order. The stable sort keeps events with equal times in the
    // order they were written.
    std::stable_sort(
        clip->events.begin(), clip->events.end(),
        [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
    float last = 0;
    for (auto& c : clip->curves) last = std::max(last, c.curve.EndTime());
    for (auto& e : clip->events) last = std::max(last, e.time);
    // An explicit length wins even if keys or events lie beyond it. Otherwise the clip ends at its
    // latest key or event: curves ending at 1.5 s and an event at 2 s give 2. With neither, the
    // length is 0.
    clip->length = explicitLength > 0 ? explicitLength : last;
    return ok ? clip : nullptr;
}

std::shared_ptr<AnimationClip> AssetLoader<AnimationClip>::Load(const std::string& id, LoadContext& ctx) {
    Json j;
    if (!Assets::ReadJson(id, j, ctx)) return nullptr;
    auto clip = AnimationClip::FromJson(j, ctx);
    // An unnamed clip takes the last part of its id, so "anims/door/open" becomes "open". Without
    // a slash the search yields npos, and adding 1 wraps it to 0, which keeps the whole id.
    if (clip && clip->name.empty()) clip->name = id.substr(id.find_last_of('/') + 1);
    return clip;
}

namespace {
// The bool exists so that its initialiser runs during static initialisation and registers the
// validator without an explicit call. The validator throws the parsed clip away; what counts is
// the errors left in the context.
const bool s_clipValidator = [] {
    Assets::RegisterValidator("animation_clip", [](const std::string& id, LoadContext& ctx) {
        Json j;
        if (Assets::ReadJson(id, j, ctx)) AnimationClip::FromJson(j, ctx);
    });
    return true;
}();
}  // namespace

}  // namespace engine

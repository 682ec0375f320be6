/*
 * Builds an AnimatorController from JSON and provides the name and hash lookups that the animator
 * uses at run time. Parameters are read first, then states and transitions in whatever order the
 * keys come. Transitions may name states listed further down, so their destinations are collected
 * and resolved to indices at the end. Reading goes on after an error so that one load reports as
 * many problems as possible, but a single error makes the result null. Conditions and transitions
 * in a finished controller therefore hold valid indices, which the animator uses without checking.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/core/Format.h"

namespace engine {

// FNV-1a over the bytes of the name. The arithmetic is unsigned, so overflow wraps as the hash
// needs, and the final cast may give a negative id. Reading the characters as unsigned keeps bytes
// above 127 from being sign-extended.
int AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Exact, case-sensitive search. The index is what transitions and playback records store, so the
// order of states must not change after loading.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index also fits the animator's own list of values, which is built in the same order.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Compares with the hash stored at load time, so no name has to be hashed again.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

namespace {

// Reports and returns false in one step, so callers can write "ok = Fail(...)" and carry on with
// the next entry.
bool Fail(LoadContext& ctx, const std::string& message) {
    ctx.Error(message);
    return false;
}

// A faulty entry is reported and left out while the rest are still read. Later conditions that use
// the missing parameter are then reported too.
bool ReadParameters(const Json& v, AnimatorController& c, LoadContext& ctx) {
    if (!v.is_array()) return Fail(ctx, "expected a list of parameters");
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = ctx.Push(i);
        const Json& j = v[i];
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("type")) {
            ok = Fail(ctx, "a parameter needs a \"name\" and a \"type\"");
            continue;
        }
        AnimatorParameter p;
        p.name = j["name"].get<std::string>();
        p.hash = AnimatorStringToHash(p.name);
        const Json& type = j["type"];
        if (type == "bool")
            p.type = AnimatorParameterType::Bool;
        else if (type == "trigger")
            p.type = AnimatorParameterType::Trigger;
        else if (type == "float")
            p.type = AnimatorParameterType::Float;
        else if (type == "int")
            p.type = AnimatorParameterType::Int;
        else {
            auto t = ctx.Push("type");
            ok = Fail(ctx, "expected \"bool\", \"trigger\", \"float\" or \"int\"");
            continue;
        }
        // The default is optional and may be a bool or a number for any type. True is stored as 1,
        // and a default of 2.6 for an int becomes 3.
        if (j.contains("default")) {
            const Json& d = j["default"];
            auto ds = ctx.Push("default");
            std::string why;
            if (d.is_boolean())
                p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
            else if (float f = 0; JsonGetNumber(d, f, why))
                p.defaultValue = p.type == AnimatorParameterType::Int ? std::round(f) : f;
            else
                ok = Fail(ctx, "expected a bool or a number");
        }
        // Lookups stop at the first match, so a second parameter of the same name could never be
        // reached.
        if (c.FindParameter(p.name) >= 0) {
            ok = Fail(ctx, "a parameter \"" + p.name + "\" exists already");
            continue;
        }
        c.parameters.push_back(std::move(p));
    }
    return ok;
}

// A transition whose destination is still only a name. The pointer goes into the controller's
// lists, so these must not reallocate between reading a transition and resolving it. The path is
// kept so that a late error can still point to the right place.
struct PendingTarget {
    AnimatorTransition* transition;
    std::string to;
    std::string jsonPath;
};

// Fills t in place, except for its destination, which is queued in targets. The controller's
// parameters must have been read already, because conditions are turned into indices here. With
// fromAny set, an exit time can't stand in for conditions.
bool ReadTransition(const Json& j, AnimatorTransition& t, const AnimatorController& c,
                    std::vector<PendingTarget>& targets, LoadContext& ctx, bool fromAny) {
    if (!j.is_object() || !j.contains("to") || !j["to"].is_string())
        return Fail(ctx, "a transition needs \"to\" (a state name)");
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto s = ctx.Push(it.key());
        const std::string& key = it.key();
        const Json& v = it.value();
        // Shared by the numeric keys. The field keeps its default if the value isn't a number or
        // lies below the minimum.
        auto number = [&](float& out, float min) {
            float f = 0;
            std::string why;
            if (!JsonGetNumber(v, f, why) || f < min)
                return Fail(ctx, "expected a number of at least " + Format("{0}", min));
            out = f;
            return true;
        };
        if (key == "to") {
            targets.push_back({&t, v.get<std::string>(), ctx.Path()});
        } else if (key == "duration") {
            ok &= number(t.duration, 0.0f);
        } else if (key == "offset") {
            ok &= number(t.offset, 0.0f);
        } else if (key == "exitTime") {
            ok &= number(t.exitTime, 0.0f);
            // The presence of the key is what switches the exit time on, so an exit time of 0
            // differs from having none.
            t.hasExitTime = true;
        } else if (key == "canTransitionToSelf" && v.is_boolean()) {
            t.canTransitionToSelf = v.get<bool>();
        } else if (key == "conditions") {
            if (!v.is_array()) {
                ok = Fail(ctx, "expected a list of conditions");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                auto cs = ctx.Push(i);
                const Json& cj = v[i];
                if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string()) {
                    ok = Fail(ctx, "a condition needs a \"parameter\"");
                    continue;
                }
                AnimatorCondition cond;
                std::string name = cj["parameter"].get<std::string>();
                // Stored as an index so that checking conditions each frame needs no search by
                // name.
                cond.parameter = c.FindParameter(name);
                if (cond.parameter < 0) {
                    auto ps = ctx.Push("parameter");
                    ok = Fail(ctx, "no parameter \"" + name + "\"");
                    continue;
                }
                AnimatorParameterType type = c.parameters[cond.parameter].type;
                // A trigger has just one possible mode, so it may be omitted. For other types the
                // empty string fits no branch below and ends in an error.
                std::string mode = type == AnimatorParameterType::Trigger ? "If" : "";
                if (const Json* m = JsonMember(cj, "mode")) {
                    auto ms = ctx.Push("mode");
                    if (!JsonReader(ctx).String(*m, mode)) {
                        ok = false;
                        continue;
                    }
                }
                bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
                // The mode has to suit the parameter's type: If for bools and triggers, IfNot for
                // bools, Greater and Less for floats and ints, Equals and NotEqual for ints alone.
                if (mode == "If" && !numeric)
                    cond.mode = AnimatorConditionMode::If;
                else if (mode == "IfNot" && type == AnimatorParameterType::Bool)
                    cond.mode = AnimatorConditionMode::IfNot;
                else if (mode == "Greater" && numeric)
                    cond.mode = AnimatorConditionMode::Greater;
                else if (mode == "Less" && numeric)
                    cond.mode = AnimatorConditionMode::Less;
                else if (mode == "Equals" && type == AnimatorParameterType::Int)
                    cond.mode = AnimatorConditionMode::Equals;
                else if (mode == "NotEqual" && type == AnimatorParameterType::Int)
                    cond.mode = AnimatorConditionMode::NotEqual;
                else {
                    auto ms = ctx.Push("mode");
                    ok = Fail(ctx, "mode \"" + mode + "\" does not fit the parameter \"" + name + "\"");
                    continue;
                }
                // Optional, and without influence on If and IfNot, which only test for zero.
                if (cj.contains("threshold")) {
                    std::string why;
                    if (!JsonGetNumber(cj["threshold"], cond.threshold, why)) {
                        auto ts = ctx.Push("threshold");
                        ok = Fail(ctx, "expected a number");
                        continue;
                    }
                }
                t.conditions.push_back(cond);
            }
        } else {
            ok = Fail(ctx, "unknown key");
        }
    }
    // A state's transition with neither conditions nor exit time would fire as soon as the state
    // is entered. The animator doesn't look at exit times of any-state transitions, so those need
    // conditions in every case.
    if (t.conditions.empty() && (fromAny || !t.hasExitTime))
        ok = Fail(ctx, fromAny ? "an any-state transition needs conditions"
                               : "a transition needs conditions or an exit time");
    return ok;
}

}  // namespace

// Returns null if anything was wrong, even though the controller may have been filled in part by
// then. The id is only stored, for both inline and loaded data.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& id, const Json& json,
                                                                 LoadContext& ctx) {
    if (!json.is_object()) {
        ctx.Error("expected an object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->id = id;
    bool ok = true;
    // Parameters first: conditions refer to them.
    if (json.contains("parameters")) {
        auto s = ctx.Push("parameters");
        ok &= ReadParameters(json["parameters"], *c, ctx);
    }
    std::vector<PendingTarget> targets;
    // Kept as a name until the end, since the key may come before the list of states.
    std::string defaultState;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        auto s = ctx.Push(key);
        if (key == "type") {
            if (v != "animator_controller") ok = Fail(ctx, "expected \"animator_controller\"");
        } else if (key == "parameters") {
            // Already handled above; the branch keeps the key from being reported as unknown.
            continue;
        } else if (key == "defaultState") {
            if (!v.is_string())
                ok = Fail(ctx, "expected a state name");
            else
                defaultState = v.get<std::string>();
        } else if (key == "states") {
            if (!v.is_array()) {
                ok = Fail(ctx, "expected a list of states");
                continue;
            }
            c->states.reserve(v.size());  // transitions keep pointers into the list
            for (size_t i = 0; i < v.size(); ++i) {
                auto ss = ctx.Push(i);
                const Json& sj = v[i];
                if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
                    ok = Fail(ctx, "a state needs a \"name\"");
                    continue;
                }
                AnimatorState st;
                st.name = sj["name"].get<std::string>();
                // Transitions refer to states by name, so a second state of the same name could
                // not be told apart.
                if (c->FindState(st.name) >= 0) {
                    ok = Fail(ctx, "a state \"" + st.name + "\" exists already");
                    continue;
                }
                st.nameHash = AnimatorStringToHash(st.name);
                // For a state "Idle" this hashes "Base Layer.Idle", the longer form that
                // AnimatorStateInfo::IsName also accepts.
                st.fullPathHash = AnimatorStringToHash("Base Layer." + st.name);
                // The state goes into the list before its transitions are read, because pointers
                // to them are queued and have to refer to their final place.
                c->states.push_back(std::move(st));
                AnimatorState& state = c->states.back();
                for (auto f = sj.begin(); f != sj.end(); ++f) {
                    auto fs = ctx.Push(f.key());
                    const Json& fv = f.value();
                    if (f.key() == "name") continue;
                    // A string is loaded as an asset, an object is read in place. Null or no clip
                    // at all is allowed: such a state shows the rest pose.
                    if (f.key() == "clip") {
                        if (fv.is_string()) {
                            state.clip = Assets::Load<AnimationClip>(fv.get<std::string>());
                            if (!state.clip)
                                ok = Fail(ctx, "clip \"" + fv.get<std::string>() + "\" did not load");
                        } else if (fv.is_object()) {
                            state.clip = AnimationClip::FromJson(fv, ctx);
                            if (!state.clip) ok = false;
                        } else if (!fv.is_null()) {
                            ok = Fail(ctx, "expected a clip id or an inline clip");
                        }
                    } else if (f.key() == "speed") {
                        float speed = 0;
                        std::string why;
                        // Speed 0 is valid and holds the state at its start time; negative speeds
                        // are refused.
                        if (!JsonGetNumber(fv, speed, why) || speed < 0)
                            ok = Fail(ctx, "expected a speed of 0 or more");
                        else
                            state.speed = speed;
                    } else if (f.key() == "transitions") {
                        if (!fv.is_array()) {
                            ok = Fail(ctx, "expected a list of transitions");
                            continue;
                        }
                        // Sized once before the loop, since growing the list later would move
                        // transitions that are already queued by pointer.
                        state.transitions.resize(fv.size());
                        for (size_t t = 0; t < fv.size(); ++t) {
                            auto ts = ctx.Push(t);
                            // The state being read is the last one in the list, so its index is
                            // the size minus one.
                            state.transitions[t].from = static_cast<int>(c->states.size() - 1);
                            ok &= ReadTransition(fv[t], state.transitions[t], *c, targets, ctx, false);
                        }
                    } else {
                        ok = Fail(ctx, "unknown key");
                    }
                }
            }
        } else if (key == "anyState") {
            if (!v.is_array()) {
                ok = Fail(ctx, "expected a list of transitions");
                continue;
            }
            // Sized up front for the same reason as a state's transitions. These belong to no
            // state, so from keeps its default.
            c->anyState.resize(v.size());
            for (size_t t = 0; t < v.size(); ++t) {
                auto ts = ctx.Push(t);
                ok &= ReadTransition(v[t], c->anyState[t], *c, targets, ctx, true);
            }
        } else {
            ok = Fail(ctx, "unknown key");
        }
    }
    // All states are known now, so a name that isn't found is a real error and not just a forward
    // reference. It is reported at the path saved with the transition.
    for (PendingTarget& p : targets) {
        p.transition->to = c->FindState(p.to);
        if (p.transition->to < 0) {
            ctx.ErrorAt(p.jsonPath, "no state \"" + p.to + "\"");
            ok = false;
        }
    }
    if (c->states.empty()) ok = Fail(ctx, "a controller needs at least one state");
    // Without the key the controller keeps its initial default state index.
    if (!defaultState.empty()) {
        c->defaultState = c->FindState(defaultState);
        if (c->defaultState < 0) {
            auto s = ctx.Push("defaultState");
            ok = Fail(ctx, "no state \"" + defaultState + "\"");
            c->defaultState = 0;
        }
    }
    // All or nothing: the animator never gets a controller with unresolved destinations.
    return ok ? c : nullptr;
}

std::shared_ptr<AnimatorController> AssetLoader<AnimatorController>::Load(const std::string& id,
                                                                          LoadContext& ctx) {
    Json j;
    if (!Assets::ReadJson(id, j, ctx)) return nullptr;
    return AnimatorController::FromJson(id, j, ctx);
}

namespace {
// Initialising this constant runs the lambda once during static initialisation, which registers
// the validator without an explicit call from elsewhere.
const bool s_controllerValidator = [] {
    Assets::RegisterValidator("animator_controller", [](const std::string& id, LoadContext& ctx) {
        Json j;
        // The controller is built and dropped at once; only the errors left in ctx matter.
        // Validation thus applies exactly the rules of a real load.
        if (Assets::ReadJson(id, j, ctx)) AnimatorController::FromJson(id, j, ctx);
    });
    return true;
}();
}  // namespace

}  // namespace engine

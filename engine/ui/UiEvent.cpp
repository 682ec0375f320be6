/*
 * Keeps one table from method name to the component types that registered it, calls those methods
 * with a loosely typed argument, and loads, saves and clones the calls that content binds to
 * events. The registration macro fills the table during static initialisation; reading content
 * then checks names against it, so registrations must come first. A fired event goes through
 * InvokePersistentCall to the object-level Invoke, which picks the components, and on to the
 * component-level Invoke, which picks the table entry. The stored invoker casts the component and
 * converts the argument.
 */
#include "engine/ui/UiEvent.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {

// One type's version of a method name. The invoker returns false when the component cannot be cast
// to `type`, so trying an entry on the wrong component does no harm.
struct MethodEntry {
    std::type_index type;
    MethodRegistry::Invoker invoke;
};

// A function-local static is built on first use, which matters because registrations run from
// static initialisers in other source files, in no fixed order. std::less<> lets a string_view be
// looked up without building a string.
std::map<std::string, std::vector<MethodEntry>, std::less<>>& Methods() {
    static std::map<std::string, std::vector<MethodEntry>, std::less<>> methods;
    return methods;
}

// Registered name of a component's type; code-added components carry no TypeInfo of their own.
std::string_view RegisteredName(const Component& c) {
    if (const TypeInfo* info = TypeRegistry::Of(c)) return info->name;
    return {};
}

}  // namespace

// Holds at most one entry per name and type: registering the pair again replaces its invoker. The
// constant true gives the macro a value to initialise its static bool with.
bool MethodRegistry::Add(std::string_view name, std::type_index type, Invoker invoker) {
    auto& entries = Methods()[std::string(name)];
    for (auto& e : entries)
        if (e.type == type) {
            e.invoke = std::move(invoker);
            return true;
        }
    entries.push_back({type, std::move(invoker)});
    return true;
}

bool MethodRegistry::Has(std::string_view name) {
    return Methods().find(name) != Methods().end();
}

bool MethodRegistry::Invoke(Component& component, std::string_view name, const MethodArg& arg) {
    auto it = Methods().find(name);
    if (it == Methods().end()) return false;
    // The most derived registration wins when a base and a subclass both registered the name: try exact
    // types first.
    for (auto& e : it->second)
        if (e.type == std::type_index(typeid(component))) return e.invoke(component, arg);
    // Reached when the exact type has no entry, as for a subclass that inherits the method.
    // Entries are tried in the order they were added, and the first whose cast succeeds takes the
    // call.
    for (auto& e : it->second)
        if (e.invoke(component, arg)) return true;
    return false;
}

int MethodRegistry::Invoke(GameObject& object, std::string_view name, const MethodArg& arg,
                           std::string_view componentType) {
    if (!Has(name)) return 0;
    // Targets are gathered as Refs before anything is called, because a called method may add,
    // remove or destroy components and upset a loop over the live list.
    std::vector<Ref<Component>> targets;
    // The type filter compares names for equality. A component without TypeInfo has an empty name,
    // so it is reached only when no type is asked for.
    for (auto& c : object.Components())
        if (componentType.empty() || RegisteredName(*c) == componentType) targets.emplace_back(c.get());
    int called = 0;
    for (auto& ref : targets) {
        Component* c = ref.Get();
        // Tested just before each call, so a component that an earlier target disabled or
        // destroyed is skipped.
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
        if (Invoke(*c, name, arg)) ++called;
    }
    return called;
}

bool MethodRegistry::ToBool(const MethodArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    if (auto* f = std::get_if<float>(&a)) return *f != 0.0f;
    // Only the exact text "true" counts; "True" and "1" give false.
    if (auto* s = std::get_if<std::string>(&a)) return *s == "true";
    return false;
}

int MethodRegistry::ToInt(const MethodArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&a)) return *i;
    // Truncates towards zero, so 2.9 becomes 2 and -2.9 becomes -2. NaN and infinity have no int
    // value and give 0. Strings are not parsed either: "5" ends at the final 0.
    if (auto* f = std::get_if<float>(&a)) return std::isfinite(*f) ? static_cast<int>(*f) : 0;
    return 0;
}

float MethodRegistry::ToFloat(const MethodArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (auto* f = std::get_if<float>(&a)) return *f;
    return 0.0f;
}

std::string MethodRegistry::ToString(const MethodArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) return Format("{0}", *f);
    return {};
}

namespace detail {

void InvokePersistentCall(const PersistentCall& call, const MethodArg& dynamicArg) {
    GameObject* target = call.target.Get();
    if (!target) return;  // the target was destroyed since the event was set up
    // An argument fixed in content wins over the event's own value. With neither, the variant is
    // empty and the converters yield false, 0 or an empty string.
    const MethodArg& arg = call.hasArgument ? call.argument : dynamicArg;
    if (MethodRegistry::Invoke(*target, call.method, arg, call.component) == 0)
        LogWarning("UI event: no active component on \"{0}\" has a method \"{1}\"", target->Name(),
                   call.method);
}

bool ReadPersistentCalls(const Json& v, std::vector<PersistentCall>& out, LoadContext& ctx) {
    out.clear();
    if (v.is_null()) return true;
    if (!v.is_array()) return TypeError(ctx, "a list of calls", v);
    // Sized once, up front: the deferred target lookups below keep pointers into these elements,
    // so the list must not be resized or moved before they have run.
    out.resize(v.size());
    // Errors clear this flag but do not stop the loop, so one load reports the problems of every
    // call.
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        auto scope = ctx.Push(i);
        const Json& j = v[i];
        PersistentCall& call = out[i];
        if (!j.is_object()) {
            ok &= TypeError(ctx, "{\"target\": path, \"method\": name}", j);
            continue;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            auto keyScope = ctx.Push(key);
            const Json& value = it.value();
            if (key == "method") {
                if (!value.is_string()) {
                    ok &= TypeError(ctx, "a method name", value);
                } else {
                    call.method = value.get<std::string>();
                    if (!MethodRegistry::Has(call.method)) {
                        ctx.Error("no method \"" + call.method + "\" is registered");
                        ok = false;
                    }
                }
            } else if (key == "component") {
                if (!value.is_string()) {
                    ok &= TypeError(ctx, "a component type name", value);
                } else {
                    call.component = value.get<std::string>();
                    if (!TypeRegistry::Find(call.component)) {
                        ctx.Error("unknown component \"" + call.component + "\"");
                        ok = false;
                    }
                }
            } else if (key == "arg") {
                call.hasArgument = true;
                std::string why;
                // Whole numbers are tried as int before float, so 3 is stored as an int and 2.5 as
                // a float. An integer that JsonGetNumber refuses as int gets a second chance as
                // float.
                if (value.is_boolean())
                    call.argument = value.get<bool>();
                else if (int whole = 0; value.is_number_integer() && JsonGetNumber(value, whole, why))
                    call.argument = whole;
                else if (float f = 0; value.is_number() && JsonGetNumber(value, f, why))
                    call.argument = f;
                else if (value.is_string())
                    call.argument = value.get<std::string>();
                else
                    ok &= TypeError(ctx, "a bool, number or string", value);
            } else if (key == "target") {
                if (!value.is_string()) {
                    ok &= TypeError(ctx, "a path string", value);
                } else if (ctx.resolveRefs) {
                    Ref<GameObject>* target = &call.target;
                    // The loader treats an empty path as no reference; "." is the root as well.
                    std::string path = value.get<std::string>();
                    ctx.DeferRef(path.empty() ? "." : path, [target](Object* o) {
                        target->Reset(static_cast<GameObject*>(o));
                        return true;
                    });
                }
            } else {
                ctx.Error("unknown key");
                ok = false;
            }
        }
        if (call.method.empty()) {
            ctx.Error("a call needs a \"method\"");
            ok = false;
        }
        // The root has to be written out as "", so a forgotten target is reported instead of
        // silently meaning the root.
        if (!j.contains("target")) {
            ctx.Error("a call needs a \"target\" (\"\" for the template root)");
            ok = false;
        }
    }
    return ok;
}

void WritePersistentCalls(const std::vector<PersistentCall>& calls, Json& out) {
    out = Json::array();
    for (const PersistentCall& c : calls) {
        Json j;
        j["target"] = c.target ? c.target->Name() : "";
        if (!c.component.empty()) j["component"] = c.component;
        j["method"] = c.method;
        if (c.hasArgument) {
            std::visit(
                [&](const auto& a) {
                    using A = std::decay_t<decltype(a)>;
                    // An empty argument has no JSON form, so the key is left out.
                    if constexpr (!std::is_same_v<A, std::monostate>) j["arg"] = a;
                },
                c.argument);
        }
        out.push_back(std::move(j));
    }
}

void CopyPersistentCalls(std::vector<PersistentCall>& d, const std::vector<PersistentCall>& s,
                         CloneContext& ctx) {
    // The plain copy still points at the source's objects; the loop then swaps each target for the
    // one the clone context maps it to.
    d = s;
    for (size_t i = 0; i < s.size(); ++i)
        d[i].target.Reset(static_cast<GameObject*>(ctx.Remap(s[i].target.Get())));
}

}  // namespace detail

}  // namespace engine

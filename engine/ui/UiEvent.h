#pragma once
// Events that content can bind to methods by name (a button's onClick, a toggle's onValueChanged, an
// animation clip's events), plus listeners added in code.
//
// Methods are made callable by name with ENGINE_REGISTER_METHOD in the component's .cpp:
//   ENGINE_REGISTER_METHOD(game::Collectable, DestroySelf);          // void DestroySelf()
// A method takes nothing or one bool, int, float or string. In content an event is a list of calls:
//   "onClick": [{"target": "Panel/Close", "method": "Close"},
//               {"target": "", "component": "HUD", "method": "SetMenuEnabled", "arg": true}]
// "target" is a path from the template root ("" or "." is the root; in a scene file the path starts with a
// root object's name), "component" optionally narrows the call to one component type, and "arg" fixes the
// argument (otherwise the event's own value is passed, if any).
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"

namespace engine {

using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

class MethodRegistry {
  public:
    using Invoker = std::function<bool(Component&, const MethodArg&)>;  // false: not that component's type

    template <class T>
    static bool Register(std::string_view name, void (T::*fn)()) {
        return Add(name, typeid(T),
                   [fn](Component& c, const MethodArg&) { return Call<T>(c, [&](T& t) { (t.*fn)(); }); });
    }
    template <class T>
    static bool Register(std::string_view name, void (T::*fn)(bool)) {
        return Add(name, typeid(T), [fn](Component& c, const MethodArg& a) {
            return Call<T>(c, [&](T& t) { (t.*fn)(ToBool(a)); });
        });
    }
    template <class T>
    static bool Register(std::string_view name, void (T::*fn)(int)) {
        return Add(name, typeid(T), [fn](Component& c, const MethodArg& a) {
            return Call<T>(c, [&](T& t) { (t.*fn)(ToInt(a)); });
        });
    }
    template <class T>
    static bool Register(std::string_view name, void (T::*fn)(float)) {
        return Add(name, typeid(T), [fn](Component& c, const MethodArg& a) {
            return Call<T>(c, [&](T& t) { (t.*fn)(ToFloat(a)); });
        });
    }
    template <class T>
    static bool Register(std::string_view name, void (T::*fn)(const std::string&)) {
        return Add(name, typeid(T), [fn](Component& c, const MethodArg& a) {
            return Call<T>(c, [&](T& t) { (t.*fn)(ToString(a)); });
        });
    }

    static bool Has(std::string_view name);
    /// Calls `name` on `component` if its type (or a base) registered it. False otherwise.
    static bool Invoke(Component& component, std::string_view name, const MethodArg& arg = {});
    /// Calls `name` on every active and enabled component of `object` that has it (restricted to the type
    /// named `componentType` when given). Returns how many were called.
    static int Invoke(GameObject& object, std::string_view name, const MethodArg& arg = {},
                      std::string_view componentType = {});

    static bool ToBool(const MethodArg& a);
    static int ToInt(const MethodArg& a);
    static float ToFloat(const MethodArg& a);
    static std::string ToString(const MethodArg& a);

  private:
    template <class T, class F>
    static bool Call(Component& c, F&& f) {
        T* t = dynamic_cast<T*>(&c);
        if (!t) return false;
        f(*t);
        return true;
    }
    static bool Add(std::string_view name, std::type_index type, Invoker invoker);
};

/// One call bound in content.
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg argument;
    bool hasArgument = false;
};

/// An event with listeners from code and calls from content. Invoking runs the content calls first, in
/// order, then the listeners in the order they were added. Listeners added while it runs are called next
/// time; removing one while it runs takes effect at once.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent& o) : m_calls(o.m_calls) {}
    UiEvent& operator=(const UiEvent& o) {
        m_calls = o.m_calls;
        return *this;
    }

    /// Lives as long as the event (or until RemoveAllListeners); returns an id for RemoveListener.
    uint64_t AddListener(Listener fn) {
        m_listeners.push_back({++m_nextId, std::move(fn)});
        return m_nextId;
    }
    void RemoveListener(uint64_t id) {
        for (auto& l : m_listeners)
            if (l.id == id) l.id = 0;
        if (m_running == 0) std::erase_if(m_listeners, [](const Entry& e) { return e.id == 0; });
    }
    /// Removes the listeners added in code (content calls stay).
    void RemoveAllListeners() {
        for (auto& l : m_listeners) l.id = 0;
        if (m_running == 0) m_listeners.clear();
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& l : m_listeners) n += l.id != 0;
        return n;
    }

    void Invoke(Args... args) {
        for (const PersistentCall& call : m_calls) InvokeCall(call, args...);
        ++m_running;
        size_t count = m_listeners.size();
        for (size_t i = 0; i < count && i < m_listeners.size(); ++i) {
            if (m_listeners[i].id == 0) continue;
            auto fn = m_listeners[i].fn;  // the listener may remove itself
            fn(args...);
        }
        if (--m_running == 0) std::erase_if(m_listeners, [](const Entry& e) { return e.id == 0; });
    }

    std::vector<PersistentCall>& Calls() { return m_calls; }
    const std::vector<PersistentCall>& Calls() const { return m_calls; }

  private:
    static void InvokeCall(const PersistentCall& call, const Args&... args);

    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<PersistentCall> m_calls;
    std::vector<Entry> m_listeners;
    uint64_t m_nextId = 0;
    int m_running = 0;
};

namespace detail {
void InvokePersistentCall(const PersistentCall& call, const MethodArg& dynamicArg);
template <class A>
MethodArg ToMethodArg(const A& a) {
    if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
                  std::is_same_v<A, std::string>)
        return a;
    else
        return {};
}
bool ReadPersistentCalls(const Json& v, std::vector<PersistentCall>& out, LoadContext& ctx);
void WritePersistentCalls(const std::vector<PersistentCall>& calls, Json& out);
void CopyPersistentCalls(std::vector<PersistentCall>& d, const std::vector<PersistentCall>& s,
                         CloneContext& ctx);
}  // namespace detail

template <class... Args>
void UiEvent<Args...>::InvokeCall(const PersistentCall& call, const Args&... args) {
    MethodArg dynamicArg;
    if constexpr (sizeof...(Args) == 1) dynamicArg = detail::ToMethodArg(args...);
    detail::InvokePersistentCall(call, dynamicArg);
}

template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
    static bool Read(const Json& v, UiEvent<Args...>& out, LoadContext& ctx) {
        return detail::ReadPersistentCalls(v, out.Calls(), ctx);
    }
    static void Write(const UiEvent<Args...>& v, Json& out) { detail::WritePersistentCalls(v.Calls(), out); }
    static void Copy(UiEvent<Args...>& d, const UiEvent<Args...>& s, CloneContext& ctx) {
        detail::CopyPersistentCalls(d.Calls(), s.Calls(), ctx);
    }
};

}  // namespace engine

/// Makes `Type::Method` callable by name from content (UI events, animation events).
#define ENGINE_REGISTER_METHOD(Type, Method)                                           \
    static const bool ENGINE_CONCAT(s_registered_method_, __LINE__) [[maybe_unused]] = \
        ::engine::MethodRegistry::Register<Type>(#Method, &Type::Method)

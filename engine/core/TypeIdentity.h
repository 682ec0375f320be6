#pragma once
// Who a registered type is: its name, its C++ type and, for components, how to make one. This is all the
// scene layer needs to name components and create them by type; the content layer adds the field lists
// on top (engine/content/Reflection.h, whose TypeInfo derives from TypeIdentity and is what gets
// registered).
//
// Registration happens from static initialisers, before main; lookups afterwards, from any thread once
// registration is over. A later registration under a taken name or C++ type replaces the earlier one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;

class TypeIdentity {
  public:
    virtual ~TypeIdentity() = default;

    /// Unqualified class name, as content files write it ("Slicable").
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    bool isComponent = false;
    /// Components only: a new, unattached instance.
    std::function<std::unique_ptr<Component>()> createComponent;
};

class TypeIdentities {
  public:
    /// Null when no type of that name or C++ type is registered.
    static const TypeIdentity* Find(std::string_view name);
    static const TypeIdentity* Find(std::type_index type);
    /// Takes ownership; the reference stays valid for the rest of the process.
    static TypeIdentity& Add(std::unique_ptr<TypeIdentity> identity);
    /// Every registered type, in registration order.
    static std::vector<const TypeIdentity*> All();
};

/// "game::Sword" -> "Sword".
std::string_view UnqualifiedName(std::string_view qualified);
/// The name a person reads in a message: the registered name, else the demangled class name without its
/// namespace ("SaveData", not "N4game8SaveDataE").
std::string ReadableTypeName(const std::type_info& type);

}  // namespace engine

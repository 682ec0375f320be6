/*
 * Keeps one process-wide table of registered types, indexed by name and by C++ type, and turns a
 * std::type_info into a short readable name. Add hands ownership to a list and points both indexes
 * at the entry; Find reads only the indexes, All only the list. Nothing here locks, so
 * registration must be over before threads look types up.
 */
#include "engine/core/TypeIdentity.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace engine {

namespace {
struct Registry {
    std::vector<std::unique_ptr<TypeIdentity>> types;
    std::map<std::string, TypeIdentity*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeIdentity*> byType;
};
// Built on first call, so static initialisers in other translation units can register in whatever
// order they run.
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

std::string_view UnqualifiedName(std::string_view q) {
    size_t pos = q.rfind("::");
    return pos == std::string_view::npos ? q : q.substr(pos + 2);
}

std::string ReadableTypeName(const std::type_info& type) {
    if (const TypeIdentity* t = TypeIdentities::Find(std::type_index(type))) return t->name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled) return type.name();
    return std::string(UnqualifiedName(demangled.get()));
}

const TypeIdentity* TypeIdentities::Find(std::string_view name) {
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}

const TypeIdentity* TypeIdentities::Find(std::type_index type) {
    auto it = R().byType.find(type);
    return it == R().byType.end() ? nullptr : it->second;
}

// Replacement only redirects index entries. The earlier identity stays in the list, so references
// to it remain valid and All still returns it.
TypeIdentity& TypeIdentities::Add(std::unique_ptr<TypeIdentity> identity) {
    TypeIdentity& ref = *identity;
    R().byName[ref.name] = &ref;
    R().byType[ref.type] = &ref;
    R().types.push_back(std::move(identity));
    return ref;
}

std::vector<const TypeIdentity*> TypeIdentities::All() {
    std::vector<const TypeIdentity*> out;
    for (auto& t : R().types) out.push_back(t.get());
    return out;
}

}  // namespace engine

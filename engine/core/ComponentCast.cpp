#include "engine/core/ComponentCast.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine::cast_detail {

uint32_t KindOf(const std::type_info& type) {
    static std::mutex mutex;
    // By address first; by name for the copies of one type_info that shared libraries may hold.
    static std::unordered_map<const std::type_info*, uint32_t> byAddress;
    static std::unordered_map<std::type_index, uint32_t> byType;
    std::lock_guard lock(mutex);
    if (auto it = byAddress.find(&type); it != byAddress.end()) return it->second;
    auto [it, added] = byType.try_emplace(std::type_index(type), static_cast<uint32_t>(byType.size() + 1));
    byAddress.emplace(&type, it->second);
    return it->second;
}

}  // namespace engine::cast_detail

#pragma once
// Physics/render layers by name, and 32-bit layer masks.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kMaxLayers = 32;

struct LayerMask {
    uint32_t bits = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t b) : bits(b) {}
    static constexpr LayerMask All() { return LayerMask(0xffffffffu); }
    bool Contains(int layer) const { return layer >= 0 && layer < kMaxLayers && (bits >> layer) & 1u; }
    /// Mask of the named layers; unknown names are logged and skipped.
    static LayerMask FromNames(std::initializer_list<std::string_view> names);
    bool operator==(const LayerMask&) const = default;
};

class Layers {
  public:
    /// Index of a layer name, or -1. The table starts with "Default" and the game's layers.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    /// Defines or renames a layer slot (the physics set-up reads them from content).
    static void Define(int layer, std::string name);
};

}  // namespace engine

#pragma once
// Physics/render layers by name, and 32-bit layer masks.
//
// Slot 0 is "Default", the layer of an object nobody placed; every other name is the game's and comes from
// content: a name source (registered by the content layer, reading "physics/layers") fills the table the
// first time a name or slot is looked up. Until a source has found its file, lookups try it again, so
// names follow the asset roots set at start-up. Main thread only.
#include <cstdint>
#include <functional>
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
    /// Index of a layer name, or -1.
    static int NameToLayer(std::string_view name);
    /// The name in a slot; empty for an unnamed or out-of-range slot.
    static const std::string& LayerToName(int layer);
    /// Defines, renames or (with an empty name) clears a layer slot. Out-of-range slots are ignored.
    static void Define(int layer, std::string name);

    /// Fills the table through Define. Returns false when it found nothing to read yet (it is asked again
    /// at a later lookup) and true once it has read its file, even a broken one (errors are its to log).
    using NameSource = std::function<bool()>;
    /// Installs the source and forgets the names it gave before; they are read again at the next lookup.
    static void SetNameSource(NameSource source);
};

}  // namespace engine

#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::array<std::string, kMaxLayers>& Names() {
    static std::array<std::string, kMaxLayers> names = [] {
        std::array<std::string, kMaxLayers> n;
        const char* defaults[] = {"Default",
                                  "Player",
                                  "Enemy",
                                  "EnemySword",
                                  "Sword",
                                  "Projectile_Enemy",
                                  "Projectile_Player",
                                  "Projectile_Reflected",
                                  "Protector",
                                  "SlicedPart",
                                  "Ragdoll",
                                  "NoCollision",
                                  "UI"};
        for (size_t i = 0; i < std::size(defaults); ++i) n[i] = defaults[i];
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    for (int i = 0; i < kMaxLayers; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kMaxLayers) return empty;
    return Names()[layer];
}

void Layers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= kMaxLayers) return;
    Names()[layer] = std::move(name);
}

LayerMask LayerMask::FromNames(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) {
        int l = Layers::NameToLayer(n);
        if (l < 0) {
            LogWarning("Unknown layer \"{0}\"", n);
            continue;
        }
        m.bits |= 1u << l;
    }
    return m;
}

}  // namespace engine

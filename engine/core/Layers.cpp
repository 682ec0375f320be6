/*
 * Keeps one process-wide table of layer names and turns names into slots and masks. Lookups and
 * Define reach it through Names(), which runs the name source first if that has not yet succeeded.
 * SetNameSource uses the raw table, so installing a source does not load it.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct Table {
    std::array<std::string, kMaxLayers> names{"Default"};
    Layers::NameSource source;
    bool loaded = false;
    bool loading = false;  // the source's own Define calls must not ask it again
};

Table& RawTable() {
    static Table t;
    return t;
}

std::array<std::string, kMaxLayers>& Names() {
    Table& t = RawTable();
    if (!t.loaded && !t.loading && t.source) {
        t.loading = true;
        // A false result leaves the table unloaded, so the next lookup asks again.
        t.loaded = t.source();
        t.loading = false;
    }
    return t.names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    // Empty slots never match, and the lowest slot wins when two share a name.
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

void Layers::SetNameSource(NameSource source) {
    Table& t = RawTable();
    t.names = {"Default"};
    t.source = std::move(source);
    t.loaded = false;
}

LayerMask LayerMask::FromNames(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) {
        int l = Layers::NameToLayer(n);
        if (l < 0) {
            LogWarning("Unknown layer \"{0}\"", n);
            continue;
        }
        // Names in slots 0 and 3 give 1 | 8 = 9.
        m.bits |= 1u << l;
    }
    return m;
}

}  // namespace engine

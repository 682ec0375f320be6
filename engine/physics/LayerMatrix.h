#pragma once
// Which physics layers touch which: a symmetric 32 x 32 table shared by every scene's world.
//
// Content: content/physics/layers.json
//   {
//     "type": "physics_layers",
//     "default": "collide",                       // or "ignore": the state of every pair not listed
//     "ignore": [["Sword", "Player"], ...],        // applied after the default
//     "collide": [["Sword", "Enemy"], ...],        // applied last
//     "layers": {"Water": 13}                      // optional: extra layer names by slot
//   }
// Main thread only. Changes take effect on the next physics step of every world.
#include <array>
#include <cstdint>
#include <string>

#include "engine/content/Json.h"
#include "engine/content/LoadContext.h"
#include "engine/core/Layers.h"

namespace engine {

class LayerMatrix {
  public:
    /// All pairs collide.
    LayerMatrix();

    bool Collides(int a, int b) const {
        if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
        return (m_rows[a] >> b) & 1u;
    }
    /// Layers that layer `a` touches, as a mask.
    uint32_t Row(int a) const { return a >= 0 && a < kMaxLayers ? m_rows[a] : 0u; }
    void Set(int a, int b, bool collide);
    void SetAll(bool collide);
    /// Takes another matrix's pairs (and counts as a change).
    void Assign(const LayerMatrix& other);
    /// Bumped by every change, so worlds know when to refilter.
    uint64_t Version() const { return m_version; }

    /// Reads the format above. On any error the matrix is left unchanged and false is returned; errors name
    /// the JSON path of the bad value. `defineLayers`: also give the file's extra layer names their slots.
    bool FromJson(const Json& json, LoadContext& ctx, bool defineLayers = true);

    /// The project's matrix. On first use it loads the asset "physics/layers" if it exists.
    static LayerMatrix& Global();
    /// Reloads the project's matrix from an asset id; false (and the old matrix kept) on error.
    static bool LoadGlobal(const std::string& id = "physics/layers");

  private:
    std::array<uint32_t, kMaxLayers> m_rows;
    uint64_t m_version = 1;
};

}  // namespace engine

#pragma once
// The game's layer names, read from the layer file ("physics/layers") into the core layer table.
//
//   "layers": {"Water": 1, "Glass": 2, ...}     // name -> slot, 1 to 31; slot 0 is always "Default"
//
// The content layer registers this as the table's name source (see engine/core/Layers.h). The same file
// holds the collision matrix, which engine/physics reads.
#include "engine/content/Json.h"
#include "engine/content/LoadContext.h"

namespace engine {

inline constexpr const char* kLayerFileId = "physics/layers";

/// Defines the names of `json`'s "layers" object (absent: none). Bad entries are reported with their JSON
/// path and skipped; the good ones are defined all the same. False when anything was reported.
bool ReadLayerNames(const Json& json, LoadContext& ctx);

}  // namespace engine

#pragma once
// Named points of an enemy's model ("Hand_R" holds the sword, "Chest" is the aim point). A character
// template lays out its own skeleton, so they are found by name at any depth rather than by path.
#include <string_view>

#include "engine/core/Transform.h"

namespace game {

/// The first transform named `name` at or below `root`, depth first in hierarchy order; null if none.
engine::Transform* FindSocket(engine::Transform& root, std::string_view name);

}  // namespace game

#pragma once
// What a projectile is to the blade, how a spawner picks its templates, and what one shot hands over.
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace game {

/// What the blade does to an enemy projectile: cut it, turn it around, or send it home to its thrower.
enum class ProjectileType : int32_t { Slicable = 0, Reflectable = 1, ReflectBackToAttacker = 2 };
enum class ProjectileSpawnerType : int32_t { InOrder = 0, Random = 1 };

struct ProjectileParam {
    engine::Vec3 direction{0, 0, 1};
    /// Flying for the player's side.
    bool isPlayer = false;
    /// The object that fired it; a sent-back projectile homes on it.
    engine::Ref<engine::GameObject> owner;
};

}  // namespace game

#pragma once
// What the autoplay bot may swipe at. Each kind of object that can threaten the player (or be cut for its
// reward) adds itself as a source; a new kind registers its own source instead of teaching the bot.
#include <functional>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/math/Math.h"

namespace game {

/// Shooter: an enemy that throws or shoots; it hurts from wherever it stands, also once it is behind the
/// player, so it is cut before one that must walk up to hit.
enum class BotTargetKind { Enemy, Prop, Projectile, Rope, Shooter };

/// Enemies and what they throw; props and ropes are cut only when no threat is within reach.
inline bool IsThreat(BotTargetKind kind) {
    return kind == BotTargetKind::Enemy || kind == BotTargetKind::Shooter ||
           kind == BotTargetKind::Projectile;
}

struct BotTarget {
    engine::Vec3 position{0};  ///< the point the blade should pass through, world
    BotTargetKind kind = BotTargetKind::Enemy;
    /// How far the target reaches below and above `position` (metres, world up): an enemy's body from its
    /// feet to its head. The blade may pass anywhere on it when `position` itself is out of its reach.
    float below = 0, above = 0;
};

class BotTargets {
  public:
    using Source = std::function<void(std::vector<BotTarget>&)>;
    /// Adds a source, asked on every collection while the returned connection lives.
    [[nodiscard]] static engine::Connection Register(Source source);
    /// Clears `out`, then lets every source append what it knows: enemies, projectiles, uncut props, whole
    /// ropes, then the rest.
    static void Collect(std::vector<BotTarget>& out);
};

}  // namespace game

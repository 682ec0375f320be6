#pragma once
// Content checks of the levels the main scene plays (its funnels and premium levels), for --check-content.
// Each error names the level's file and the JSON path of the value at fault:
//   - the level has a path (a Spline) longer than kMinPathLength units;
//   - every enemy stands within kEnemyReach units of the path: the rider passes it near enough to cut it,
//     and a shooter farther away could not be answered;
//   - the win rule can be met: a kill target needs at least that many enemies, spawner replacements
//     counted (a spawner without a limit meets any target); a level shown as a boss level has a boss.
// Templates that do not resolve are reported by the template loader, which these checks go through.
#include <string>
#include <vector>

#include "engine/content/LoadContext.h"

namespace game {

inline constexpr float kMinPathLength = 20.0f;
inline constexpr float kEnemyReach = 12.0f;

/// Checks one level template.
void CheckLevel(const std::string& levelId, std::vector<engine::LoadError>& errors);
/// Checks every level of the scene's game manager (funnels, then premium levels), each level once.
std::vector<engine::LoadError> CheckLevels(const std::string& sceneId = "scenes/main");

}  // namespace game

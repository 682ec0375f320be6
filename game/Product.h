#pragma once
// The game's name where the player and the file system see it. The app hands both to the engine.

namespace game {

/// Names the data folder and the save file: changing it would leave existing saves behind.
inline constexpr const char* kProductName = "Sliceway";
inline constexpr const char* kWindowTitle = "Sliceway";

}  // namespace game

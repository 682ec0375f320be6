#pragma once
#include <cstdint>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "engine/core/Runtime.h"
#include "game/GameManager.h"

namespace app {

/// The levels the command line chooses, for the game manager.
game::LevelSelection LevelSelectionOf(const Options& options);
/// Reads the scene list (scenes/scenes.json) into the build list; false with a log line when it is missing.
bool LoadBuildList(engine::SceneManager& scenes);
/// Adds the window/renderer, input, audio, tweening and services modules chosen by the command line, the
/// replay of `replay` (when the options name one) and the recording (which notes `seed` in its header).
/// False (with a log line) when a required back end cannot start or the recording cannot be written.
bool InstallModules(engine::Runtime& runtime, const Options& options, uint64_t seed,
                    std::vector<InputEvent> replay);
/// After the last frame: screenshot and run summary. False (with a log line per file) when one of them
/// could not be written.
bool FinishRun(engine::Runtime& runtime, const Options& options, uint64_t seed);

}  // namespace app

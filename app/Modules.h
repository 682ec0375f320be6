#pragma once
#include "app/CommandLine.h"
#include "engine/core/Runtime.h"

namespace app {

/// Adds the window/renderer, input, audio, tweening and services modules chosen by the command line.
/// False (with a log line) when a required back end cannot start.
bool InstallModules(engine::Runtime& runtime, const Options& options);
/// After the last frame: screenshot, run summary, input recording.
void FinishRun(engine::Runtime& runtime, const Options& options);

}  // namespace app

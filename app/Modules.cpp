#include "app/Modules.h"

#include "engine/core/Log.h"

namespace app {

bool InstallModules(engine::Runtime& runtime, const Options& options) {
    if (!options.headless) {
        engine::LogWarning("Rendering is not available in this build yet; running headless");
    }
    return true;
}

void FinishRun(engine::Runtime& runtime, const Options& options) {}

}  // namespace app

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    // No display or sound card in CI: SDL's offscreen and dummy drivers stand in.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SLICEWAY_CONTENT_DIR", SLICEWAY_CONTENT_DIR, 0);
    setenv("SLICEWAY_GENERATED_CONTENT_DIR", SLICEWAY_GENERATED_CONTENT_DIR, 0);
    setenv("SLICEWAY_TEST_FIXTURES", SLICEWAY_TEST_FIXTURES, 0);
    setenv("SLICEWAY_EXE", SLICEWAY_EXE, 0);
    // The project's content unless a test picks its own: the game's layer names, among others, come from it.
    engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable: log lines are checked through LogCapture where they matter.
    if (!std::getenv("SLICEWAY_TEST_LOG")) engine::SetLogEchoLevel(engine::LogLevel::Error);
    return RUN_ALL_TESTS();
}

#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool offscreen = false;
    int64_t frames = -1;
    std::string contentDir;
    std::string dataDir;
    bool checkContent = false;
    std::string screenshot;
    int width = 1280, height = 720;
    std::string scene;
    std::string record;
    std::string replay;
    std::string summary;
    std::string adsSettings;
    std::string remoteConfig;
    std::string adsModes;
    bool offline = false;
};

/// Parses argv. On a bad command line writes the reason and the usage to stderr and returns nullopt.
std::optional<Options> ParseCommandLine(int argc, char** argv);
const char* Usage();

}  // namespace app

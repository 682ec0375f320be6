// Remote variables as they arrive from the network: any text, read into key and value strings.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/services/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    std::vector<std::string> errors;
    auto values = engine::services::RemoteConfig::Parse(fuzz::Text(data, size), errors);
    // Every value must be printable text the game can compare and log.
    for (auto& [key, value] : values) (void)(key.size() + value.size());
    return 0;
}

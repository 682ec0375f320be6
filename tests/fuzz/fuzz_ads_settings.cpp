// The advertising test settings (ads.json in the data folder) and the --ads-mode list: any text.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/content/JsonReader.h"
#include "engine/services/AdNetworkSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    std::string_view text = fuzz::Text(data, size);
    engine::services::AdNetworkSettings settings;
    std::string error;
    engine::services::ApplyAdNetworkModes(text, settings, error);
    engine::Json json;
    if (!engine::ParseJson(text, json, error)) return 0;
    std::vector<std::string> errors;
    engine::services::ParseAdNetworkSettings(json, settings, errors);
    return 0;
}

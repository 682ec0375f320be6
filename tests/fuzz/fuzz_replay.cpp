// Replay scripts given with --replay: any text, one event per line.
#include <string>

#include "FuzzSupport.h"
#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    std::string error;
    auto events = app::ParseInputScript(std::string(fuzz::Text(data, size)), error);
    // What was read must print back as the script format (the recorder writes it so).
    if (events)
        for (auto& e : events->events) (void)app::FormatInputEvent(e);
    return 0;
}

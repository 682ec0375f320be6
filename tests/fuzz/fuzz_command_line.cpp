// The command line: the input is split at NUL bytes into arguments after the program name.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"sliceway"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(current);
    // --help prints the usage and ends the process by design, which the fuzzer would count as a failure.
    for (auto& a : args)
        if (a == "--help" || a == "-h") return 0;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A bad line is reported on stderr with the usage; keep that out of the fuzzer's output.
    FILE* saved = stderr;
    static FILE* devnull = std::fopen("/dev/null", "w");
    if (devnull) stderr = devnull;
    auto options = app::ParseCommandLine(static_cast<int>(args.size()), argv.data());
    stderr = saved;
    if (options) (void)(options->contentDir.size() + options->width * options->height);
    return 0;
}

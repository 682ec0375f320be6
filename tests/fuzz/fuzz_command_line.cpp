// The command line: the input is split at NUL bytes into arguments after the program name.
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
    // The parser is pure (no output, no exit), so every argument list goes straight in, --help included.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    auto parsed = app::ParseCommandLine(static_cast<int>(args.size()), argv.data());
    if (parsed.action == app::ParsedCommandLine::Action::Run)
        (void)(parsed.options.contentDir.size() + parsed.options.width * parsed.options.height);
    return 0;
}

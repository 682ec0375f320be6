#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

const char* Usage() {
    return "usage: sliceway [options]\n"
           "  --headless          no window and no GPU, a fixed clock of 1/60 s per frame\n"
           "  --offscreen         real rendering without a window, on the fixed 1/60 s clock\n"
           "  --frames N          stop after N frames and exit 0\n"
           "  --content DIR       content folder (default: the build's content/)\n"
           "  --data DIR          persistent data folder (default: $XDG_DATA_HOME/Sliceway)\n"
           "  --check-content     load every asset, print each error, exit 1 if there was any\n"
           "  --scene NAME        start the named scene instead of the boot scene\n"
           "  --size WxH          window or offscreen size in pixels (default 1280x720)\n"
           "  --screenshot FILE   write the last rendered frame as PNG at exit\n"
           "  --record FILE       write the player's input to FILE\n"
           "  --replay FILE       feed recorded input back frame by frame\n"
           "  --summary FILE      write a JSON summary of the run at exit\n"
           "  --ads FILE          advertising test settings (default: ads.json in the data folder)\n"
           "  --remote-config FILE remote variables (default: remote_config.json in the data folder)\n"
           "  --ads-mode LIST     advertising failure drills: load_fail,show_fail,init_never,never_close,\n"
           "                      no_fill,consent,auto_close,banner_fail\n"
           "  --offline           behave as if there were no internet connection\n"
           "  --help              this text\n";
}

std::optional<Options> ParseCommandLine(int argc, char** argv) {
    Options o;
    auto fail = [](const char* why, const char* arg) -> std::optional<Options> {
        std::fprintf(stderr, "sliceway: %s%s\n%s", why, arg, Usage());
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)flag;
            return argv[++i];
        };
        auto needs = [&](std::string& out) -> bool {
            const char* v = value(a);
            if (!v) return false;
            out = v;
            return true;
        };
        if (!std::strcmp(a, "--headless")) {
            o.headless = true;
        } else if (!std::strcmp(a, "--offscreen")) {
            o.offscreen = true;
        } else if (!std::strcmp(a, "--offline")) {
            o.offline = true;
        } else if (!std::strcmp(a, "--ads-mode")) {
            if (!needs(o.adsModes)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--check-content")) {
            o.checkContent = true;
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(Usage(), stdout);
            std::exit(0);
        } else if (!std::strcmp(a, "--frames")) {
            const char* v = value(a);
            char* end = nullptr;
            long long n = v ? std::strtoll(v, &end, 10) : -1;
            if (!v || *end || n < 0) return fail("--frames needs a non-negative number", "");
            o.frames = n;
        } else if (!std::strcmp(a, "--size")) {
            const char* v = value(a);
            int w = 0, h = 0;
            if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384)
                return fail("--size needs WIDTHxHEIGHT, e.g. 1280x720", "");
            o.width = w;
            o.height = h;
        } else if (!std::strcmp(a, "--content")) {
            if (!needs(o.contentDir)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--data")) {
            if (!needs(o.dataDir)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--screenshot")) {
            if (!needs(o.screenshot)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--scene")) {
            if (!needs(o.scene)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--record")) {
            if (!needs(o.record)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--replay")) {
            if (!needs(o.replay)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--summary")) {
            if (!needs(o.summary)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--ads")) {
            if (!needs(o.adsSettings)) return fail("missing value for ", a);
        } else if (!std::strcmp(a, "--remote-config")) {
            if (!needs(o.remoteConfig)) return fail("missing value for ", a);
        } else {
            return fail("unknown option ", a);
        }
    }
    if (o.headless && o.offscreen) return fail("choose one of --headless and --offscreen", "");
    if (!o.record.empty() && !o.replay.empty() && o.record == o.replay)
        return fail("--record and --replay name the same file", "");
    return o;
}

}  // namespace app

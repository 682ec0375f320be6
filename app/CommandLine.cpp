/*
 * Turns argv into an Options value with an action, and picks the seed of the run. ParseCommandLine
 * reads the arguments once from left to right, converts values through strict helpers and stops at
 * the first bad one. Conflicts between options are tested after the loop, so the order in which
 * flags are typed does not affect them. ChooseSeed is a separate step that gets the replay's seed
 * as an argument, because parsing opens no files.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <string_view>

#include "engine/core/Format.h"

namespace app {

namespace {

// The whole text as a number of type T: no sign, no spaces, nothing after it, and within T's range.
template <class T>
std::optional<T> WholeNumber(std::string_view text) {
    T value{};
    // from_chars would read "-5" into a signed T, so signs are refused first. Callers rely on this
    // when they promise numbers from 0.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: ec reports missing digits and overflow, while "12x" parses without an
    // error and shows only in end stopping at the x.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> Side(std::string_view text) {
    auto v = WholeNumber<int>(text);
    // Both limits are inclusive: 16 and 16384 pass, 15 and 16385 do not.
    if (!v || *v < kMinSide || *v > kMaxSide) return std::nullopt;
    return v;
}

// "all", or whole numbers separated by commas with nothing empty between them.
std::optional<LevelSet> ParseLevelSet(std::string_view text, bool allowAll, bool allowList) {
    // For "0,3,7" the first pass finds the comma at 1, reads "0" and leaves "3,7"; the last pass
    // finds no comma and reads the rest. "3," leaves an empty text, which WholeNumber refuses.
    // Order and duplicates are kept, so "3,3" gives two entries.
    LevelSet set;
    set.chosen = true;
    if (text == "all") {
        if (!allowAll) return std::nullopt;
        set.all = true;
        return set;
    }
    while (true) {
        size_t comma = text.find(',');
        auto n = WholeNumber<int>(text.substr(0, comma));
        if (!n) return std::nullopt;
        set.indices.push_back(*n);
        if (comma == std::string_view::npos) break;
        // A comma after a valid number means a list, so "3,4" fails here when only a single level
        // is allowed.
        if (!allowList) return std::nullopt;
        text.remove_prefix(comma + 1);
    }
    return set;
}

}  // namespace

const char* Usage() {
    // The size limits and the default size are written out in this text, so a change to kMinSide,
    // kMaxSide or the defaults in Options has to be repeated here.
    return "usage: sliceway [options]\n"
           "  --headless          no window and no GPU, a fixed clock of 1/60 s per frame\n"
           "  --offscreen         real rendering without a window, on the fixed 1/60 s clock\n"
           "  --frames N          stop after N frames and exit 0\n"
           "  --seed N            seed of every random draw (default: fixed when headless or offscreen,\n"
           "                      the one a replay was recorded with, else from the clock)\n"
           "  --content DIR       content folder (default: the build's content/)\n"
           "  --data DIR          persistent data folder (default: $XDG_DATA_HOME/Sliceway)\n"
           "  --check-content     load every asset, print each error, exit 1 if there was any\n"
           "  --scene NAME        start the named scene instead of the boot scene\n"
           "  --size WxH          window or offscreen size in pixels, 16 to 16384 a side (default 1280x720)\n"
           "  --screenshot FILE   write the last rendered frame as PNG at exit\n"
           "  --record FILE       write the player's input to FILE\n"
           "  --replay FILE       feed recorded input back frame by frame\n"
           "  --summary FILE      write a JSON summary of the run at exit\n"
           "  --ads FILE          advertising test settings (default: ads.json in the data folder)\n"
           "  --remote-config FILE remote variables (default: remote_config.json in the data folder)\n"
           "  --ads-mode LIST     advertising failure drills: load_fail,show_fail,init_never,never_close,\n"
           "                      no_fill,consent,auto_close,banner_fail\n"
           "  --offline           behave as if there were no internet connection\n"
           "  --language en|de    language of the game's texts (default: the system's, else English)\n"
           "  --dev               development run: developer shortcuts act\n"
           "  --mode MODE         what to start: game (default) or practice (the slicing practice)\n"
           "  --funnel F          play level funnel F instead of the one the remote variables choose\n"
           "  --level N           start at level N of the funnel (0 is the first); the save's progress\n"
           "                      changes only when a level is won\n"
           "  --levels SET        play the levels of SET one after another: all, or a list such as 0,3,7\n"
           "  --premium SET       premium levels instead: N, all, or a list\n"
           "  --autoplay          the bot plays, through the same pointer input a player has; with a level\n"
           "                      set, the run ends after the last level of the set\n"
           "  --help              this text\n"
           "Exit codes: 0 done, 1 the run or its output failed, 2 bad command line.\n";
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine result;
    Options& o = result.options;
    if (!argv) argc = 0;
    // Returns a copy of the result in which the options read before the error are still set;
    // callers have to look at action first.
    auto fail = [&](std::string why) {
        result.action = ParsedCommandLine::Action::Error;
        result.error = std::move(why);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty text, matches no flag and ends as an unknown option.
        std::string_view a = argv[i] ? argv[i] : "";
        // The value of a flag: present, not empty, and not the next flag (a forgotten value).
        auto value = [&](std::string_view& out) -> bool {
            // out and i change only on success. In "--frames --dev" the second word is refused as
            // a value, so the message names --frames. "-5" does get through here and is left for
            // the number helpers to refuse.
            if (i + 1 >= argc || !argv[i + 1]) return false;
            std::string_view v = argv[i + 1];
            if (v.empty() || v.starts_with("--")) return false;
            out = v;
            ++i;
            return true;
        };
        // Views into argv, shared as scratch space by the branches below; whatever Options keeps
        // is copied into a std::string.
        std::string_view v;
        auto text = [&](std::string& out) -> bool {
            if (!value(v)) return false;
            out = std::string(v);
            return true;
        };
        auto missing = [&](std::string_view what) { return fail(engine::Format("{0} needs {1}", a, what)); };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--language") {
            if (!value(v) || (v != "en" && v != "de")) return missing("en or de");
            o.language = std::string(v);
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--funnel") {
            // A missing value and a malformed one both end as an empty optional and so give the
            // same message.
            std::optional<int> n = value(v) ? WholeNumber<int>(v) : std::nullopt;
            if (!n) return missing("a funnel number from 0");
            o.funnel = *n;
        } else if (a == "--level" || a == "--levels" || a == "--premium") {
            bool premium = a == "--premium", single = a == "--level";
            LevelSet& target = premium ? o.premium : o.levels;
            // --level and --levels share one target, and startOnly remembers which of them filled
            // it. "--level 2 --level 3" has startOnly equal to single and is reported as given
            // twice; "--level 2 --levels all" differs and gets the other message.
            if (target.chosen)
                return fail(premium || target.startOnly == single ? engine::Format("{0} is given twice", a)
                                                                  : "choose one of --level and --levels");
            std::optional<LevelSet> set;
            if (value(v)) set = ParseLevelSet(v, !single, !single);
            if (!set)
                return missing(single ? "a level number from 0"
                                      : "all or level numbers from 0 separated by commas, e.g. 0,3,7");
            target = *set;
            // Set after the copy, because the parsed set carries startOnly = false and would
            // overwrite it.
            target.startOnly = single;
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--help" || a == "-h") {
            // Help ends parsing at once: later arguments are not looked at and the conflict tests
            // are skipped, but an error further left has already won.
            result.action = ParsedCommandLine::Action::Help;
            return result;
        } else if (a == "--frames") {
            std::optional<int64_t> n = value(v) ? WholeNumber<int64_t>(v) : std::nullopt;
            if (!n) return missing("a whole number of frames from 0 to 9223372036854775807");
            // 0 is accepted, while the default of -1 cannot be typed, so an absent --frames stays
            // distinguishable. When the flag is repeated, the last value counts.
            o.frames = *n;
        } else if (a == "--seed") {
            std::optional<uint64_t> n = value(v) ? WholeNumber<uint64_t>(v) : std::nullopt;
            if (!n) return missing("a whole number from 0 to 18446744073709551615");
            o.seed = *n;
        } else if (a == "--size") {
            std::optional<int> w, h;
            if (value(v)) {
                // "1280x720" splits at index 4 into "1280" and "720". With "1280x720x2" the height
                // would be "720x2", which Side refuses; without an x both sides stay empty and the
                // same message follows.
                size_t x = v.find('x');
                if (x != std::string_view::npos) {
                    w = Side(v.substr(0, x));
                    h = Side(v.substr(x + 1));
                }
            }
            if (!w || !h)
                return missing(engine::Format(
                    "WIDTHxHEIGHT with each side from {0} to {1} pixels, e.g. 1280x720", kMinSide, kMaxSide));
            o.width = *w;
            o.height = *h;
        } else if (a == "--ads-mode") {
            // The list is passed on as typed; mode names are not checked here.
            if (!text(o.adsModes)) return missing("a list of modes");
        } else if (a == "--mode") {
            if (!value(v)) return missing("a mode: game or practice");
            if (v == "game")
                o.mode = StartMode::Game;
            else if (v == "practice")
                o.mode = StartMode::Practice;
            else
                return fail(engine::Format("--mode \"{0}\" is not a mode: use game or practice", v));
        } else if (a == "--content") {
            if (!text(o.contentDir)) return missing("a folder");
        } else if (a == "--data") {
            if (!text(o.dataDir)) return missing("a folder");
        } else if (a == "--screenshot") {
            if (!text(o.screenshot)) return missing("a file name");
        } else if (a == "--scene") {
            if (!text(o.scene)) return missing("a scene name");
        } else if (a == "--record") {
            if (!text(o.record)) return missing("a file name");
        } else if (a == "--replay") {
            if (!text(o.replay)) return missing("a file name");
        } else if (a == "--summary") {
            if (!text(o.summary)) return missing("a file name");
        } else if (a == "--ads") {
            if (!text(o.adsSettings)) return missing("a file name");
        } else if (a == "--remote-config") {
            if (!text(o.remoteConfig)) return missing("a file or folder name");
        } else {
            return fail(engine::Format("unknown option \"{0}\"", a));
        }
    }
    if (o.headless && o.offscreen) return fail("choose one of --headless and --offscreen");
    if (o.headless && !o.screenshot.empty())
        return fail("--screenshot needs rendering: use --offscreen instead of --headless");
    if (o.mode == StartMode::Practice && !o.scene.empty())
        return fail("choose one of --scene and --mode practice");
    // Giving both --level and --levels was already refused in the loop, so startOnly tells for
    // certain which flag to name.
    if (o.premium.chosen && o.levels.chosen)
        return fail(
            engine::Format("choose one of --premium and {0}", o.levels.startOnly ? "--level" : "--levels"));
    // The funnel is tested for presence, not value, so --funnel 0 counts as a choice too.
    if ((o.premium.chosen || o.levels.chosen || o.funnel || o.autoplay) &&
        (o.mode == StartMode::Practice || !o.scene.empty()))
        return fail("levels are chosen for the game: leave out --scene and --mode practice");
    if (o.autoplay && !o.replay.empty()) return fail("choose one of --autoplay and --replay");
    // The first test keeps two absent options, both empty, from counting as the same file. Opening
    // a recording truncates its file, which would wipe the replay.
    if (!o.record.empty() && o.record == o.replay) return fail("--record and --replay name the same file");
    return result;
}

uint64_t ChooseSeed(const Options& o, std::optional<uint64_t> replaySeed, uint64_t clockSeed) {
    // Presence decides, so an explicit --seed 0 is used as it is and also overrides the seed of a
    // replay.
    if (o.seed) return *o.seed;
    if (replaySeed) return *replaySeed;
    return o.headless || o.offscreen ? kFixedSeed : clockSeed;
}

}  // namespace app

// The command line and the replay format, in process: every bad argument is named, numbers are whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "app/Modules.h"

namespace {

// Feeds argument lists and replay texts straight to the app's parsers and checks the resulting
// options, seeds, events or error text. Parse puts a program name in front of the given arguments,
// and the CommandLine tests send their cases through it. Some of them take the parsed options one
// step further, into LevelSelectionOf or ChooseSeed. The InputScript tests call ParseInputScript
// directly. Where a test has a table, a new case is one more row.
app::ParsedCommandLine Parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"sliceway"};
    // The pointers borrow from the strings in args, which is a by-value parameter and so stays
    // alive and unmoved until the parse returns.
    for (auto& a : args) argv.push_back(a.c_str());
    return app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

using Action = app::ParsedCommandLine::Action;

// The reason is searched for as a part of the error, so a row may hold just the words that matter.
// Pairs such as "--level" with "--levels" appear in both orders because the refusal must not
// depend on which flag comes first.
TEST(CommandLine, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;  // part of the error
    } cases[] = {
        {{"--size", "1280x720abc"}, "each side from 16 to 16384 pixels"},
        {{"--size", "8x8"}, "each side from 16 to 16384 pixels"},
        {{"--size", " 1280x720"}, "WIDTHxHEIGHT"},
        {{"--size", "+1280x720"}, "WIDTHxHEIGHT"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--frames", "10x"}, "--frames needs a whole number"},
        {{"--frames"}, "--frames needs a whole number"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--data", ""}, "--data needs a folder"},
        {{"--content", ""}, "--content needs a folder"},
        {{"--summary", ""}, "--summary needs a file name"},
        {{"--data", "--headless"}, "--data needs a folder"},
        {{"--replay"}, "--replay needs a file name"},
        {{"--no-such-flag"}, "unknown option \"--no-such-flag\""},
        {{"--headless", "--offscreen"}, "choose one of --headless and --offscreen"},
        {{"--record", "a.txt", "--replay", "a.txt"}, "name the same file"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot needs rendering"},
        {{"--language", "fr"}, "--language needs en or de"},
        {{"--language"}, "--language needs en or de"},
        {{"--level", "-1"}, "--level needs a level number from 0"},
        {{"--level", "0,3"}, "--level needs a level number from 0"},
        {{"--level", "all"}, "--level needs a level number from 0"},
        {{"--levels", "0,,3"}, "--levels needs all or level numbers from 0 separated by commas"},
        {{"--levels", "0,3,"}, "--levels needs all or level numbers"},
        {{"--levels", "some"}, "--levels needs all or level numbers"},
        {{"--premium"}, "--premium needs all or level numbers"},
        {{"--funnel", "x"}, "--funnel needs a funnel number from 0"},
        {{"--level", "1", "--levels", "all"}, "choose one of --level and --levels"},
        {{"--levels", "1", "--level", "2"}, "choose one of --level and --levels"},
        {{"--levels", "1", "--levels", "2"}, "--levels is given twice"},
        {{"--premium", "0", "--level", "2"}, "choose one of --premium and --level"},
        {{"--autoplay", "--scene", "main"}, "leave out --scene and --mode practice"},
        {{"--level", "1", "--mode", "practice"}, "leave out --scene and --mode practice"},
        {{"--autoplay", "--replay", "in.txt"}, "choose one of --autoplay and --replay"},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        // Only the flag and its first value are shown, enough to find the failing row in the
        // table.
        std::string shown = c.args.empty() ? "" : c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.action, Action::Error) << shown;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << shown << ": " << r.error;
    }
}

// Uses the largest and smallest values that are still accepted. The seed 18446744073709551615 is
// UINT64_MAX and passes, while the number one higher is refused in the table above. The sides 16
// and 16384 are both ends of the size range.
TEST(CommandLine, GoodArgumentsReachTheOptions) {
    auto r = Parse({"--offscreen", "--frames", "9223372036854775807", "--size", "16x16384", "--seed",
                    "18446744073709551615", "--data", "d", "--replay", "in.txt", "--summary", "s.json",
                    "--language", "de", "--dev"});
    ASSERT_EQ(r.action, Action::Run) << r.error;
    EXPECT_TRUE(r.options.offscreen);
    EXPECT_EQ(r.options.frames, INT64_MAX);
    EXPECT_EQ(r.options.width, 16);
    EXPECT_EQ(r.options.height, 16384);
    EXPECT_EQ(r.options.seed, UINT64_MAX);
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.replay, "in.txt");
    EXPECT_EQ(r.options.summary, "s.json");
    EXPECT_EQ(r.options.language, "de");
    EXPECT_TRUE(r.options.dev);
    // Parsing no arguments shows that the flag, and not a default, turned the option on.
    EXPECT_FALSE(Parse({}).options.dev);
    EXPECT_EQ(Parse({"--help"}).action, Action::Help);
    EXPECT_EQ(Parse({"--headless", "-h", "--bad"}).action, Action::Help) << "help wins over what follows";
}

// The indices must come back as typed: "7,0,3,3" gives {7, 0, 3, 3}, neither sorted nor stripped
// of its duplicate. With "all" the list stays empty and the all flag carries the choice, so code
// reading the indices has to look at that flag first.
TEST(CommandLine, LevelChoicesReachTheOptionsInTheirOrder) {
    struct Case {
        std::vector<std::string> args;
        bool premium, all, startOnly;
        std::vector<int> indices;
    } cases[] = {
        {{"--level", "4"}, false, false, true, {4}},
        {{"--levels", "all"}, false, true, false, {}},
        {{"--levels", "7,0,3,3"}, false, false, false, {7, 0, 3, 3}},
        {{"--premium", "2"}, true, false, false, {2}},
        {{"--premium", "all", "--autoplay"}, true, true, false, {}},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        ASSERT_EQ(r.action, Action::Run) << c.args[0] << ": " << r.error;
        // A row fills either the premium or the usual set. The other one must stay unchosen, which
        // is checked two lines below.
        const app::LevelSet& set = c.premium ? r.options.premium : r.options.levels;
        EXPECT_TRUE(set.chosen) << c.args[0];
        EXPECT_FALSE((c.premium ? r.options.levels : r.options.premium).chosen) << c.args[0];
        EXPECT_EQ(set.all, c.all) << c.args[0];
        EXPECT_EQ(set.startOnly, c.startOnly) << c.args[0];
        EXPECT_EQ(set.indices, c.indices) << c.args[0];
    }
    auto r = Parse({"--autoplay", "--funnel", "1", "--levels", "all"});
    ASSERT_EQ(r.action, Action::Run) << r.error;
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.funnel, 1);
    // Without the flag the funnel tests as false, which is how a run without a chosen funnel is
    // told apart from funnel 1.
    EXPECT_FALSE(Parse({}).options.funnel);
}

// Ending the run takes two things together: the bot, and a set that is more than a start point.
// Dropping either one gives false, as the rows with "--level 1" and with "--levels 0,3" but no bot
// show.
TEST(CommandLine, OnlyTheBotPlayingAChosenSetEndsTheRunAfterIt) {
    struct Case {
        std::vector<std::string> args;
        bool endsRun;
    } cases[] = {
        {{"--autoplay", "--levels", "all"}, true},
        {{"--autoplay", "--premium", "1"}, true},
        {{"--autoplay", "--level", "1"}, false},  // a start point, then the usual progression
        {{"--autoplay"}, false},
        {{"--levels", "0,3"}, false},  // a player goes on playing
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        ASSERT_EQ(r.action, Action::Run) << r.error;
        game::LevelSelection sel = app::LevelSelectionOf(r.options);
        EXPECT_EQ(sel.endRunWhenDone, c.endsRun) << c.args.back();
    }
    // The premium choice ends up in the same levels list that the usual one would use, with the
    // premium flag telling them apart.
    game::LevelSelection premium = app::LevelSelectionOf(Parse({"--premium", "2", "--funnel", "1"}).options);
    EXPECT_TRUE(premium.premium);
    EXPECT_EQ(premium.levels, std::vector<int>{2});
    EXPECT_EQ(premium.funnel, 1);
    EXPECT_FALSE(app::LevelSelectionOf(Parse({}).options).Chosen());
}

// The mode names are matched with their case, so "Practice" is refused although "practice" is
// valid. A flag that follows "--mode" is not swallowed as its value: "--mode --headless" reports a
// missing mode.
TEST(CommandLine, ModeChoosesTheGameOrThePracticeAndNamesABadValue) {
    EXPECT_EQ(Parse({}).options.mode, app::StartMode::Game);
    EXPECT_EQ(Parse({"--mode", "game"}).options.mode, app::StartMode::Game);
    auto practice = Parse({"--headless", "--mode", "practice"});
    ASSERT_EQ(practice.action, Action::Run) << practice.error;
    EXPECT_EQ(practice.options.mode, app::StartMode::Practice);
    EXPECT_TRUE(practice.options.headless);

    struct Case {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"--mode", "Practice"}, "--mode \"Practice\" is not a mode: use game or practice"},
        {{"--mode", "arcade"}, "is not a mode"},
        {{"--mode"}, "--mode needs a mode: game or practice"},
        {{"--mode", "--headless"}, "--mode needs a mode"},
        {{"--mode", "practice", "--scene", "main"}, "choose one of --scene and --mode practice"},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        EXPECT_EQ(r.action, Action::Error) << c.reason;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// The flag wins over the replay's seed, and that one wins over the mode's default. With "--seed 7"
// and a replay seed of 9 the result is 7; without the flag it is 9, in a windowed run as well.
// Only when both are absent does the mode decide between the fixed seed and the clock's.
TEST(CommandLine, SeedComesFromTheFlagThenTheReplayThenTheMode) {
    struct Case {
        std::vector<std::string> args;
        std::optional<uint64_t> replaySeed;
        uint64_t expected;
    } cases[] = {
        {{"--headless", "--seed", "7"}, 9, 7},
        {{"--headless"}, 9, 9},
        {{"--headless"}, std::nullopt, app::kFixedSeed},
        {{"--offscreen"}, std::nullopt, app::kFixedSeed},
        {{}, std::nullopt, 12345},  // a windowed run takes the clock's
        {{}, 9, 9},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        ASSERT_EQ(r.action, Action::Run);
        // The last argument stands in for the clock's value, so the windowed row has a known
        // result.
        EXPECT_EQ(app::ChooseSeed(r.options, c.replaySeed, 12345), c.expected);
    }
}

// The event for frame 3 is written after the one for frame 5 yet must come out first, so events
// are ordered by frame and not by line. The "# note" line is passed over as a comment, while "#
// seed 1234" is read although it starts the same way.
TEST(InputScript, SeedLineAndEventsAreRead) {
    std::string error;
    auto script = app::ParseInputScript(
        "# sliceway input recording\n# seed 1234\n5 key escape down\n3 pointer 10 20 down\n# note\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->seed, 1234u);
    ASSERT_EQ(script->events.size(), 2u);
    EXPECT_EQ(script->events[0].frame, 3);
    EXPECT_EQ(script->events[1].key, "escape") << "key names are matched whatever their case";
    // A script without a seed line still parses and leaves the seed unset, which lets the choice
    // of seed fall through to the mode.
    EXPECT_FALSE(app::ParseInputScript("1 key F5 down\n", error)->seed);
}

TEST(InputScript, BadLinesAreNamed) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"1 key F5 down\n2 key NoSuchKey down\n", "line 2: unknown key \"NoSuchKey\""},
        {"# seed twelve\n", "line 1: expected \"# seed N\""},
        {"# seed 12 13\n", "line 1: expected \"# seed N\""},
        {"1 pointer 10 ten move\n", "line 1: expected \"FRAME pointer X Y down|move|up\""},
        {"1 wiggle\n", "line 1: unknown event \"wiggle\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::ParseInputScript(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

}  // namespace

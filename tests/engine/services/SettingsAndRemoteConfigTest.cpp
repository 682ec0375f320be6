// ads.json, failure modes, and the remote configuration's worker.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/services/AdNetworkSettings.h"
#include "engine/services/RemoteConfig.h"
#include "tests/engine/services/ServicesFixture.h"

using namespace engine::services;

namespace {

class SettingsTest : public svctest::DataFolderTest {};

TEST_F(SettingsTest, FileSetsTheFailureModesAndDelays) {
    Write("ads.json", R"({"load_fail": true, "show_fail": true, "init_never": true, "never_close": true,
                          "fill_rate": 0.25, "load_delay": 0, "consent": "applies", "seed": 7})");
    // The last argument tells whether the file was asked for by name. With false a missing file is
    // passed over silently, with true it is logged.
    AdNetworkSettings s = LoadAdNetworkSettings(dir / "ads.json", false);
    EXPECT_TRUE(s.loadFail);
    EXPECT_TRUE(s.showFail);
    EXPECT_TRUE(s.initNever);
    EXPECT_TRUE(s.neverClose);
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_EQ(s.loadDelay, 0.0);
    EXPECT_EQ(s.consent, ConsentDialogState::Applies);
    EXPECT_EQ(s.seed, 7u);
}

// Each case holds one bad entry and must yield one error. The expected text is only a part of the
// message, so the wording around it may change.
TEST_F(SettingsTest, BadValuesAreNamedAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The number cases sit beyond what the field can hold: 4294967296 is one more than the largest
    // 32-bit unsigned value, and 1e20 does not fit even a 64-bit integer, so the range has to be
    // judged before any narrowing.
    for (const Case& c :
         {Case{R"({"fill_rate": 1.5})", "\"fill_rate\" needs a number from 0 to 1"},
          Case{R"({"load_delay": -1})", "\"load_delay\" needs a number of seconds"},
          Case{R"({"show_fail": "yes"})", "\"show_fail\" needs true or false"},
          Case{R"({"consent": "maybe"})", "\"consent\" needs"},
          Case{R"({"loadfail": true})", "unknown setting \"loadfail\""},
          Case{R"({"reward_amount": 5000000000})",
               "\"reward_amount\" needs a whole number from -2147483648 to 2147483647, got 5000000000"},
          Case{R"({"seed": 4294967296})", "\"seed\" needs a whole number from 0 to 4294967295"},
          Case{R"({"seed": 1e20})", "\"seed\" needs a whole number from 0 to 4294967295"},
          Case{R"({"country": [[1]]})", "\"country\" needs a string, got an array"}}) {
        AdNetworkSettings s;
        std::vector<std::string> errors;
        // Parsing returns true even though a value is bad: bad entries are reported through the
        // errors list and do not fail the whole object.
        ASSERT_TRUE(ParseAdNetworkSettings(engine::Json::parse(c.json), s, errors));
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // A fresh object supplies the expected values, so the test keeps working when a default
        // changes.
        AdNetworkSettings defaults;
        EXPECT_EQ(s.fillRate, defaults.fillRate);
        EXPECT_EQ(s.loadDelay, defaults.loadDelay);
        EXPECT_EQ(s.showFail, defaults.showFail);
        EXPECT_EQ(s.consent, defaults.consent);
    }
}

TEST_F(SettingsTest, MissingOrBrokenFileGivesTheDefaults) {
    engine::LogCapture capture;
    AdNetworkSettings missing = LoadAdNetworkSettings(dir / "ads.json", false);
    EXPECT_TRUE(capture.Lines().empty()) << "no settings file is the normal case";
    EXPECT_FALSE(missing.loadFail);

    // Same missing file situation, but the caller now says the name was given on purpose, so
    // silence would hide a typing mistake.
    LoadAdNetworkSettings(dir / "named_on_command_line.json", true);
    EXPECT_TRUE(capture.Contains("cannot be read"));

    // Cut off in the middle of a literal, so the load_fail entry must not take effect.
    Write("ads.json", "{ \"load_fail\": tru");
    AdNetworkSettings broken = LoadAdNetworkSettings(dir / "ads.json", false);
    EXPECT_TRUE(capture.Contains("not valid JSON"));
    EXPECT_FALSE(broken.loadFail);

    // The first bracket stands at column 26 and opens level 2, as the outer object is level 1.
    // Level 129 is therefore opened by the 128th bracket, at column 26 + 127 = 153, which is the
    // column the log names. The valid load_fail before it must not be applied either.
    Write("ads.json",
          "{\"load_fail\": true, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    AdNetworkSettings deep = LoadAdNetworkSettings(dir / "ads.json", false);
    EXPECT_TRUE(capture.Contains("not valid JSON (line 1, column 153: nested deeper than 128 levels)"));
    EXPECT_FALSE(deep.loadFail);
}

TEST(AdModesTest, NamesSwitchModesAndUnknownNamesAreRefused) {
    AdNetworkSettings s;
    std::string error;
    // The space after the first comma is deliberate: names are trimmed. The no_fill mode works by
    // setting the fill rate to 0 and has no flag of its own.
    EXPECT_TRUE(ApplyAdNetworkModes("load_fail, never_close,no_fill", s, error));
    EXPECT_TRUE(s.loadFail);
    EXPECT_TRUE(s.neverClose);
    EXPECT_EQ(s.fillRate, 0.0f);
    // One unknown name makes the call return false even when a known one precedes it, and the
    // error quotes the name.
    EXPECT_FALSE(ApplyAdNetworkModes("show_fail,sometimes", s, error));
    EXPECT_NE(error.find("\"sometimes\""), std::string::npos);
}

class RemoteConfigTest : public svctest::DataFolderTest {
  protected:
    /// Fetches and drains the answer as the main thread would.
    void FetchNow(RemoteConfig& config) {
        // Fetch starts the request, WaitForAnswer blocks until the worker has finished, and Update
        // hands the values over. A single Update is enough only because the callers use a delay of
        // 0. A failed ASSERT leaves just this helper, not the test that called it.
        config.Fetch();
        ASSERT_TRUE(config.WaitForAnswer(5.0));
        config.Update();
        ASSERT_TRUE(config.IsReady());
    }
};

// Separates the two steps of a fetch: the worker having an answer, and the main thread publishing
// it. Until an Update call after the delay, IsReady stays false and lookups give their fallback.
TEST_F(RemoteConfigTest, ValuesArriveOnTheMainThreadAfterTheDelay) {
    Write("remote_config.json", R"({"intertimer": "30", "minlvlinter": 2, "ratio": 0.5, "reviewon": false,
                                    "nested": {"a": 1}})");
    engine::LogCapture capture;
    RemoteConfig config(dir / "remote_config.json", 0.05);
    config.Fetch();
    EXPECT_FALSE(config.IsReady());
    EXPECT_EQ(config.GetString("intertimer"), "");
    ASSERT_TRUE(config.WaitForAnswer(5.0));
    EXPECT_FALSE(config.IsReady()) << "only Update hands the answer over";
    // The answer is handed over once the delay has passed on the engine's clock.
    auto start = std::chrono::steady_clock::now();
    // Polls Update as a frame loop would; the five second limit turns a lost answer into a failed
    // assertion instead of a hang.
    while (!config.IsReady() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        config.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(config.IsReady());
    EXPECT_EQ(config.GetString("intertimer"), "30");
    // Numbers and booleans in the file are readable as text: 2 becomes "2" and false becomes
    // "false".
    EXPECT_EQ(config.GetString("minlvlinter"), "2");
    EXPECT_EQ(config.GetString("ratio"), "0.5");
    EXPECT_EQ(config.GetString("reviewon"), "false");
    // The nested object is left out with a log line and the other keys survive, so the lookup
    // falls through to the caller's fallback.
    EXPECT_EQ(config.GetString("nested", "none"), "none");
    EXPECT_TRUE(capture.Contains("\"nested\" must be a string, a number or a boolean"));
}

// A failed fetch still ends in the ready state, so code waiting on IsReady is not stuck; the
// reason appears only in the log.
TEST_F(RemoteConfigTest, MissingOrBrokenFileMeansReadyWithoutValues) {
    struct Case {
        const char* text;  // null: no file
        const char* log;
    };
    // The first inner brace is at column 7 and opens level 2, so level 129 opens at column 7 + 127
    // = 134. Two braces in a row are already malformed at column 8, yet the depth message is
    // expected, so depth has to be judged first. The string is a named local because a case keeps
    // a pointer into it.
    const std::string deep = "{\"a\": " + std::string(100000, '{') + "}";
    for (const Case& c :
         {Case{nullptr, "no file at"}, Case{"{\"intertimer\": ", "not valid JSON"},
          Case{"[1, 2]", "must be a JSON object"},
          Case{deep.c_str(), "not valid JSON (line 1, column 134: nested deeper than 128 levels)"}}) {
        // Takes away the file of the previous case, without which the null case would find one.
        std::filesystem::remove(dir / "remote_config.json");
        if (c.text) Write("remote_config.json", c.text);
        // Created per case and before the config, so it holds only this case's messages.
        engine::LogCapture capture;
        RemoteConfig config(dir / "remote_config.json", 0);
        FetchNow(config);
        EXPECT_TRUE(config.Values().empty());
        EXPECT_TRUE(capture.Contains(c.log)) << c.log;
    }
}

// The config is given the directory itself and must look for remote_config.json in it.
TEST_F(RemoteConfigTest, AFolderMeansTheFileInside) {
    std::filesystem::create_directories(dir / "remote");
    std::ofstream(dir / "remote" / "remote_config.json") << R"({"level_funnel": "1"})";
    RemoteConfig config(dir / "remote", 0);
    FetchNow(config);
    EXPECT_EQ(config.GetString("level_funnel"), "1");
}

TEST_F(RemoteConfigTest, ShuttingDownDuringTheDelayDoesNotWaitForIt) {
    auto start = std::chrono::steady_clock::now();
    {
        // An hour's delay, far beyond the limit below. The closing brace runs the destructor,
        // which has to give up the pending answer instead of sitting out the delay.
        RemoteConfig config(dir / "remote_config.json", 3600);
        config.Fetch();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace

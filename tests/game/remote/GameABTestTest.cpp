// Remote variables: mapping, caching across runs, bad values and keys, and the applied event.
#include <gtest/gtest.h>

#include <locale>
#include <map>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "game/remote/GameABTest.h"
#include "kit/ads/AdManager.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "tests/engine/services/ServicesFixture.h"

using namespace game;

namespace {

// In-memory source whose readiness and values are set independently. A key without a value yields
// the caller's fallback, which is how a server that lacks a variable looks to the code under test.
class FakeRemote final : public engine::services::RemoteConfigSource {
  public:
    bool ready = true;
    // The transparent comparator lets `find` take a string_view without building a string first.
    std::map<std::string, std::string, std::less<>> values;
    bool IsReady() const override { return ready; }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        auto it = values.find(key);
        return it == values.end() ? std::string(fallback) : it->second;
    }
};

/// Counts the events the game manager waits for before the first level.
class StartGate final : public kit::IEventListener {
  public:
    int applied = 0, adsReady = 0;
    StartGate() {
        kit::EventManager::AddListener(this, kit::EventId<kit::Event_ABTestVariablesApplied>());
        kit::EventManager::AddListener(this, kit::EventId<kit::AdSdkInitEvent>());
    }
    void OnEvent(const kit::BaseEvent& e) override {
        if (e.As<kit::Event_ABTestVariablesApplied>()) ++applied;
        if (e.As<kit::AdSdkInitEvent>()) ++adsReady;
    }
};

class GameABTestTest : public svctest::DataFolderTest {
  protected:
    // The event manager is static and outlives a test, so it is reset on both sides of each one to
    // keep listeners and queued events from crossing over.
    GameABTestTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) { kit::EventManager::Reset(); }
    ~GameABTestTest() override {
        // The destructor body runs before the members go, so components are removed while the
        // runtime is still alive.
        runtime.ActiveScene().Clear();
        kit::EventManager::Reset();
    }
    /// One run of the game: a fresh component reading `remote`, frames until it has applied.
    GameABTest& Run(const engine::services::RemoteConfigSource& remote, int frames = 3) {
        auto& ab = engine::GameObject::Create("ABTest").AddComponent<GameABTest>();
        // The source and the targets are both set before the first frame, since applying happens
        // during the frames that follow.
        ab.UseSource(&remote);
        ab.Create(targets);
        Frames(frames);
        return ab;
    }
    // Steps the runtime, then processes the event queue, so an event queued by a component during
    // a step can reach its listeners in the same turn.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Step();
            kit::EventManager::Process(1.0f / 180.0f);
        }
    }
    /// A later run reads the preferences file again.
    void Restart() {
        engine::Preferences::Reload();
        runtime.ActiveScene().Clear();
    }
    engine::Runtime runtime;
    GameRemoteValues pacing;  // stands in for the pacing manager's and the configuration's fields
    // Points into `pacing`, so `pacing` must live as long as the component. Assigning a fresh
    // `GameRemoteValues` resets the numbers in place and leaves these pointers valid.
    GameRemoteVarTargets targets{&pacing.ad_inter,
                                 &pacing.ad_banner,
                                 &pacing.ad_reward,
                                 &pacing.min_level_interstitial,
                                 &pacing.interstitial_timer,
                                 &pacing.ad_reward_frequency,
                                 &pacing.rv_inter_delay,
                                 &pacing.review_prompt_enabled,
                                 &pacing.review_prompt_min_levels_completed,
                                 &pacing.review_prompt_frequency,
                                 &pacing.level_funnel};
};

TEST_F(GameABTestTest, ServerValueIsCachedAndUsedByALaterRunWithoutIt) {
    FakeRemote first;
    // Three kinds of answer: a usable number, text that does not parse, and a value for a variable
    // whose default is 0. The remaining keys are absent and use their fallback.
    first.values = {{"intertimer", "30"}, {"minlvlinter", "abc"}, {"level_funnel", "2"}};
    GameABTest& ab = Run(first);
    EXPECT_EQ(pacing.interstitial_timer, 30);
    EXPECT_EQ(pacing.min_level_interstitial, 0) << "not a number sets 0";
    EXPECT_EQ(pacing.level_funnel, 2);
    EXPECT_EQ(ab.m_values.interstitial_timer, 30);
    // The preference key is the remote key with "max" in front: "intertimer" is stored as
    // "maxintertimer".
    EXPECT_EQ(engine::Preferences::GetInt("maxintertimer", -1), 30);
    // The 0 that "abc" turned into is cached like a real value.
    EXPECT_EQ(engine::Preferences::GetInt("maxminlvlinter", -1), 0);
    EXPECT_FALSE(engine::Preferences::HasKey("maxad_inter")) << "only values that came are cached";
    EXPECT_NE(ab.DebugLogString.find("\nfromServer :  intertimer : 30"), std::string::npos);
    EXPECT_NE(ab.DebugLogString.find("\nfromCache :  ad_inter : 1"), std::string::npos);

    Restart();
    // Clears the 30 from memory, so the second run can only get it from the preferences.
    pacing = GameRemoteValues{};
    FakeRemote later;  // ready, without any value
    Run(later);
    EXPECT_EQ(pacing.interstitial_timer, 30);
    // The cached 0 wins over the built-in default of 3.
    EXPECT_EQ(pacing.min_level_interstitial, 0);
    EXPECT_EQ(pacing.level_funnel, 2);
    EXPECT_EQ(pacing.review_prompt_frequency, 180);
}

TEST_F(GameABTestTest, FirstOfflineRunKeepsEveryDefaultAndCachesNothing) {
    // The fallback is whatever the target holds when it is mapped. The built-in default is 15, so
    // a 45 at the end shows that the target was not overwritten.
    pacing.interstitial_timer = 45;  // content set another value than the built-in default
    FakeRemote empty;
    Run(empty);
    EXPECT_EQ(pacing.interstitial_timer, 45);
    EXPECT_EQ(pacing.ad_inter, 1);
    EXPECT_EQ(pacing.min_level_interstitial, 3);
    for (const auto& k : GameRemoteVarKeys::All)
        EXPECT_FALSE(engine::Preferences::HasKey(std::string("max") + k.key)) << k.key;
}

TEST_F(GameABTestTest, AppliedEventIsQueuedOnceAndOnlyWhenReady) {
    StartGate gate;
    FakeRemote remote;
    remote.ready = false;
    // Five frames with a source that is not ready must neither apply values nor queue the event.
    GameABTest& ab = Run(remote, 5);
    EXPECT_EQ(gate.applied, 0);
    EXPECT_FALSE(ab.m_variablesApplied);
    auto& label = engine::GameObject::Create("Label").AddComponent<engine::Text>();
    ab.m_debugLabel = &label;
    remote.ready = true;
    // Ready stays true for ten frames, yet only the first chance applies; `m_variablesApplied`
    // marks the run as done.
    Frames(10);
    EXPECT_EQ(gate.applied, 1);
    EXPECT_TRUE(ab.m_variablesApplied);
    EXPECT_EQ(label.GetText(), ab.DebugLogString);
    EXPECT_NE(label.GetText().find("fromCache :  level_funnel : 0"), std::string::npos);
}

TEST_F(GameABTestTest, ServiceThatNeverAnswersGivesUpAtTheDeadlineWithCachedValues) {
    // Seeds the cache as an earlier run would have left it, under the prefixed key.
    engine::Preferences::SetInt("maxintertimer", 45);
    StartGate gate;
    FakeRemote silent;
    silent.ready = false;
    auto& ab = engine::GameObject::Create("ABTest").AddComponent<GameABTest>();
    ab.UseSource(&silent);
    ab.Create(targets);
    // Shortened so the deadline falls between the two waits: 50 frames are 0.83 s, 65 frames are
    // 1.08 s.
    ab.m_readyDeadline = 1.0f;
    engine::LogCapture log;
    Frames(50);  // 0.83 s
    EXPECT_EQ(gate.applied, 0);
    Frames(15);
    EXPECT_EQ(gate.applied, 1);
    EXPECT_EQ(pacing.interstitial_timer, 45) << "the cached value";
    EXPECT_EQ(pacing.level_funnel, 0) << "the default";
    EXPECT_EQ(log.Count("Remote configuration not ready after 1 s"), 1);
    // Eleven is the number of targets; with no server answer each one counts as cached or default.
    EXPECT_EQ(log.Count("Remote variables applied: 0 from the server, 11 cached or default"), 1);
    silent.ready = true;
    Frames(5);
    EXPECT_EQ(gate.applied, 1) << "applied once per run, even when the service answers later";
}

TEST_F(GameABTestTest, BadKeysLeaveTheirTargetAlone) {
    // `ApplyValues` does nothing, so the only mapping is done by the direct calls below.
    class Probe : public kit::AnalyticsRemoteVarsBase {
      public:
        void ApplyValues() override {}
    };
    auto& probe = engine::GameObject::Create("Probe").AddComponent<Probe>();
    FakeRemote remote;
    // Thirteen and twelve characters, one on each side of the length limit. Both have a server
    // value, so only the length can explain a different result.
    remote.values = {{"abcdefghijklm", "5"}, {"abcdefghijkl", "6"}};
    probe.UseSource(&remote);
    engine::LogCapture capture;
    // 7 matches neither server value, so a target still at 7 was not written.
    int32_t thirteen = 7, twelve = 7, blank = 7;
    probe.MapValue("abcdefghijklm", thirteen);
    probe.MapValue("abcdefghijkl", twelve);
    probe.MapValue("  ", blank);
    EXPECT_EQ(thirteen, 7);
    EXPECT_EQ(twelve, 6);
    EXPECT_EQ(blank, 7);
    EXPECT_TRUE(capture.Contains("'abcdefghijklm' is 13 characters long; keys may have at most 12"));
    EXPECT_TRUE(capture.Contains("invalid string"));
    EXPECT_FALSE(engine::Preferences::HasKey("maxabcdefghijklm"));

    std::string text = "x";
    // A string with no value overwrites its target with an empty one, unlike a number, which falls
    // back to what the target held.
    probe.MapStringValue("missing", text);
    EXPECT_EQ(text, "");
    EXPECT_NE(probe.DebugLogString.find("fromServer :  missing : <empty string>"), std::string::npos);
    EXPECT_FALSE(engine::Preferences::HasKey("maxmissing")) << "strings are never cached";
}

TEST_F(GameABTestTest, NumbersParseTheSameInEveryLocale) {
    // Facet with a decimal comma. The locale built from it owns the object and frees it through
    // reference counting, so the plain `new` needs no delete.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    // The engine keeps its own number format beside the C++ locale, so both are switched.
    engine::CurrentNumberFormat().decimalSeparator = ",";
    engine::CurrentNumberFormat().groupSeparator = ".";

    using P = kit::AnalyticsRemoteVarsBase;
    EXPECT_EQ(P::ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(P::ParseFloat("1,5"), std::nullopt);
    EXPECT_EQ(P::ParseFloat("nan"), std::nullopt);
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Surrounding white space and a plus sign are accepted. "1.000" is refused even though the dot
    // is now the group separator, and 99999999999 is refused because it exceeds the int32 limit of
    // 2147483647.
    for (const Case& c : {Case{"30", 30}, Case{" 30\n", 30}, Case{"+7", 7}, Case{"-3", -3},
                          Case{"3.0", std::nullopt}, Case{"1.000", std::nullopt}, Case{"abc", std::nullopt},
                          Case{"", std::nullopt}, Case{"99999999999", std::nullopt}})
        EXPECT_EQ(P::ParseInt(c.text), c.value) << c.text;

    // Both settings are process-wide and would reach later tests. The checks above are EXPECT, not
    // ASSERT, so a mismatch still gets as far as this.
    std::locale::global(previous);
    engine::CurrentNumberFormat() = engine::NumberFormat{};
}

TEST_F(GameABTestTest, MissingOrBrokenRemoteFileGivesDefaultsAndStillAnnounces) {
    // No file at all, JSON cut off in the middle, and valid JSON that is not an object.
    for (const char* text :
         {static_cast<const char*>(nullptr), "{\"intertimer\": \"3", "\"just a string\""}) {
        // Removed each round, so the null case really finds no file.
        std::filesystem::remove(dir / "remote_config.json");
        if (text) Write("remote_config.json", text);
        engine::services::RemoteConfig config(dir / "remote_config.json", 0);
        config.Fetch();
        // Fetching answers later, so the test waits up to 5 s; the rest of the round makes no
        // sense without an answer, hence ASSERT.
        ASSERT_TRUE(config.WaitForAnswer(5.0));
        config.Update();
        StartGate gate;
        // Back to the defaults, so a value left by the previous round cannot pass for this round's
        // result.
        pacing = GameRemoteValues{};
        Run(config);
        EXPECT_EQ(gate.applied, 1);
        EXPECT_EQ(pacing.interstitial_timer, 15);
        EXPECT_EQ(pacing.level_funnel, 0);
        // The gate and the config live for one round only. The listener is taken off and the scene
        // cleared before they go, because the manager and the component were given their
        // addresses.
        kit::EventManager::RemoveListener(&gate, kit::EventId<kit::Event_ABTestVariablesApplied>());
        kit::EventManager::RemoveListener(&gate, kit::EventId<kit::AdSdkInitEvent>());
        runtime.ActiveScene().Clear();
    }
}

TEST_F(GameABTestTest, EmptyAdKeyStillLetsTheFirstLevelStart) {
    StartGate gate;
    auto& ads = engine::GameObject::Create("Ads").AddComponent<kit::AdManager>();
    ads.m_sdkKey = "";
    ads.CreateOnStart({"inter", "reward"}, {false, true});
    FakeRemote remote;
    Run(remote);
    // The first level needs both events, and each must arrive exactly once.
    EXPECT_EQ(gate.adsReady, 1);
    EXPECT_EQ(gate.applied, 1);
}

}  // namespace

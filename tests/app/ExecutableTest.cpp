// Runs the real executable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/ExecutableSupport.h"
#include "app/Process.h"
#include "engine/content/Json.h"
#include "engine/platform/DataFolder.h"

namespace {
using namespace exe_test;

// Starts the built game as a separate process and judges it by its exit code, its log and the
// files it writes. Most tests make a fresh data folder, write a replay or settings into it, run
// the game for a set number of frames and read back the save or the JSON summary. Tests that need
// a live process use BackgroundGame with WaitUntilLocked instead of RunGame. Content tests change
// one file in a copy of the repository's content. Frame counts are chosen against a clock of 60
// frames a second.
TEST(Executable, HeadlessRunOfOneHundredTwentyFramesExitsZero) {
    auto r = RunGame("--headless --frames 120 --data " + TempDir("headless"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(Executable, RepositoryContentHasNoErrors) {
    auto r = RunGame("--check-content");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The expected messages concern component 0 and then two fields of component 1, so the checker has
// to carry on after its first error. Exit code 1 means that the content was read and found bad; a
// missing content folder gives 2.
TEST(Executable, BrokenContentIsReportedWithFileAndJsonPath) {
    auto r = RunGame(std::string("--check-content --content ") + SLICEWAY_TEST_FIXTURES +
                     "/app/fixtures/bad_content");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("broken.json: /root/components/0/type: unknown component \"NoSuchComponent\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find("broken.json: /root/components/1/m_delayLoadScene: expected a number, got string"),
        std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find(
            "broken.json: /root/components/1/m_loadingBar: reference \"Missing/Bar\" resolves to nothing"),
        std::string::npos)
        << r.output;
}

TEST(Executable, UnknownFlagPrintsUsageAndExitsTwo) {
    auto r = RunGame("--no-such-flag");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace

namespace {
using namespace exe_test;

// Both runs use the same data folder and the same script. The first win moves the saved level
// index from the start to 1, and the second run can reach 2 only if it loaded that save.
TEST(Executable, ReplayedWinIsSavedAndTheNextRunResumes) {
    std::string data = TempDir("e2e");
    std::string script = data + "/win.txt";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    // The key goes down at frame 400, after the level is built, and the run's 600 frames leave
    // time for the win to be saved.
    fputs("# win the level once it is built\n400 key F5 down\n401 key F5 up\n", f);
    fclose(f);
    std::string summary = data + "/summary.json";
    std::string args =
        "--headless --data " + data + " --frames 600 --replay " + script + " --summary " + summary;
    auto first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Scene \"main\" active"), std::string::npos) << first.output;
    EXPECT_EQ(SavedInt(data, "m_levelIndex"), 1) << first.output;
    std::string sum = ReadAll(summary);
    EXPECT_NE(sum.find("\"frames\": 600"), std::string::npos) << sum;
    EXPECT_NE(sum.find("\"result\": \"won\""), std::string::npos) << sum;
    auto second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(SavedInt(data, "m_levelIndex"), 2) << second.output;
}

// The second line is the broken one, so the test also shows that line counting includes the good
// line before it. The exit code is 1, not 2, because the arguments themselves were acceptable.
TEST(Executable, BadReplayFileIsRefusedWithItsLine) {
    std::string data = TempDir("badreplay");
    std::string script = data + "/bad.txt";
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("10 key F5 down\n12 pointer 10 ten move\n", f);
    fclose(f);
    auto r = RunGame("--headless --data " + data + " --frames 10 --replay " + script);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

}  // namespace

namespace {
using namespace exe_test;

// Exit code 2 goes with arguments that cannot be used, such as a missing file or a malformed
// number. Exit code 1 goes with a run whose replay text is bad or whose output could not be
// written.
TEST(Executable, BadArgumentsAndFailedOutputAreErrors) {
    std::string data = TempDir("errors");
    // This one file serves three purposes below: a replay with an unknown key, a path that is not
    // a folder, and a parent below which no output can be created.
    WriteText(data + "/unknown_key.txt", "10 key NoSuchKey down\n");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"--check-content --content " + data + "/missing", 2,
         "--content " + data + "/missing: no such folder"},
        {"--headless --frames 5 --replay " + data, 2, "--replay " + data + ": no such file"},
        {"--headless --frames 5 --data " + data + "/unknown_key.txt", 2, "not a folder"},
        {"--headless --frames 5 --data " + data + " --ads " + data + "/missing.json", 2,
         "--ads " + data + "/missing.json: no such file"},
        {"--headless --frames 5 --data " + data + " --remote-config " + data + "/missing.json", 2,
         "--remote-config " + data + "/missing.json: no such file or folder"},
        {"--headless --frames 5 --data " + data + " --replay " + data + "/unknown_key.txt", 1,
         "line 1: unknown key \"NoSuchKey\""},
        {"--headless --size 1280x720abc", 2, "each side from 16 to 16384 pixels"},
        {"--headless --frames 5 --data " + data + " --scene no-such-scene", 2,
         "No scene named \"no-such-scene\""},
        {"--headless --frames 99999999999999999999", 2, "--frames needs a whole number"},
        {"--headless --data \"\"", 2, "--data needs a folder"},
        // A folder cannot be made below a file.
        {"--headless --frames 5 --data " + data + " --summary " + data + "/unknown_key.txt/summary.json", 1,
         "No summary written to " + data + "/unknown_key.txt/summary.json"},
        {"--offscreen --size 64x64 --frames 5 --data " + data + " --screenshot " + data +
             "/unknown_key.txt/a.png",
         1, "No screenshot written to " + data + "/unknown_key.txt/a.png"},
    };
    for (const Case& c : cases) {
        auto r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Pixels and counters of a run, after the replay has cut targets and their halves are in flight.
struct RunOutcome {
    // Not an object when the run left no readable summary, so test is_object() before indexing it.
    engine::Json summary;
    std::string pixels;
};

// Each name gets its own empty data folder. Sharing one would let the progress saved by one run
// change the level played by the next, and the runs would no longer be comparable.
RunOutcome ReplayRun(const std::string& name, const std::string& extra = "") {
    std::string data = TempDir(name.c_str());
    std::string args = "--offscreen --size 640x360 --frames 600 --data " + data + " --replay " +
                       SLICEWAY_TEST_FIXTURES + "/app/fixtures/swipes.txt --summary " + data +
                       "/summary.json --screenshot " + data + "/last.png " + extra;
    auto r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    RunOutcome out;
    // With exceptions switched off, the parser returns a discarded value for missing or broken
    // text instead of throwing.
    out.summary = engine::Json::parse(ReadAll(data + "/summary.json"), nullptr, false);
    // Frame times are the machine's; everything else must repeat.
    if (out.summary.is_object()) {
        out.summary.erase("frame_ms_mean");
        out.summary.erase("frame_ms_max");
    }
    out.pixels = ReadAll(data + "/last.png");
    return out;
}

// The comparison covers the summary without its frame times and the encoded bytes of the last
// screenshot. Three runs with the default seed must agree, and a fourth with seed 3 must differ in
// its picture; otherwise a seed that is ignored would pass as well.
TEST(Executable, ReplayRepeatsToTheCutAndThePixel) {
    RunOutcome first = ReplayRun("repeat0");
    ASSERT_TRUE(first.summary.is_object());
    // Guards against an empty match: runs in which no target was cut would also be equal to each
    // other.
    EXPECT_GT(first.summary["cuts"].get<int>(), 5) << first.summary.dump();
    EXPECT_EQ(first.summary["seed"], app::kFixedSeed) << "headless and offscreen runs use a fixed seed";
    ASSERT_FALSE(first.pixels.empty());
    for (int i = 1; i < 3; ++i) {
        RunOutcome again = ReplayRun("repeat" + std::to_string(i));
        EXPECT_EQ(again.summary, first.summary) << again.summary.dump();
        // Compared inside EXPECT_TRUE so that a failure prints the message and not two PNG files.
        EXPECT_TRUE(again.pixels == first.pixels) << "run " << i << " drew another last frame";
    }
    // The draws matter: another seed spins the halves otherwise.
    RunOutcome other = ReplayRun("repeat_seed", "--seed 3");
    EXPECT_EQ(other.summary["seed"], 3);
    EXPECT_FALSE(other.pixels == first.pixels);
}

// Records three frames with seed 77, then replays the file twice. Without a seed flag the summary
// must show 77; with "--seed 5" it must show 5, as the flag outranks the recording.
TEST(Executable, RecordingCarriesItsSeedAndItsReplayUsesIt) {
    std::string data = TempDir("seeded");
    std::string rec = data + "/rec.txt";
    auto r = RunGame("--headless --frames 3 --seed 77 --data " + data + " --record " + rec);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The line breaks on both sides make this match a whole line, so a seed such as 770 would not
    // pass for 77.
    EXPECT_NE(ReadAll(rec).find("\n# seed 77\n"), std::string::npos) << ReadAll(rec);
    struct Case {
        std::string extra;
        uint64_t seed;
    } cases[] = {{"", 77}, {"--seed 5", 5}};
    for (const Case& c : cases) {
        std::string summary = data + "/summary.json";
        auto run = RunGame("--headless --frames 3 --data " + data + " --replay " + rec + " --summary " +
                           summary + " " + c.extra);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto j = engine::Json::parse(ReadAll(summary), nullptr, false);
        EXPECT_EQ(j["seed"], c.seed) << c.extra;
    }
}

// The 200 frames last about 3.3 s on the game's clock, enough to pass the upper bound of 2.5 s and
// still report when the level was built.
TEST(Executable, FirstLevelIsBuiltWithinTwoAndAHalfSecondsOfTheClock) {
    std::string data = TempDir("boot");
    auto r = RunGame("--headless --frames 200 --data " + data + " --summary " + data + "/summary.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto j = engine::Json::parse(ReadAll(data + "/summary.json"), nullptr, false);
    EXPECT_GT(j["first_level_seconds"].get<double>(), 2.0) << "the authored boot wait stays";
    EXPECT_LE(j["first_level_seconds"].get<double>(), 2.5) << j.dump();
}

// At 60 frames a second 600 frames are 10 s. The expected moment is about 2.1 + 5 = 7.1 s, which
// lies inside the bounds of 7.0 and 7.3 and well before the run ends.
TEST(Executable, AdNetworkThatNeverInitialisesDelaysTheFirstLevelOnlyToTheDeadline) {
    std::string data = TempDir("init_never");
    auto r = RunGame("--headless --ads-mode init_never --frames 600 --data " + data + " --summary " + data +
                     "/summary.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto j = engine::Json::parse(ReadAll(data + "/summary.json"), nullptr, false);
    double built = j["first_level_seconds"].get<double>();
    // The game manager starts with the main scene, about 2.1 s in; the deadline is 5 s from there.
    EXPECT_GT(built, 7.0) << j.dump();
    EXPECT_LT(built, 7.3) << j.dump();
    EXPECT_EQ(Count(r.output, "Advertising SDK not initialised after 5 s; starting without advertisements"),
              1)
        << r.output;
}

// The 720 frames are 12 s of game time, so the start without advertisements and the late
// initialisation both fall within one run.
TEST(Executable, AdvertisementsJoinALevelThatStartedWithoutThem) {
    std::string data = TempDir("ads_late");
    WriteText(data + "/ads.json", "{\"init_delay\": 8}");
    auto r = RunGame("--headless --frames 720 --data " + data + " --ads " + data + "/ads.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Positions in the log stand for order in time: the lower index was printed first. Both are
    // checked against npos beforehand, since npos is the largest value and would distort the
    // comparison.
    size_t started = r.output.find("starting without advertisements");
    size_t initialised = r.output.find("Advertising network: initialised");
    ASSERT_NE(started, std::string::npos) << r.output;
    ASSERT_NE(initialised, std::string::npos) << r.output;
    EXPECT_LT(started, initialised);
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
}

}  // namespace

namespace {
using namespace exe_test;

/// A game started in the background with its output in a file, for what needs a live process.
class BackgroundGame {
  public:
    // Spawns the executable directly, without a shell between, so m_pid is the game itself and a
    // signal sent to it reaches the game. A failed start is not reported here; the caller asks
    // Started().
    BackgroundGame(const std::vector<std::string>& args, const std::string& outputFile) {
        std::vector<std::string> all{std::getenv("SLICEWAY_EXE")};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers refer to the strings in all, so nothing may be added to that vector after
        // this loop and before the spawn.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Standard output has to be opened onto the file before descriptor 2 is duplicated from
        // it. In the other order, errors would go to the test's own output.
        posix_spawn_file_actions_addopen(&files, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        // On failure the pid's content is not defined, so it is reset to -1, the value that keeps
        // the destructor from signalling.
        if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    // Ends a game that a failed assertion left running, and collects it so that no zombie remains.
    // After a successful Wait the pid is -1 and nothing happens here.
    ~BackgroundGame() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    // Call this only after Started() was true and before Wait has returned an exit code.
    // Afterwards m_pid is -1, and kill() takes that as every process it may signal.
    void Signal(int signal) { kill(m_pid, signal); }
    /// Exit code once it has ended, -1 when it did not end by itself within `seconds`.
    int Wait(double seconds) {
        // Polls every 10 ms, which makes a hundred turns a second: Wait(10) looks about 1000
        // times. The sleeps set the pace, so the limit is approximate.
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // The process has been collected and its number may be reused by the system, so it
                // is forgotten before returning.
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }

  private:
    pid_t m_pid = -1;
};

/// True once some process holds the data folder's lock.
bool WaitUntilLocked(const std::string& data, double seconds) {
    std::string file = data + "/" + app::DataFolderLock::kFileName;
    for (int i = 0; i < seconds * 100; ++i, usleep(10000)) {
        // Opened without O_CREAT, so the probe never makes the file itself. While the game has not
        // created it, the loop continues, and the sleep in the loop header still runs.
        int fd = open(file.c_str(), O_RDWR);
        if (fd < 0) continue;
        // Asks for the lock without waiting. A refusal means another process holds it; if the
        // probe obtains the lock, closing the descriptor on the next line gives it back.
        bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        if (held) return true;
    }
    return false;
}

// No frame limit is passed, so the signal alone can end these runs. Exit code 0 shows that the
// game caught it: a process killed by a signal does not exit normally, and Wait would give -1.
TEST(Executable, TerminationSignalsQuitEveryModeAndWriteTheSummary) {
    struct Case {
        const char* mode;
        int signal;
    } cases[] = {{"--headless", SIGTERM}, {"--headless", SIGINT}, {"--offscreen", SIGTERM}};
    for (const Case& c : cases) {
        // The name repeats for each case, and TempDir empties the folder. A summary left by the
        // previous case can therefore not satisfy the check at the end.
        std::string data = TempDir("signal");
        BackgroundGame game({c.mode, "--size", "64x64", "--data", data, "--summary", data + "/summary.json"},
                            data + "/out.txt");
        ASSERT_TRUE(game.Started());
        // A signal sent right after the spawn could arrive before the game is able to handle it,
        // so the held lock is awaited as a sign that it is up.
        ASSERT_TRUE(WaitUntilLocked(data, 10)) << ReadAll(data + "/out.txt");
        usleep(200000);  // some frames
        game.Signal(c.signal);
        EXPECT_EQ(game.Wait(10), 0) << c.mode << " " << c.signal << "\n" << ReadAll(data + "/out.txt");
        EXPECT_NE(ReadAll(data + "/summary.json").find("\"frames\""), std::string::npos) << c.mode;
    }
}

// The refused second run comes while the first is known to hold the lock. The first must then be
// waited for, not just signalled, before the third run, because the lock is released only when its
// process ends.
TEST(Executable, SecondInstanceOnOneDataFolderIsRefused) {
    std::string data = TempDir("lock");
    BackgroundGame first({"--headless", "--data", data}, data + "/first.txt");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitUntilLocked(data, 10)) << ReadAll(data + "/first.txt");
    auto second = RunGame("--headless --frames 5 --data " + data);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("another Sliceway is already running on the data folder " + data),
              std::string::npos)
        << second.output;
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(10), 0);
    EXPECT_EQ(RunGame("--headless --frames 5 --data " + data).exitCode, 0)
        << "the lock goes with its process";
}

TEST(Executable, FirstStartAndGameplayStartAreSaved) {
    std::string data = TempDir("first_start");
    // The game manager exists from about frame 125; the level and its gameplay start a few frames later.
    auto r = RunGame("--headless --frames 126 --data " + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // A 0 here is more than an absence: SavedInt gives -1 when the file or the field is missing,
    // so the save must already have been written.
    EXPECT_EQ(SavedInt(data, "m_gameplayStartCount"), 0) << "saved before any level was played";
    r = RunGame("--headless --frames 200 --data " + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(SavedInt(data, "m_gameplayStartCount"), 1);
    std::string starts = ReadAll(data + "/starts.jsonl");
    // Two runs on one folder leave two lines, the first marked as a new install and the second
    // not. The file is thus appended to, not replaced.
    EXPECT_EQ(Count(starts, "\"new_install\":true"), 1) << starts;
    EXPECT_EQ(Count(starts, "\"new_install\":false"), 1) << starts;
}

TEST(Executable, LogHasOneLinePerDecisionAndReadableNames) {
    std::string data = TempDir("log");
    // Sets up one field the game does not know and one known field with a value of the wrong type,
    // to be told apart in the log further down.
    WriteText(data + "/Sliceway.dat", "{\"m_version\": 1.2, \"m_noSuchField\": 3, \"m_coins\": \"many\"}");
    std::string summary = data + "/summary.json";
    auto r = RunGame("--headless --size 640x360 --frames 600 --data " + data + " --replay " +
                     SLICEWAY_TEST_FIXTURES + "/app/fixtures/swipes.txt --summary " + summary);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Shows that targets really were cut, so the missing haptic lines below are due to the log
    // level and not to an idle run.
    ASSERT_GT(engine::Json::parse(ReadAll(summary), nullptr, false)["cuts"].get<int>(), 5);
    EXPECT_EQ(Count(r.output, "Haptic"), 0) << "a haptic without a device is a debug trace";
    EXPECT_EQ(Count(r.output, "fromCache"), 0);
    EXPECT_EQ(Count(r.output, "Remote variables applied"), 1) << r.output;
    // Unknown fields are carried along quietly; a bad one is named by its path, never by a mangled type.
    EXPECT_NE(r.output.find("/m_coins: expected a number, got string"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("m_noSuchField"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("N4game"), std::string::npos) << r.output;

    // The detail is there when asked for.
    setenv("SLICEWAY_LOG", "debug", 1);
    auto detailed = RunGame("--headless --size 640x360 --frames 600 --data " + TempDir("log_debug") +
                            " --replay " + SLICEWAY_TEST_FIXTURES + "/app/fixtures/swipes.txt");
    unsetenv("SLICEWAY_LOG");
    EXPECT_GT(Count(detailed.output, "debug: Haptic MediumImpact"), 5) << detailed.output;
    EXPECT_EQ(Count(detailed.output, "fromCache"), 11) << detailed.output;
}

// A copy of the repository's content in which one file is replaced.
std::string ContentWith(const char* name, const std::string& file, const std::string& text) {
    // The file is given relative to the content root. The repository's own folder is only read,
    // and the changed file lands in the copy whose path is returned.
    std::string dir = TempDir(name);
    std::filesystem::copy(SLICEWAY_CONTENT_DIR, dir, std::filesystem::copy_options::recursive);
    engine::WriteFileAtomic(std::filesystem::path(dir) / file, text);
    return dir;
}

// The repository's file with its top-level "type" replaced by another JSON value.
std::string WithType(const std::string& file, const std::string& type) {
    // Takes the first "type" in the text, so the top-level one must come before those of nested
    // objects. With type 5, the start {"type": "template", becomes {"type": 5, and the rest stays.
    // The old value ends at the first comma or closing brace, so it must not contain either.
    std::string text = ReadAll(std::filesystem::path(SLICEWAY_CONTENT_DIR) / file);
    size_t at = text.find("\"type\"");
    size_t value = text.find(':', at) + 1;
    size_t end = text.find_first_of(",}", value);
    return text.substr(0, value) + " " + type + text.substr(end);
}

// Nested(2) gives [[]], which is valid JSON of any wanted depth.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(Executable, DeeplyNestedAdsSettingsAreRefusedNotACrash) {
    std::string data = TempDir("nested_ads");
    // The object is level 1 and its first nine characters precede the brackets. The 128th bracket
    // is therefore level 129 and stands in column 9 + 128 = 137, the place named in the message
    // below. The file is found in the data folder without an --ads flag.
    engine::WriteFileAtomic(std::filesystem::path(data) / "ads.json", "{\"seed\": " + Nested(200000) + "}");
    auto r = RunGame("--headless --frames 30 --data " + data);
    // The game plays on with exit code 0 despite the refused settings. Output is cut to 2000
    // characters in case it echoes the huge input.
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    EXPECT_NE(
        r.output.find("ads.json are not valid JSON (line 1, column 137: nested deeper than 128 levels)"),
        std::string::npos)
        << r.output.substr(0, 2000);
}

TEST(Executable, DeeplyNestedSceneListEntryIsAContentError) {
    // Here 49 characters precede the nested value, and the object and the scenes array are already
    // two levels. The 127th bracket is level 129, in column 49 + 127 = 176. Changing the text in
    // front shifts the column expected below.
    std::string content =
        ContentWith("nested_scenes", "scenes/scenes.json",
                    R"({"type": "scene_list", "scenes": ["scenes/boot", )" + Nested(200000) + "]}");
    auto r = RunGame("--check-content --content " + content);
    EXPECT_EQ(r.exitCode, 1) << r.output.substr(0, 2000);
    EXPECT_NE(
        r.output.find("scenes/scenes.json: /: not valid JSON: line 1, column 176: nested deeper than 128"),
        std::string::npos)
        << r.output.substr(0, 2000);
}

// The same defect is met twice: the checker names the file with its extension and exits 1, while
// the game names the asset without it, plays on and exits 0.
TEST(Executable, TypeThatIsNotAStringIsAContentErrorInTheCheckerAndTheGame) {
    struct Case {
        const char* file;
        const char* type;
        const char* checked;  // what --check-content says
        const char* played;   // what the game says when it meets the file
    };
    const Case cases[] = {
        {"levels/level_01.json", "5", "levels/level_01.json: /type: expected a string, got number",
         "levels/level_01: /type: expected \"template\", got 5"},
        {"materials/sky_day.json", "[\"material\"]",
         "materials/sky_day.json: /type: expected a string, got array",
         "materials/sky_day: /type: expected \"material\", got an array"},
        {"ui/button_sliced.json", "{\"a\": 1}", "ui/button_sliced.json: /type: expected a string, got object",
         nullptr},
    };
    for (const Case& c : cases) {
        std::string content = ContentWith("type_kind", c.file, WithType(c.file, c.type));
        auto check = RunGame("--check-content --content " + content);
        EXPECT_EQ(check.exitCode, 1) << c.file << "\n" << check.output;
        EXPECT_NE(check.output.find(c.checked), std::string::npos) << check.output;
        // A null entry marks a file for which only the checker's message is tested.
        if (!c.played) continue;
        auto play =
            RunGame("--headless --frames 600 --content " + content + " --data " + TempDir("type_kind_data"));
        EXPECT_EQ(play.exitCode, 0) << c.file << "\n" << play.output;
        EXPECT_NE(play.output.find(c.played), std::string::npos) << play.output;
    }
}

TEST(Executable, ConfigurationThatFailsToLoadIsReportedOnce) {
    const std::string file = "config/game_manager_data.json";
    std::string text = ReadAll(std::filesystem::path(SLICEWAY_CONTENT_DIR) / file);
    // Puts the unknown field directly behind the opening brace. The trailing comma relies on the
    // object having at least one field already.
    text.insert(text.find('{') + 1, "\"m_noSuchField\": 1,");
    std::string content = ContentWith("bad_config", file, text);
    auto r = RunGame("--headless --frames 600 --scene training-ground --content " + content + " --data " +
                     TempDir("bad_config_data"));
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    // Exactly one report is expected: none would hide the mistake, and several would mean that
    // each use of the configuration logs it again.
    EXPECT_EQ(Count(r.output, "unknown field \"m_noSuchField\""), 1) << r.output.substr(0, 2000);
}

// Debug builds log every pool that still holds records once the runtime is gone; a played run has none.
TEST(Executable, PlayedRunLeavesNothingAliveAtShutdown) {
#ifdef NDEBUG
    // Ends the test at this point in release builds, where the missing message would prove
    // nothing.
    GTEST_SKIP() << "release builds do not report leaks";
#endif
    std::string data = TempDir("shutdown");
    std::string script = data + "/play.txt";
    // A swipe across the targets, then a won level so the next one is built as well.
    WriteText(script,
              "200 pointer 100 300 down\n205 pointer 500 320 move\n210 pointer 900 340 move\n"
              "212 pointer 900 340 up\n400 key F5 down\n401 key F5 up\n");
    // Both modes share the data folder, so the offscreen run continues from the save of the
    // headless one instead of starting fresh.
    for (const char* mode : {"--headless", "--offscreen"}) {
        auto r = RunGame(std::string(mode) + " --frames 600 --data " + data + " --replay " + script);
        EXPECT_EQ(r.exitCode, 0) << mode << "\n" << r.output;
        EXPECT_EQ(r.output.find("still in use at shutdown"), std::string::npos) << mode << "\n" << r.output;
    }
}

// The 7200 frames are 120 s, beyond the 90 s allowed for the ride, so a slow ride fails on its
// length and not because the run was cut short. A smallest time scale below 1 is the trace that
// slow motion leaves in the summary.
TEST(Executable, OneCutStartsTheRideWhichIsWonAtThePathsEndThroughSlowMotion) {
    std::string data = TempDir("ride");
    std::string summary = data + "/summary.json";
    auto r = RunGame("--headless --data " + data + " --frames 7200 --replay " + SLICEWAY_TEST_FIXTURES +
                     "/app/fixtures/cut.txt --summary " + summary);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    engine::Json sum = engine::Json::parse(ReadAll(summary), nullptr, false);
    ASSERT_TRUE(sum.is_object() && sum["levels"].is_array() && !sum["levels"].empty()) << ReadAll(summary);
    const engine::Json& first = sum["levels"][0];
    EXPECT_EQ(first["index"], 0);
    EXPECT_EQ(first["result"], "won") << first.dump();
    EXPECT_EQ(first["reason"], "path_end") << first.dump();
    EXPECT_GT(first["progress"].get<double>(), 0.99) << first.dump();
    EXPECT_LT(first["time_scale_min"].get<double>(), 1.0) << first.dump();
    // A ride of 40 to 90 seconds, at 60 frames a second.
    EXPECT_GT(first["frames"].get<int>(), 40 * 60) << first.dump();
    EXPECT_LT(first["frames"].get<int>(), 90 * 60) << first.dump();
}

// F5 counts as a win elsewhere in these tests, and the reason field is what separates it from
// reaching the path's end. A progress of 0 and a time scale that never fell below 1 confirm that
// no ride took place.
TEST(Executable, SkippedLevelIsReportedAsSkippedAtTheStartOfItsPath) {
    std::string data = TempDir("skip_reason");
    std::string script = data + "/skip.txt";
    WriteText(script, "400 key F5 down\n401 key F5 up\n");
    auto r = RunGame("--headless --data " + data + " --frames 500 --replay " + script + " --summary " + data +
                     "/summary.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    engine::Json sum = engine::Json::parse(ReadAll(data + "/summary.json"), nullptr, false);
    ASSERT_TRUE(sum.is_object() && !sum["levels"].empty()) << r.output;
    EXPECT_EQ(sum["levels"][0]["reason"], "skipped");
    EXPECT_EQ(sum["levels"][0]["progress"], 0) << "nobody cut, so the player stood still";
    EXPECT_EQ(sum["levels"][0]["time_scale_min"], 1);
}

}  // namespace

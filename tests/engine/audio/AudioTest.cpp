// Audio runs on SDL's dummy driver here (SDL_AUDIODRIVER=dummy): a real mixer that plays to nowhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

/// 16-bit mono PCM.
void WriteTone(const std::filesystem::path& path, float seconds, float freq) {
    // Samples are cut to a whole number: 0.15 s gives 3307 samples, or 6614 data bytes.
    const int rate = 22050;
    int n = static_cast<int>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes as they lie in memory, which is the order WAV expects on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // RIFF counts what follows its first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, plus 2 bytes per sample.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk holds 16 bytes: PCM, one channel, the sample rate, bytes per second, bytes
    // per frame and bits per sample. The byte rate and frame size must agree with 16-bit mono.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    for (int i = 0; i < n; ++i) {
        // The peak of 12000 stays well inside the 16-bit range, so the cast cannot overflow.
        auto s = static_cast<int16_t>(std::sin(i * freq * 6.2831853f / rate) * 12000);
        out.write(reinterpret_cast<const char*>(&s), 2);
    }
}

// Each test gets its own content root with a short and a long tone written to disk. Sources are
// loaded by asset name, while Music takes the full file path.
class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) {}
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's files.
        dir = std::filesystem::path(testing::TempDir()) /
              ("audio_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "sounds");
        WriteTone(dir / "sounds/beep.wav", 0.15f, 880);
        WriteTone(dir / "sounds/long.wav", 5.0f, 440);
        Assets::SetRoots({dir});
    }
    void TearDown() override {
        Assets::SetRoots({"content"});
        // The error_code overload does not throw, so a failed cleanup cannot break a passing test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// Waits (real time, bounded) until `done`.
    template <class F>
    bool WaitFor(F done, double seconds) {
        // The steady clock cannot jump when the system time is changed, so the bound holds.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Both clocks have to move: a real device plays in real time during the sleep, while
            // without one a source finishes on the runtime's clock.
            runtime.Step();
        }
        return true;
    }
    // Makes a new object per call, so several sources can share one clip. A clip that fails to
    // load leaves m_clip null, which the callers check where it matters.
    AudioSource& Source(const char* clip) {
        auto& src = GameObject::Create("Sound").AddComponent<AudioSource>();
        src.m_clip = Assets::Load<AudioClip>(clip);
        return src;
    }
    Runtime runtime;
    std::filesystem::path dir;
};

TEST_F(AudioTest, ClipsLoadWithTheirLength) {
    auto clip = Assets::Load<AudioClip>("sounds/beep");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 0.15f, 0.01f);
    LogCapture log;
    // A missing clip yields null and a log line naming the asset, not an exception.
    EXPECT_FALSE(Assets::Load<AudioClip>("sounds/none"));
    EXPECT_TRUE(log.Contains("sounds/none"));
}

TEST_F(AudioTest, SourceGoesThroughPlayPauseStopAndFinished) {
    auto& src = Source("sounds/long");
    ASSERT_TRUE(src.m_clip);
    EXPECT_EQ(src.State(), AudioState::Stopped);
    src.Play();
    EXPECT_TRUE(src.IsPlaying());
    src.Pause();
    EXPECT_EQ(src.State(), AudioState::Paused);
    // Paused is a state of its own and does not count as playing.
    EXPECT_FALSE(src.IsPlaying());
    src.UnPause();
    EXPECT_TRUE(src.IsPlaying());
    src.Stop();
    EXPECT_EQ(src.State(), AudioState::Stopped);

    auto& beep = Source("sounds/beep");
    beep.Play();
    EXPECT_TRUE(beep.IsPlaying());
    // The 3 s bound is far above the 0.15 s clip, to allow for a slow machine.
    EXPECT_TRUE(WaitFor([&] { return !beep.IsPlaying(); }, 3.0)) << "a finished clip stops by itself";
    EXPECT_EQ(beep.State(), AudioState::Stopped);
}

TEST_F(AudioTest, LoopingSourceKeepsPlayingPastItsLength) {
    auto& beep = Source("sounds/beep");
    beep.m_loop = true;
    beep.Play();
    // Longer than two full passes of 0.15 s. A source that did not loop would have ended, and a
    // Time that did not wrap would read about 0.4.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(beep.IsPlaying());
    EXPECT_LT(beep.Time(), 0.16f);
}

TEST_F(AudioTest, ManySourcesPlayAtOnce) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 70; ++i) {
        sources.push_back(&Source("sounds/long"));
        sources.back()->Play();
    }
    for (auto* s : sources) EXPECT_TRUE(s->IsPlaying());
    // Channels are a matter for the mixer, so the count is checked only with a device. The playing
    // state must hold either way.
    if (!Audio::IsSilent()) {
        EXPECT_GE(Audio::ChannelCount(), 70) << "channels grow on demand";
    }
    for (auto* s : sources) s->Stop();
}

TEST_F(AudioTest, DisablingPausesAndEnablingResumes) {
    auto& src = Source("sounds/long");
    src.Play();
    src.SetEnabled(false);
    EXPECT_EQ(src.State(), AudioState::Paused);
    src.SetEnabled(true);
    EXPECT_TRUE(src.IsPlaying());
    src.Stop();
    // Enabling may resume only what disabling paused. After Stop there is nothing to resume, so a
    // disable and enable must not start the sound again.
    src.SetEnabled(false);
    src.SetEnabled(true);
    EXPECT_EQ(src.State(), AudioState::Stopped) << "a stopped source stays stopped";
}

TEST_F(AudioTest, MusicPlaysPausesAndStops) {
    ASSERT_TRUE(Music::Play(dir / "sounds/long.wav", 0.5f, true));
    EXPECT_TRUE(Music::IsPlaying());
    Music::Pause();
    EXPECT_TRUE(Music::IsPaused());
    // As with sources, paused music does not report itself as playing.
    EXPECT_FALSE(Music::IsPlaying());
    Music::Resume();
    EXPECT_TRUE(Music::IsPlaying());
    Music::Stop();
    EXPECT_FALSE(Music::IsPlaying());
    LogCapture log;
    EXPECT_FALSE(Music::Play(dir / "sounds/none.wav"));
}

TEST_F(AudioTest, ClosingFreesDecodedSamplesAndLaterLoadsDecodeAfresh) {
    if (Audio::IsSilent()) GTEST_SKIP() << "no audio device";
    auto& src = Source("sounds/beep");
    ASSERT_TRUE(src.m_clip && src.m_clip->Chunk());
    // A second handle keeps the clip object alive across the close. It also makes the later
    // comparison sound: a new clip cannot be given the address of one that still exists.
    AudioClipPtr held = src.m_clip;
    src.Play();
    Audio::Close();
    EXPECT_EQ(held->Chunk(), nullptr) << "samples are freed before the mixer closes";
    // The length is kept apart from the samples, so it survives their release.
    EXPECT_NEAR(held->Length(), 0.15f, 0.01f);
    src.Play();
    EXPECT_TRUE(src.IsPlaying()) << "a clip held past the close plays silently";
    src.Stop();
    auto again = Assets::Load<AudioClip>("sounds/beep");
    ASSERT_TRUE(again);
    EXPECT_NE(again, held) << "the cache let go of the closed clip";
    EXPECT_NE(again->Chunk(), nullptr) << "a clip loaded after the close decodes for the reopened device";
}

TEST_F(AudioTest, WithoutADeviceSourcesStillTrackTheirState) {
    // The device is closed first, so that the IsSilent call below has to open it again and meets
    // the bad driver name.
    Audio::Close();
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    // Must be asked while the override is in place. The variable is restored straight afterwards,
    // before a skip can leave the test early.
    bool silent = Audio::IsSilent();
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    if (!silent) {
        // Closes the device opened under the override, so that the next test opens its own.
        Audio::Close();
        GTEST_SKIP() << "SDL opened audio anyway";
    }
    // Forces beep to be loaded while there is no device, which is the case under test.
    Assets::ClearCache();
    auto& beep = Source("sounds/beep");  // 0.15 s
    ASSERT_TRUE(beep.m_clip) << "clips load without a device";
    beep.Play();
    for (int i = 0; i < 6; ++i) runtime.Step();  // 0.1 s on the manual clock
    EXPECT_TRUE(beep.IsPlaying());
    beep.Pause();
    // 0.5 s passes with only 0.05 s of the clip left, so a clock that ran on during the pause
    // would end it.
    for (int i = 0; i < 30; ++i) runtime.Step();
    EXPECT_EQ(beep.State(), AudioState::Paused) << "time does not run out while paused";
    beep.UnPause();
    // Eight steps of playing time make about 0.133 s, still short of 0.15.
    for (int i = 0; i < 2; ++i) runtime.Step();
    EXPECT_TRUE(beep.IsPlaying());
    // Eleven steps make about 0.183 s, past the end.
    for (int i = 0; i < 3; ++i) runtime.Step();
    EXPECT_FALSE(beep.IsPlaying()) << "finished after its length of playing time";
    EXPECT_TRUE(Music::Play(dir / "sounds/beep.wav", 1, false));
    // 0.2 s, enough for the 0.15 s file; music without a device also ends on the runtime's clock.
    for (int i = 0; i < 12; ++i) runtime.Step();
    EXPECT_FALSE(Music::IsPlaying());
    Audio::Close();  // later tests get the dummy device again
}

// Every sound the game names is synthesised by tools/soundgen into the build's generated content.
TEST(GeneratedSoundsTest, EverySoundExistsIsAudibleAndDistinct) {
    const char* gen = std::getenv("SLICEWAY_GENERATED_CONTENT_DIR");
    if (!gen) GTEST_SKIP() << "SLICEWAY_GENERATED_CONTENT_DIR is not set";
    const char* names[] = {"bgm_default",
                           "open_window",
                           "close_window_or_messagebox",
                           "open_messagebox_info",
                           "open_messagebox_error",
                           "skin_unlock",
                           "skin_equip",
                           "button_click",
                           "button_click_release",
                           "button_click_error",
                           "toggle",
                           "currency_added_tick",
                           "skin_unlock_random_tick",
                           "slice_object_0",
                           "enemy_spawn",
                           "enemy_death",
                           "enemy_shoot",
                           "projectile_hit_success",
                           "projectile_reflect",
                           "hit_protector",
                           "player_get_hit",
                           "player_death",
                           "player_revive",
                           "won",
                           "lost",
                           "drop_collect",
                           "open_chest",
                           "scroll_sword_selection",
                           "weapon_selection_tick",
                           "weapon_selection_end"};
    // Holds the full sample data of each clip, so equality is exact and not a matter of hashes.
    std::set<std::string> seen;
    for (const char* name : names) {
        std::filesystem::path p = std::filesystem::path(gen) / "sounds" / (std::string(name) + ".wav");
        std::ifstream in(p, std::ios::binary);
        ASSERT_TRUE(in) << p;
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The plain WAV header takes 44 bytes; a file no longer than that has no samples.
        ASSERT_GT(bytes.size(), 44u) << name;
        ASSERT_EQ(bytes.substr(0, 4), "RIFF") << name;
        // RMS over the samples: far from silence.
        size_t n = (bytes.size() - 44) / 2;
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            int16_t s;
            // Copies the two bytes out, since the string's data need not be aligned for int16_t.
            std::memcpy(&s, bytes.data() + 44 + 2 * i, 2);
            // Widened before multiplying: the sum of squares would soon overflow an int.
            sum += double(s) * s;
        }
        // Scaled to a fraction of full range, so the 0.05 limit is an RMS of about 1638 in sample
        // units.
        double rms = std::sqrt(sum / n) / 32768.0;
        EXPECT_GT(rms, 0.05) << name << " is too quiet";
        // Compares the data without the header; insert reports false when the same bytes were seen
        // before.
        EXPECT_TRUE(seen.insert(bytes.substr(44)).second) << name << " sounds exactly like another clip";
    }
    // Loaded by path and not through Assets, so no content root has to be set.
    auto music = AudioClip::Load(std::filesystem::path(gen) / "sounds/bgm_default.wav");
    ASSERT_TRUE(music);
    EXPECT_GT(music->Length(), 4.0f) << "a music loop, not a blip";
}

}  // namespace

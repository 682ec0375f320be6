#pragma once
// Audio tests run on the engine's silent mixer: a source then "plays" for its clip's length on the
// runtime's manual clock, so finishing is exact. Clips are short WAV files written to a temporary content
// root together with a sound table.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/content/Assets.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/events/EventManager.h"

namespace kittest {

/// Writes a mono 16-bit WAV of silence lasting `seconds`.
inline void WriteWav(const std::filesystem::path& file, float seconds) {
    const uint32_t rate = 8000;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::vector<char> zeros(dataBytes, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class AudioTest : public FrameTest {
  protected:
    static void SetUpTestSuite() {
        // Silent mode: no device, whatever opened it before in this process.
        engine::Audio::Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "sliceway-none", 1);
    }
    void SetUp() override {
        kit::EventManager::Reset();
        m_roots = engine::Assets::Roots();
        m_dir = std::filesystem::temp_directory_path() /
                ("sliceway_audio_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir / "sounds");
        std::filesystem::create_directories(m_dir / "audio");
        engine::Assets::ClearCache();
        engine::Assets::SetRoots({m_dir});
    }
    void TearDown() override {
        kit::EventManager::Reset();
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    /// A clip "sounds/<name>" lasting `seconds`.
    void Clip(const std::string& name, float seconds) {
        WriteWav(m_dir / "sounds" / (name + ".wav"), seconds);
    }
    /// Writes "audio/<id>" with the given JSON text.
    void Table(const std::string& id, const std::string& json) {
        std::ofstream(m_dir / "audio" / (id + ".json")) << json;
    }

    std::filesystem::path m_dir;

  private:
    std::vector<std::filesystem::path> m_roots;
};

}  // namespace kittest

#pragma once
// Sound on SDL2_mixer: clips (WAV, OGG), audio sources (any number at once, one mixer channel each, more
// channels allocated on demand) and one streamed music track. Main thread only.
//
// The device opens on first use. When it cannot (no sound card, SDL_AUDIODRIVER unusable) everything keeps
// working silently: a source "plays" for its clip's length in real time and then reports finished.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// A .wav or .ogg file; null (logged) when it cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);

    /// Length in seconds.
    float Length() const { return m_length; }
    const std::string& Name() const { return m_name; }
    const std::filesystem::path& File() const { return m_file; }
    /// Decoded samples for the mixer; null when audio is silent.
    Mix_Chunk* Chunk() const { return m_chunk; }

  private:
    AudioClip() = default;
    friend struct AssetLoader<AudioClip>;
    friend class Audio;
    Mix_Chunk* m_chunk = nullptr;
    float m_length = 0;
    std::string m_name;
    std::filesystem::path m_file;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// "sounds/<name>" resolves to <name>.wav or <name>.ogg under the content roots (generated content too).
template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& id, LoadContext& ctx);
};
/// Clip fields read a sound id; null or "" is none.
template <>
struct FieldCodec<AudioClipPtr> {
    static bool Read(const Json& v, AudioClipPtr& out, LoadContext& ctx);
    static void Write(const AudioClipPtr& v, Json& out);
    static void Copy(AudioClipPtr& d, const AudioClipPtr& s, CloneContext&) { d = s; }
};

class Audio {
  public:
    /// Opens the device if it is not open yet; false when audio is silent.
    static bool Open();
    static bool IsSilent();
    /// Halts everything, frees every clip's decoded samples, drops clips from the asset cache and closes
    /// the device (at exit). The next use opens it again. Clips still held elsewhere play silently
    /// afterwards; clips loaded again decode afresh.
    static void Close();
    /// Mixer channels allocated so far.
    static int ChannelCount();
};

enum class AudioState { Stopped, Playing, Paused };

class AudioSource : public Component {
  public:
    /// A source that goes away stops its sound, destroy hook or not.
    ~AudioSource() override { Stop(); }

    AudioClipPtr m_clip;
    float m_volume = 1.0f;  ///< 0..1
    bool m_loop = false;
    bool m_playOnAwake = false;

    static void Reflect(TypeBuilder<AudioSource>& t);

    /// Plays the clip from the start (restarting if it was playing).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// Playing and not paused; false once a non-looping clip has finished.
    bool IsPlaying();
    AudioState State();
    /// Seconds since the clip (or this loop of it) started, pauses excluded.
    float Time();
    void SetVolume(float volume);
    void SetClip(AudioClipPtr clip) {
        Stop();
        m_clip = std::move(clip);
    }

  protected:
    /// Disabling pauses the source; enabling it again resumes what the disable paused.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Update();
    AudioState m_state = AudioState::Stopped;
    int m_channel = -1;
    uint64_t m_serial = 0;
    double m_startedAt = 0;  // real time, shifted forward by pauses
    double m_pausedAt = 0;
    bool m_pausedByDisable = false;
    float m_playingLength = 0;
};

/// The one streamed music track.
class Music {
  public:
    /// Streams a .wav or .ogg file; replaces the current track. False (logged) when it cannot be read.
    static bool Play(const std::filesystem::path& file, float volume = 1.0f, bool loop = true);
    static bool Play(const AudioClipPtr& clip, float volume = 1.0f, bool loop = true);
    static void Stop();
    static void Pause();
    static void Resume();
    static bool IsPlaying();
    static bool IsPaused();
    static void SetVolume(float volume);
};

}  // namespace engine

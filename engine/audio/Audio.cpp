/*
 * Plays sound effects and one music track through SDL_mixer, and imitates playback with a clock
 * when no device opens. Loading a clip or starting a sound goes through Audio::Open, whose result
 * decides between decoded chunks on mixer channels and a length read from the file. Sources and
 * mixer meet in one shared state, where a per-channel serial tells a source whether its channel
 * still carries its own sound. Finished sounds are noticed when a source or the music is queried,
 * not through callbacks. Audio::Close must release music and chunks before the mixer shuts down,
 * and it re-arms Open.
 */
#include "engine/audio/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::AudioSource);

namespace {

struct MixerState {
    // Remembers that opening was attempted, so a failed device isn't retried on each call;
    // Audio::Close clears it.
    bool tried = false;
    bool open = false;
    // True when Open started SDL's audio subsystem itself; Close then shuts it down and otherwise
    // leaves it to whoever started it.
    bool ownsSubsystem = false;
    int frequency = 44100;
    int channels = 2;
    Uint16 format = AUDIO_S16SYS;
    std::vector<uint64_t> owners;  // play serial of the source on each channel
    // Starts at 1 because 0 in owners marks a channel that no source has claimed.
    uint64_t nextSerial = 1;
    // Music
    Mix_Music* music = nullptr;
    bool musicPlaying = false, musicPaused = false, musicLoop = true;
    double musicStarted = 0, musicPausedAt = 0;
    float musicLength = 0;
    // Clips holding a decoded chunk; their chunks are freed before the mixer closes.
    std::vector<AudioClip*> clips;
};

MixerState& M() {
    // Never destroyed: clips kept in static caches may be released after this would have gone away.
    static MixerState& m = *new MixerState;
    return m;
}

double Now() {
    return Time::RealtimeSinceStartup();
}

// SDL keeps the bits per sample in the low byte of the format, so AUDIO_S16SYS gives 16 / 8 = 2.
int BytesPerSample(Uint16 format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

/// Length of an Ogg Vorbis file from its last page's granule position and the identification header.
float OggLength(const std::string& bytes) {
    // The identification packet holds type and "vorbis" (7 bytes), version (4), channel count (1),
    // then the sample rate, hence offset 12 and at least 16 bytes needed.
    size_t id = bytes.find("\x01vorbis");
    if (id == std::string::npos || id + 16 > bytes.size()) return 0;
    uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + id + 12, 4);
    // A page's granule position is 8 bytes at offset 6; on the last page it is the total sample
    // count per channel. 88200 at a rate of 44100 gives 2 seconds. Missing markers, a zero rate or
    // a non-positive granule give 0, which callers treat as unreadable.
    size_t last = bytes.rfind("OggS");
    if (last == std::string::npos || last + 14 > bytes.size() || rate == 0) return 0;
    int64_t granule = 0;
    std::memcpy(&granule, bytes.data() + last + 6, 8);
    return granule > 0 ? static_cast<float>(static_cast<double>(granule) / rate) : 0.0f;
}

/// Length without a mixer: WAV through SDL's loader, OGG from its pages.
float SilentLength(const std::filesystem::path& file) {
    if (file.extension() == ".ogg") {
        auto bytes = ReadFile(file);
        return bytes ? OggLength(*bytes) : 0.0f;
    }
    SDL_AudioSpec wavSpec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.c_str(), &wavSpec, &buf, &len)) return 0;
    SDL_FreeWAV(buf);
    // One frame is one sample for each channel: 16-bit stereo takes 4 bytes, so 176400 bytes at
    // 44100 Hz last 1 second.
    int frame = BytesPerSample(wavSpec.format) * wavSpec.channels;
    return frame > 0 && wavSpec.freq > 0 ? static_cast<float>(len) / static_cast<float>(frame * wavSpec.freq)
                                         : 0.0f;
}

// Returns the channel used, or a negative number if playing still fails after more channels were
// added. With 32 busy channels the count grows to 64, and owners grows with it, new entries
// unclaimed.
int PlayOnChannel(Mix_Chunk* chunk, int loops) {
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch >= 0) return ch;
    // Every channel busy: double them (no cap on simultaneous sounds).
    int n = Mix_AllocateChannels(-1);
    Mix_AllocateChannels(std::max(16, n * 2));
    M().owners.resize(static_cast<size_t>(Mix_AllocateChannels(-1)), 0);
    return Mix_PlayChannel(-1, chunk, loops);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

bool Audio::Open() {
    MixerState& m = M();
    if (m.tried) return m.open;
    m.tried = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogWarning("No audio ({0}); sounds are silent", SDL_GetError());
            return false;
        }
        m.ownsSubsystem = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        LogWarning("Cannot open the audio device ({0}); sounds are silent", Mix_GetError());
        return false;
    }
    // The device may settle on another rate, format or channel count than requested. Clip lengths
    // are computed from these values, so they must be the real ones.
    Mix_QuerySpec(&m.frequency, &m.format, &m.channels);
    Mix_AllocateChannels(32);
    m.owners.assign(32, 0);
    m.open = true;
    return true;
}

bool Audio::IsSilent() {
    return !Open();
}

void Audio::Close() {
    MixerState& m = M();
    if (m.open) {
        // Music and channels stop first, while the mixer is still open and before the samples they
        // read are freed.
        Music::Stop();
        Mix_HaltChannel(-1);
        for (AudioClip* clip : m.clips) {
            Mix_FreeChunk(clip->m_chunk);
            // A null chunk makes the clip's destructor return early, so a clip outliving the mixer
            // doesn't free its samples twice.
            clip->m_chunk = nullptr;
        }
        m.clips.clear();
        // Cached clips would stay silent after the device opens again; later loads decode afresh.
        Assets::Evict<AudioClip>();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (m.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.ownsSubsystem = false;
    m.open = false;
    m.tried = false;  // the next use tries the device again
}

int Audio::ChannelCount() {
    // An argument of -1 asks SDL_mixer for the current count without changing it.
    return M().open ? Mix_AllocateChannels(-1) : 0;
}

// ---------------------------------------------------------------------------------------------------------

AudioClip::~AudioClip() {
    if (!m_chunk) return;
    // The list holds raw pointers, so the clip must leave it before it dies; otherwise Close would
    // touch a destroyed object.
    std::erase(M().clips, this);
    Mix_FreeChunk(m_chunk);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        LogError("Sound file {0} not found", file.string());
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_file = file;
    clip->m_name = file.stem().string();
    if (Audio::Open()) {
        clip->m_chunk = Mix_LoadWAV(file.c_str());
        if (!clip->m_chunk) {
            LogError("Cannot decode sound {0}: {1}", file.string(), Mix_GetError());
            return nullptr;
        }
        // Clips with a chunk are listed without ownership, so Close can free their samples while
        // others still hold them.
        M().clips.push_back(clip.get());
        const MixerState& m = M();
        // Mix_LoadWAV converts to the device's format, so the length uses the opened format, not
        // the file's. With 16-bit stereo at 44100 Hz, 352800 bytes are 2 seconds.
        int frame = BytesPerSample(m.format) * m.channels;
        clip->m_length = static_cast<float>(clip->m_chunk->alen) / static_cast<float>(frame * m.frequency);
    } else {
        clip->m_length = SilentLength(file);
        if (clip->m_length <= 0) {
            LogError("Cannot read sound {0}", file.string());
            return nullptr;
        }
    }
    return clip;
}

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Load(const std::string& id, LoadContext& ctx) {
    std::error_code ec;
    std::filesystem::path file;
    for (auto& root : Assets::Roots()) {
        for (const char* ext : {".wav", ".ogg"}) {
            std::filesystem::path p = root / (id + ext);
            // Ids containing ".." are never matched, which keeps lookups from climbing out of the
            // content roots. Earlier roots win, and within a root .wav wins over .ogg.
            if (id.find("..") == std::string::npos && std::filesystem::is_regular_file(p, ec)) {
                file = p;
                break;
            }
        }
        if (!file.empty()) break;
    }
    if (file.empty()) {
        ctx.Error("sound \"" + id + "\" not found (expected a .wav or .ogg file)");
        return nullptr;
    }
    auto clip = AudioClip::Load(file);
    if (!clip) {
        ctx.Error("cannot load " + file.string());
        return nullptr;
    }
    // Replaces the file stem with the full id, so that FieldCodec::Write stores a name that Read
    // can resolve again.
    clip->m_name = id;
    return clip;
}

bool FieldCodec<AudioClipPtr>::Read(const Json& v, AudioClipPtr& out, LoadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a sound id", v);
    // A failed load leaves the field null, whereas a value of the wrong type leaves it as it was.
    out = Assets::Load<AudioClip>(v.get<std::string>());
    if (!out) {
        ctx.Error("no sound \"" + v.get<std::string>() + "\"");
        return false;
    }
    return true;
}

void FieldCodec<AudioClipPtr>::Write(const AudioClipPtr& v, Json& out) {
    if (v)
        out = v->Name();
    else
        out = nullptr;
}

// ---------------------------------------------------------------------------------------------------------

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("m_clip", &AudioSource::m_clip)
        .Field("m_volume", &AudioSource::m_volume)
        .Field("m_loop", &AudioSource::m_loop)
        .Field("m_playOnAwake", &AudioSource::m_playOnAwake);
}

void AudioSource::Play() {
    // Must run before the new serial is taken, since Stop recognises the old sound by the old
    // serial.
    Stop();
    if (!m_clip) return;
    MixerState& m = M();
    m_serial = m.nextSerial++;
    m_startedAt = Now();
    m_playingLength = m_clip->Length();
    if (Audio::Open() && m_clip->Chunk()) {
        // For channels the loop count means extra repeats: 0 plays once, -1 repeats without end.
        m_channel = PlayOnChannel(m_clip->Chunk(), m_loop ? -1 : 0);
        if (m_channel < 0) {
            LogWarning("Cannot play sound {0}: {1}", m_clip->Name(), Mix_GetError());
            // The state is still Stopped from the Stop above, so a failed start reports as not
            // playing.
            return;
        }
        if (static_cast<size_t>(m_channel) >= m.owners.size())
            m.owners.resize(static_cast<size_t>(m_channel) + 1, 0);
        m.owners[static_cast<size_t>(m_channel)] = m_serial;
        Mix_Volume(m_channel, static_cast<int>(std::lround(Clamp01(m_volume) * MIX_MAX_VOLUME)));
    }
    m_state = AudioState::Playing;
}

void AudioSource::Stop() {
    // Halts the channel only while it still carries this source's serial; after the sound ended,
    // another source may have taken the channel and would be cut off.
    if (m_channel >= 0 && M().open && static_cast<size_t>(m_channel) < M().owners.size() &&
        M().owners[static_cast<size_t>(m_channel)] == m_serial)
        Mix_HaltChannel(m_channel);
    m_channel = -1;
    m_state = AudioState::Stopped;
    m_pausedByDisable = false;
}

void AudioSource::Pause() {
    // Refreshes the state first, so a sound that has already finished isn't marked paused and its
    // channel, perhaps reused, isn't touched.
    Update();
    if (m_state != AudioState::Playing) return;
    if (m_channel >= 0 && M().open) Mix_Pause(m_channel);
    m_pausedAt = Now();
    m_state = AudioState::Paused;
}

void AudioSource::UnPause() {
    if (m_state != AudioState::Paused) return;
    if (m_channel >= 0 && M().open) Mix_Resume(m_channel);
    // Moves the start forward by the pause. Started at 10, paused at 12 and resumed at 15, the
    // start becomes 13 and Time() continues from 2.
    m_startedAt += Now() - m_pausedAt;
    m_state = AudioState::Playing;
    m_pausedByDisable = false;
}

// Brings the state up to date on demand. With a channel and an open mixer, the mixer decides when
// the sound has ended; otherwise the clock and clip length do, and a looping source keeps playing
// until stopped.
void AudioSource::Update() {
    if (m_state != AudioState::Playing) return;
    if (m_channel >= 0 && M().open) {
        auto ch = static_cast<size_t>(m_channel);
        // A finished channel may already carry another source's sound.
        if (ch >= M().owners.size() || M().owners[ch] != m_serial || !Mix_Playing(m_channel)) {
            m_channel = -1;
            m_state = AudioState::Stopped;
        }
        return;
    }
    if (!m_loop && Now() - m_startedAt >= m_playingLength) m_state = AudioState::Stopped;
}

bool AudioSource::IsPlaying() {
    Update();
    return m_state == AudioState::Playing;
}

AudioState AudioSource::State() {
    Update();
    return m_state;
}

float AudioSource::Time() {
    Update();
    if (m_state == AudioState::Stopped) return 0;
    double end = m_state == AudioState::Paused ? m_pausedAt : Now();
    double t = end - m_startedAt;
    // Wraps to the current loop: 5 seconds into a 2-second clip gives 1.
    if (m_loop && m_playingLength > 0) t = std::fmod(t, static_cast<double>(m_playingLength));
    return static_cast<float>(t);
}

void AudioSource::SetVolume(float volume) {
    // Stored even when nothing is playing, as Play applies it to the next channel.
    m_volume = Clamp01(volume);
    if (m_channel >= 0 && M().open && M().owners[static_cast<size_t>(m_channel)] == m_serial)
        Mix_Volume(m_channel, static_cast<int>(std::lround(m_volume * MIX_MAX_VOLUME)));
}

void AudioSource::OnEnable() {
    // The flag separates a pause made by OnDisable from an explicit Pause(), which stays paused
    // across disabling and enabling.
    if (m_pausedByDisable) {
        UnPause();
    } else if (m_playOnAwake && m_clip && State() == AudioState::Stopped) {
        Play();
    }
}

void AudioSource::OnDisable() {
    if (State() == AudioState::Playing) {
        Pause();
        m_pausedByDisable = true;
    }
}

void AudioSource::OnDestroy() {
    Stop();
}

// ---------------------------------------------------------------------------------------------------------

bool Music::Play(const std::filesystem::path& file, float volume, bool loop) {
    Stop();
    MixerState& m = M();
    float length = 0;
    if (Audio::Open()) {
        m.music = Mix_LoadMUS(file.c_str());
        if (!m.music) {
            LogError("Cannot load music {0}: {1}", file.string(), Mix_GetError());
            return false;
        }
        Mix_VolumeMusic(static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)));
        // Unlike for channels, the music count is the number of plays, so once is 1 rather than 0.
        if (Mix_PlayMusic(m.music, loop ? -1 : 1) != 0) {
            LogError("Cannot play music {0}: {1}", file.string(), Mix_GetError());
            Mix_FreeMusic(m.music);
            m.music = nullptr;
            return false;
        }
    } else {
        length = SilentLength(file);
        if (length <= 0) {
            LogError("Cannot read music {0}", file.string());
            return false;
        }
    }
    m.musicPlaying = true;
    m.musicPaused = false;
    m.musicLoop = loop;
    m.musicStarted = Now();
    // Stays 0 with an open mixer, which reports the end itself; only silent playback compares
    // against it.
    m.musicLength = length;
    return true;
}

bool Music::Play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) {
        Stop();
        return false;
    }
    // Streams from the clip's file again; its decoded chunk isn't used for music.
    return Play(clip->File(), volume, loop);
}

void Music::Stop() {
    MixerState& m = M();
    if (m.music) {
        Mix_HaltMusic();
        Mix_FreeMusic(m.music);
        m.music = nullptr;
    }
    m.musicPlaying = m.musicPaused = false;
}

void Music::Pause() {
    MixerState& m = M();
    // Also clears musicPlaying for a track that has run out, so a finished track can't become
    // paused.
    if (!IsPlaying()) return;
    if (m.music) Mix_PauseMusic();
    m.musicPaused = true;
    m.musicPausedAt = Now();
}

void Music::Resume() {
    MixerState& m = M();
    if (!m.musicPlaying || !m.musicPaused) return;
    if (m.music) Mix_ResumeMusic();
    m.musicPaused = false;
    // Same shift as in AudioSource::UnPause, so paused time doesn't count towards the end of a
    // silent track.
    m.musicStarted += Now() - m.musicPausedAt;
}

bool Music::IsPlaying() {
    MixerState& m = M();
    if (!m.musicPlaying || m.musicPaused) return false;
    if (m.music) {
        if (!Mix_PlayingMusic()) m.musicPlaying = false;
    } else if (!m.musicLoop && Now() - m.musicStarted >= m.musicLength) {
        m.musicPlaying = false;
    }
    return m.musicPlaying;
}

bool Music::IsPaused() {
    return M().musicPlaying && M().musicPaused;
}

void Music::SetVolume(float volume) {
    // The value isn't kept: Play sets the volume from its own argument, and without an open mixer
    // this does nothing.
    if (M().open) Mix_VolumeMusic(static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)));
}

}  // namespace engine

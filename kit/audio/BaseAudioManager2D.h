#pragma once
// All non-positional sound: one-shot sounds, named looping sounds and one music track, addressed by the
// names of a sound table. It also plays the window, message-box and skin sounds and silences the music
// during advertisements by listening on the event bus.
//
// One instance, on a long-lived object whose own AudioSource carries the music (one is added when missing).
// Main thread only; events are expected on the main thread too.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/content/Assets.h"
#include "kit/audio/SoundTable.h"
#include "kit/events/EventManager.h"

namespace kit {

class BaseAudioManager2D : public engine::Component, public IEventListener {
  public:
    BaseAudioManager2D();
    ~BaseAudioManager2D() override;

    engine::AssetRef<SoundTable> m_soundTable;

    /// The live instance (the latest created), or null.
    static BaseAudioManager2D* InstanceBase() { return s_instanceBase.Get(); }

    /// Whether sound effects may play now; music ignores it.
    virtual bool IsAllowedToPlaySounds() { return true; }
    /// A one-shot sound on a new source, removed once it has finished. Nothing for an empty or unknown name
    /// or while sounds are not allowed.
    virtual void PlaySound(std::string_view soundId);
    /// A looping sound with one reusable source per name; the same checks as PlaySound.
    virtual void StartLoopSound(std::string_view soundId);
    virtual void StopLoopSound(std::string_view soundId);
    /// Switches the track; the same clip playing (or paused) is left alone. An empty or unknown name stops
    /// the music.
    virtual void PlayMusic(std::string_view soundId);
    virtual void StopMusic();
    /// Switches the music source on or off; off keeps the track paused until it is switched on again.
    virtual void SetMusicEnabled(bool musicEnabled);
    bool IsMusicEnabled() const { return m_musicEnabled; }

    /// The entry for a name, or null (always null for an empty name).
    const SoundData* GetSoundData(std::string_view soundId) const;

    void OnEvent(const BaseEvent& baseEvent) override;

    engine::AudioSource* MusicSource() const { return m_musicAudioSource.Get(); }
    /// One-shot sources still alive.
    const std::vector<engine::Ref<engine::AudioSource>>& OneShotSources() const { return m_audioSourceList; }
    /// The remembered source of a looping sound, or null.
    engine::AudioSource* LoopSource(std::string_view soundId) const;

    static void Reflect(engine::TypeBuilder<BaseAudioManager2D>& t) {
        t.Field("m_soundTable", &BaseAudioManager2D::m_soundTable);
    }

  protected:
    void OnCreate() override;
    void OnStart() override {}
    void OnUpdate() override {}
    /// Removes one-shot sources that have finished.
    void OnLateUpdate() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

  private:
    void BuildCache();
    /// Pauses or resumes the music for the setting, advertisements and focus together, so that one
    /// reason ending does not resume a track another reason still holds.
    void RefreshMusicPause();
    void Subscribe(bool on);

    static engine::Ref<BaseAudioManager2D> s_instanceBase;

    std::vector<engine::Ref<engine::AudioSource>> m_audioSourceList;
    std::unordered_map<std::string, engine::Ref<engine::AudioSource>> m_loopAudioSources;
    std::unordered_map<std::string, SoundData> m_soundDataCache;
    engine::Ref<engine::AudioSource> m_musicAudioSource;
    bool m_musicEnabled = true;
    bool m_pausedForAd = false;
    bool m_pausedForFocus = false;
    bool m_subscribed = false;
};

}  // namespace kit

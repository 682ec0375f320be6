/*
 * Turns sound names into AudioSource components on the manager's own object. OnCreate copies the
 * sound table into a map, where the play calls look names up: a one-shot gets a new source that
 * OnLateUpdate removes after it stops, a loop reuses its remembered source, and music keeps a
 * single source. The music setting, advertisements and focus each have a flag, and
 * RefreshMusicPause weighs them together against the source's state. Bus events either change the
 * advertisement flag or play a sound.
 */
#include "kit/audio/BaseAudioManager2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/audio/BaseSoundNames.h"
#include "kit/events/Events.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::BaseAudioManager2D);

engine::Ref<BaseAudioManager2D> BaseAudioManager2D::s_instanceBase;

namespace {
// One list serves both adding and removing, so the two cannot drift apart.
constexpr uint32_t kEvents[] = {EventId<MessageBoxEvent>(),          EventId<UIWindowStateEvent>(),
                                EventId<UIMessageBoxClickedEvent>(), EventId<SkinUnlockedEvent>(),
                                EventId<SkinEquippedEvent>(),        EventId<RewardedAdShownEvent>(),
                                EventId<UnrewardedAdShownEvent>(),   EventId<AdClosedEvent>()};
}  // namespace

BaseAudioManager2D::BaseAudioManager2D() {
    // Room for 100 one-shots before the vector has to grow; not a limit.
    m_audioSourceList.reserve(100);
}

BaseAudioManager2D::~BaseAudioManager2D() {
    // Does nothing after OnDestroy, which has already cleared m_subscribed. Otherwise it keeps the
    // event bus from holding a pointer to a dead listener.
    Subscribe(false);
}

void BaseAudioManager2D::Subscribe(bool on) {
    if (on == m_subscribed) return;
    m_subscribed = on;
    for (uint32_t id : kEvents) {
        if (on)
            EventManager::AddListener(this, id);
        else
            EventManager::RemoveListener(this, id);
    }
}

void BaseAudioManager2D::OnCreate() {
    s_instanceBase.Reset(this);
    engine::AudioSource* music = GetComponent<engine::AudioSource>();
    if (!music) music = &GetGameObject().AddComponent<engine::AudioSource>();
    music->m_loop = true;
    m_musicAudioSource.Reset(music);
    BuildCache();
    Subscribe(true);
}

void BaseAudioManager2D::OnDestroy() {
    Subscribe(false);
    StopMusic();
    // A manager created later may have taken over the static reference, and destroying this one
    // must not clear it.
    if (s_instanceBase.Get() == this) s_instanceBase.Reset();
}

// Entries are copied, so pointers from GetSoundData refer to the map and hold until the cache is
// rebuilt. Without a table the cache stays empty and all names are unknown; only a table that is
// set but fails to load is logged.
void BaseAudioManager2D::BuildCache() {
    m_soundDataCache.clear();
    std::shared_ptr<const SoundTable> table = m_soundTable.Get();
    if (!table) {
        if (!m_soundTable.Empty())
            engine::LogError("Sound table \"{0}\" could not be loaded", m_soundTable.Id());
        return;
    }
    for (size_t i = 0; i < table->m_dataArray.size(); ++i) {
        const SoundData& d = table->m_dataArray[i];
        if (!m_soundDataCache.emplace(d.m_ID, d).second)
            engine::LogError(
                "Sound table \"{0}\": duplicate sound name \"{1}\" at entry {2}; the first entry is kept",
                m_soundTable.Id(), d.m_ID, i);
    }
}

const SoundData* BaseAudioManager2D::GetSoundData(std::string_view soundId) const {
    if (soundId.empty()) return nullptr;
    auto it = m_soundDataCache.find(std::string(soundId));
    return it == m_soundDataCache.end() ? nullptr : &it->second;
}

engine::AudioSource* BaseAudioManager2D::LoopSource(std::string_view soundId) const {
    auto it = m_loopAudioSources.find(std::string(soundId));
    return it == m_loopAudioSources.end() ? nullptr : it->second.Get();
}

void BaseAudioManager2D::PlaySound(std::string_view soundId) {
    if (!IsAllowedToPlaySounds()) return;
    const SoundData* data = GetSoundData(soundId);
    if (!data) return;
    auto& source = GetGameObject().AddComponent<engine::AudioSource>();
    source.m_clip = data->m_clip;
    source.m_volume = data->m_volume;
    source.Play();
    m_audioSourceList.emplace_back(&source);
}

void BaseAudioManager2D::OnLateUpdate() {
    // Walks from the end, so that an erase shifts only entries already visited. With three sources
    // and index 1 finished, the old index 2 moves to 1 and the next step looks at 0.
    for (size_t i = m_audioSourceList.size(); i-- > 0;) {
        engine::AudioSource* source = m_audioSourceList[i].Get();
        if (source && source->IsPlaying()) continue;
        // A reference whose source was already destroyed elsewhere reads null; there is nothing to
        // destroy then, but its entry is still erased.
        if (source) engine::Destroy(*source);
        m_audioSourceList.erase(m_audioSourceList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void BaseAudioManager2D::StartLoopSound(std::string_view soundId) {
    if (!IsAllowedToPlaySounds()) return;
    const SoundData* data = GetSoundData(soundId);
    if (!data) return;
    // Looked up only after the name is known to exist, so unknown names leave no empty entries. A
    // new entry and one whose source has been destroyed both read null and are filled below.
    engine::Ref<engine::AudioSource>& remembered = m_loopAudioSources[std::string(soundId)];
    if (engine::AudioSource* source = remembered.Get()) {
        // A loop already playing is not restarted; one halted by StopLoopSound plays again on the
        // same source.
        if (!source->IsPlaying()) source->Play();
        return;
    }
    auto& source = GetGameObject().AddComponent<engine::AudioSource>();
    source.m_clip = data->m_clip;
    source.m_volume = data->m_volume;
    source.m_loop = true;
    source.Play();
    remembered.Reset(&source);
}

void BaseAudioManager2D::StopLoopSound(std::string_view soundId) {
    if (engine::AudioSource* source = LoopSource(soundId)) source->Stop();
}

void BaseAudioManager2D::PlayMusic(std::string_view soundId) {
    const SoundData* data = GetSoundData(soundId);
    engine::AudioSource* music = m_musicAudioSource.Get();
    if (!data || !music) {
        StopMusic();
        return;
    }
    // A paused track is still the current one: coming back from an advertisement must not restart it.
    if (music->m_clip == data->m_clip && music->State() != engine::AudioState::Stopped) return;
    music->Stop();
    music->m_clip = data->m_clip;
    music->SetVolume(data->m_volume);
    music->m_loop = true;
    music->Play();
    // A track switched while music is held has just been started by Play, so it is paused at once
    // and resumes when the last reason ends.
    RefreshMusicPause();
}

void BaseAudioManager2D::StopMusic() {
    if (engine::AudioSource* music = m_musicAudioSource.Get()) music->Stop();
}

void BaseAudioManager2D::SetMusicEnabled(bool musicEnabled) {
    m_musicEnabled = musicEnabled;
    if (engine::AudioSource* music = m_musicAudioSource.Get()) music->SetEnabled(musicEnabled);
    RefreshMusicPause();
}

void BaseAudioManager2D::RefreshMusicPause() {
    engine::AudioSource* music = m_musicAudioSource.Get();
    if (!music) return;
    // Example: focus is lost during an advertisement, so both flags are set. The close clears
    // m_pausedForAd, but hold stays true until focus returns.
    bool hold = !m_musicEnabled || m_pausedForAd || m_pausedForFocus;
    // Only Playing is paused and only Paused is resumed. A Stopped source is left alone, so
    // regaining focus does not start music that StopMusic ended.
    engine::AudioState state = music->State();
    if (hold && state == engine::AudioState::Playing)
        music->Pause();
    else if (!hold && state == engine::AudioState::Paused)
        music->UnPause();
}

void BaseAudioManager2D::OnApplicationFocus(bool focused) {
    m_pausedForFocus = !focused;
    RefreshMusicPause();
}

void BaseAudioManager2D::OnEvent(const BaseEvent& baseEvent) {
    if (baseEvent.As<RewardedAdShownEvent>() || baseEvent.As<UnrewardedAdShownEvent>()) {
        m_pausedForAd = true;
        RefreshMusicPause();
    } else if (baseEvent.As<AdClosedEvent>()) {
        // No slot is compared here: a close from any slot lowers the flag.
        m_pausedForAd = false;
        RefreshMusicPause();
    } else if (auto* box = baseEvent.As<MessageBoxEvent>()) {
        // Only opening a message box makes a sound in this branch; windows below sound on both
        // opening and closing.
        if (box->isOpening)
            PlaySound(box->isError ? BaseSoundNames::OpenMessageBoxError
                                   : BaseSoundNames::OpenMessageBoxInfo);
    } else if (auto* window = baseEvent.As<UIWindowStateEvent>()) {
        if (window->soundsEnabled)
            PlaySound(window->isOpening ? BaseSoundNames::OpenWindow
                                        : BaseSoundNames::CloseWindowOrMessageBox);
    } else if (baseEvent.As<SkinUnlockedEvent>()) {
        PlaySound(BaseSoundNames::SkinUnlock);
    } else if (baseEvent.As<SkinEquippedEvent>()) {
        PlaySound(BaseSoundNames::SkinEquip);
    }
}

}  // namespace kit

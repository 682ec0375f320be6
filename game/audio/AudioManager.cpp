/*
 * Polls the music setting through one shared check at hand-over, start and every update.
 */
#include "game/audio/AudioManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::AudioManager);

void AudioManager::Init(const kit::ISettings* settings) {
    m_settings = settings;
    ApplyMusicSetting();
}

bool AudioManager::IsAllowedToPlaySounds() {
    return !m_settings || m_settings->IsSfxOn();
}

void AudioManager::ApplyMusicSetting() {
    bool on = !m_settings || m_settings->IsMusicOn();
    // Runs on each update, so the setter is called only when the two differ.
    if (on != IsMusicEnabled()) SetMusicEnabled(on);
}

void AudioManager::OnStart() {
    // Applied first, so PlayMusic already runs under the current setting.
    ApplyMusicSetting();
    PlayMusic(kBackgroundMusic);
}

void AudioManager::OnUpdate() {
    ApplyMusicSetting();
}

}  // namespace game

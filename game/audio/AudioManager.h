#pragma once
// The game's audio manager: background music from the first frame, and sound effects and music that follow
// the player's settings.
#include "kit/audio/BaseAudioManager2D.h"
#include "kit/save/ISettings.h"

namespace game {

class AudioManager : public kit::BaseAudioManager2D {
  public:
    static constexpr const char* kBackgroundMusic = "bgm_default";
    /// The game's sound table, used unless content names another.
    static constexpr const char* kSoundTable = "audio/sound_table";

    AudioManager() { m_soundTable.Set(kSoundTable); }

    /// The live instance, or null.
    static AudioManager* Instance() { return dynamic_cast<AudioManager*>(InstanceBase()); }

    /// Hands over the player's settings (the save manager) and applies the music setting at once. They must
    /// outlive this manager, or be taken back with Init(nullptr); without settings everything is on.
    void Init(const kit::ISettings* settings);

    /// The sound-effects setting.
    bool IsAllowedToPlaySounds() override;

    static void Reflect(engine::TypeBuilder<AudioManager>& t) { t.Base<kit::BaseAudioManager2D>(); }

  protected:
    void OnStart() override;
    /// Follows the music setting, so a toggle in the settings window is heard within the frame.
    void OnUpdate() override;

  private:
    void ApplyMusicSetting();

    const kit::ISettings* m_settings = nullptr;
};

}  // namespace game

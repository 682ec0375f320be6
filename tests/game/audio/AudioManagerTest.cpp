/*
 * Plays clips through a real AudioManager and checks its music, one-shot and loop sources. The
 * fixture creates two clips and a sound table that maps their ids, and Make hands the manager a
 * settings object that the tests change while it runs. Music reacts to a changed setting on the
 * next frame, whereas effects check theirs when they are requested. Ad events pause and resume the
 * music independently of the effects setting.
 */
#include <gtest/gtest.h>

#include "game/audio/AudioManager.h"
#include "kit/audio/AudioFixture.h"
#include "kit/events/Events.h"

using namespace engine;
using game::AudioManager;

namespace {

// The manager is given a pointer to this object, so writing a field is all it takes to change a
// setting mid-test.
struct FakeSettings : kit::ISettings {
    bool sfx = true, music = true;
    bool IsSfxOn() const override { return sfx; }
    bool IsMusicOn() const override { return music; }
    bool IsVibrationOn() const override { return true; }
};

class AudioManagerTest : public kittest::AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        Clip("bgm_default", 2.0f);
        Clip("won", 0.1f);
        Table("sound_table", R"({"type": "SoundTable", "m_dataArray": [
            {"m_ID": "bgm_default", "m_clip": "sounds/bgm_default"},
            {"m_ID": "won", "m_clip": "sounds/won"}]})");
    }
    // Steps no frame, so a test can still look at the manager, or change a setting, before the
    // music starts.
    AudioManager& Make() {
        auto& m = GameObject::Create("Audio").AddComponent<AudioManager>();
        m.Init(&settings);
        return m;
    }
    FakeSettings settings;
};

TEST_F(AudioManagerTest, StartsTheBackgroundMusicOnItsFirstFrame) {
    auto& m = Make();
    EXPECT_EQ(AudioManager::Instance(), &m);
    EXPECT_EQ(m.m_soundTable.Id(), "audio/sound_table");
    EXPECT_FALSE(m.MusicSource()->IsPlaying());
    Frames(1);
    ASSERT_TRUE(m.MusicSource()->IsPlaying());
    EXPECT_EQ(m.MusicSource()->m_clip->Name(), "sounds/bgm_default");
}

TEST_F(AudioManagerTest, EffectsFollowTheSfxSettingButMusicDoesNot) {
    auto& m = Make();
    settings.sfx = false;
    Frames(1);
    m.PlaySound("won");
    m.StartLoopSound("won");
    // A refused sound leaves nothing behind: no one-shot source, and a null loop source for its
    // id.
    EXPECT_TRUE(m.OneShotSources().empty());
    EXPECT_EQ(m.LoopSource("won"), nullptr);
    EXPECT_TRUE(m.MusicSource()->IsPlaying());
    kit::EventManager::ProcessEventNow(kit::RewardedAdShownEvent());
    EXPECT_EQ(m.MusicSource()->State(), AudioState::Paused);
    kit::EventManager::ProcessEventNow(kit::AdClosedEvent());
    EXPECT_TRUE(m.MusicSource()->IsPlaying());

    settings.sfx = true;  // read on every call
    m.PlaySound("won");
    EXPECT_EQ(m.OneShotSources().size(), 1u);
}

TEST_F(AudioManagerTest, MusicSettingAppliesAtStartAndWhenItChanges) {
    settings.music = false;
    auto& m = Make();
    Frames(1);
    EXPECT_FALSE(m.IsMusicEnabled());
    EXPECT_FALSE(m.MusicSource()->Enabled());
    EXPECT_FALSE(m.MusicSource()->IsPlaying());

    settings.music = true;  // the settings window toggles it
    Frames(1);
    EXPECT_TRUE(m.MusicSource()->IsPlaying());
    EXPECT_EQ(m.MusicSource()->m_clip->Name(), "sounds/bgm_default");
    // Moves playback away from the beginning, so that a resume can be told from a restart.
    Frames(30);
    settings.music = false;
    Frames(1);
    EXPECT_EQ(m.MusicSource()->State(), AudioState::Paused);
    float at = m.MusicSource()->Time();
    // The saved position must still hold after 30 paused frames, so the clip may not run on
    // silently.
    Frames(30);
    settings.music = true;
    Frames(1);
    EXPECT_TRUE(m.MusicSource()->IsPlaying());
    EXPECT_NEAR(m.MusicSource()->Time(), at, 1e-4f);  // resumed, not restarted
}

TEST_F(AudioManagerTest, WithoutSettingsEverythingIsOn) {
    // Init is not called here, so the manager has no settings to ask.
    auto& m = GameObject::Create("Audio").AddComponent<AudioManager>();
    Frames(1);
    EXPECT_TRUE(m.IsAllowedToPlaySounds());
    EXPECT_TRUE(m.MusicSource()->IsPlaying());
}

}  // namespace
